// Runs the screen saver's window procedure full screen for a given time and
// reports what it presented (frames drawn per second, movie pictures written
// and skipped), the program's own work per movie picture beside libtheora's
// decoding of the same movie, the window thread's CPU time and the
// process's private commit at the end.
//   screensaver_benchmark SECONDS MOVIE_FPS MOVIE [FRAME_PREFIX]
// MOVIE is the file the installation names, for libtheora alone. With
// FRAME_PREFIX it also saves the back buffer every two seconds as
// FRAME_PREFIX1.bmp, FRAME_PREFIX2.bmp, ... (at most four).
// Run it from an installation folder (settings file, ../app.config and the
// extra configuration naming the movie), like the screen saver itself.
//
// The own work is the time of the program's steps for each movie picture,
// each measured around the step: the clip's calls (decoding, of which
// libtheora's calls are timed apart, libtheora_call_time.h; reading the
// stream), the packing and conversion into the texture while it is locked
// (the movie element writes the decoder's planes a row at a time), and the
// frames (the engine's and framework's drawing), less the time spent inside
// the Direct3D calls that do the platform's work (direct3d_call_time.h). The
// rest of the timer ticks, the window procedure's calls into Windows, is
// shown apart. It is wall-clock time: run with Wine's command-stream thread
// off and Mesa's rasteriser on the calling thread (LP_NUM_THREADS=0, as
// run_benchmark.py does for this figure), so that nothing of the platform's
// runs beside it, on a machine otherwise idle.
#include "screensaver/bench/direct3d_call_time.h"
#include "screensaver/bench/libtheora_call_time.h"
#include "screensaver/engine/engine_host_startup.h"
#include "screensaver/engine/qtm.h"
#include "screensaver/scrnsave/screen_saver_entry.h"
#include "screensaver/video/bench/decode_baseline.h"
#include "screensaver/ph/input_stream.h"
#include "screensaver/video/tests/forwarding_clip.h"
#include "screensaver/wf/application/application.h"
#include "screensaver/wf/elements/movie_element.h"
#include "screensaver/wf/tests/picture_counting_clip.h"

#include <windows.h>
#include <psapi.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

namespace {

QTM_Callback saverRender = nullptr;
uint64_t framesPresented = 0;
// Wall-clock seconds of the frames and of the timer ticks, each less the
// time spent inside Direct3D's calls during them.
double renderSeconds = 0;
double updateSeconds = 0;

double wallSeconds()
{
    static LARGE_INTEGER frequency = [] {
        LARGE_INTEGER value;
        QueryPerformanceFrequency(&value);
        return value;
    }();
    LARGE_INTEGER now;
    QueryPerformanceCounter(&now);
    return static_cast<double>(now.QuadPart) / frequency.QuadPart;
}

// Seconds of CPU the calling thread has used.
double threadCpuSeconds()
{
    FILETIME created, exited, kernel, user;
    if (!GetThreadTimes(GetCurrentThread(), &created, &exited, &kernel, &user))
        return 0;
    auto seconds = [](const FILETIME& t) { return (uint64_t(t.dwHighDateTime) << 32 | t.dwLowDateTime) * 1e-7; };
    return seconds(kernel) + seconds(user);
}

// The longest wait between two presented frames and when it ended (ms on the
// tick clock): one long stall and a steady shortfall skip pictures alike.
DWORD lastFrameTick = 0;
DWORD longestGap = 0;
DWORD longestGapEnd = 0;

bool countingRender()
{
    ++framesPresented;
    const DWORD now = GetTickCount();
    if (lastFrameTick != 0 && now - lastFrameTick > longestGap) {
        longestGap = now - lastFrameTick;
        longestGapEnd = now;
    }
    lastFrameTick = now;
    const double start = wallSeconds() - Direct3DCallTime::seconds();
    const bool result = saverRender ? saverRender() : false;
    renderSeconds += wallSeconds() - Direct3DCallTime::seconds() - start;
    return result;
}

// Stands between the movie element and its clip and times the clip's calls.
class TimedClip : public ForwardingClip {
public:
    using ForwardingClip::ForwardingClip;

    ph::Pointer<ph::Data<unsigned int>> frameAt(float time) override
    {
        return timed([&] { return ForwardingClip::frameAt(time); });
    }
    // Less the time of `use` (the texture's part, timed apart).
    bool lendPictureAt(float time, const PictureUse& use) override
    {
        double start = wallSeconds();
        const bool lent = ForwardingClip::lendPictureAt(time, [&](const ph::YCbCrRows& rows, int32_t number) {
            seconds += wallSeconds() - start;
            use(rows, number);
            start = wallSeconds();
        });
        seconds += wallSeconds() - start;
        return lent;
    }

    double seconds = 0;

private:
    template <typename Call>
    auto timed(Call call) -> decltype(call())
    {
        const double start = wallSeconds();
        auto answer = call();
        seconds += wallSeconds() - start;
        return answer;
    }
};

wf::MovieElement* findMovie()
{
    wf::Application* app = wf::Application::mainApplication;
    if (!app)
        return nullptr;
    for (std::size_t i = 0; i < app->childCount(); ++i)
        if (auto* movie = dynamic_cast<wf::MovieElement*>(app->childAt(i)))
            return movie;
    return nullptr;
}

// libtheora alone on the movie, in seconds a picture: the best of three
// decodes of the whole file.
double libtheoraSecondsPerPicture(const std::string& path, int& pictures)
{
    std::ifstream in(path, std::ios::binary);
    const std::vector<char> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    double best = 0;
    pictures = 0;
    for (int run = 0; run < 3; ++run) {
        const double start = wallSeconds();
        pictures = decodeOnly(bytes);
        const double taken = wallSeconds() - start;
        if (run == 0 || taken < best)
            best = taken;
    }
    return pictures > 0 ? best / pictures : 0.0;
}

// The own work up to some moment: seconds of timer ticks and of frames, and
// within them of the clip's calls, of libtheora's calls and of the texture
// held locked; the timer ticks and the movie pictures written.
struct OwnWork {
    double ticks = 0;
    double frames = 0;
    double clip = 0;
    double libtheora = 0;
    double texture = 0;
    uint64_t tickCount = 0;
    uint32_t pictures = 0;

    OwnWork since(const OwnWork& earlier) const
    {
        return OwnWork{ticks - earlier.ticks, frames - earlier.frames, clip - earlier.clip,
                       libtheora - earlier.libtheora, texture - earlier.texture, tickCount - earlier.tickCount,
                       pictures - earlier.pictures};
    }
    // The program's own steps are the clip's calls, the conversion and the
    // drawing; the rest of the timer ticks is the window procedure's calls
    // into Windows, shown apart with what a pair of its InvalidateRect calls
    // costs (`invalidatePair`, seconds).
    void print(const char* what, double libtheoraAlone, double invalidatePair) const
    {
        if (pictures == 0)
            return;
        const double perPicture = 1000.0 / pictures;
        const double own = (clip + texture + frames) * perPicture;
        const double decoding = libtheora * perPicture;
        std::printf("own work          %.2f ms a picture in %s (%u pictures): / libtheora alone %.2f, / libtheora's "
                    "calls in this run %.2f\n",
                    own, what, pictures, libtheoraAlone > 0 ? own / 1000.0 / libtheoraAlone : 0.0,
                    decoding > 0 ? own / decoding : 0.0);
        const struct {
            double seconds;
            const char* what;
        } parts[] = {
            {libtheora, "decoding: libtheora's calls"},
            {clip - libtheora, "the rest of the clip's calls: reading the stream, queueing packets"},
            {texture, "packing and conversion into the texture, a row at a time, while it is locked"},
            {frames, "drawing: the frames, less Direct3D's calls"},
        };
        for (const auto& part : parts)
            std::printf("  of which       %6.2f ms  %s\n", part.seconds * perPicture, part.what);
        std::printf("  not counted    %6.2f ms  the rest of the timer ticks (%.1f a picture): the window procedure's "
                    "calls into Windows, of which its two InvalidateRect calls about %.2f ms, and the tree's "
                    "update, which visits the movie element\n",
                    (ticks - clip - texture) * perPicture, double(tickCount) / pictures,
                    invalidatePair * tickCount * perPicture);
    }
};

// What the window procedure's two InvalidateRect calls of a timer tick cost
// here, in seconds: the mean of many pairs on the same two windows.
double invalidatePairSeconds(HWND window, HWND child)
{
    const int pairs = 500;
    const double start = wallSeconds();
    for (int i = 0; i < pairs; ++i) {
        InvalidateRect(window, nullptr, FALSE);
        InvalidateRect(child, nullptr, FALSE);
    }
    return (wallSeconds() - start) / pairs;
}

struct SkipCounts {
    uint32_t atStartUp = 0;
    uint32_t inFirstPass = 0;
    uint32_t inLaterPasses = 0;
};

} // namespace

int main(int argc, char** argv)
{
    if (argc < 4) {
        std::printf("usage: screensaver_benchmark SECONDS MOVIE_FPS MOVIE [FRAME_PREFIX]\n");
        return 2;
    }
    const double runSeconds = std::atof(argv[1]);
    const double movieFps = std::atof(argv[2]);
    const std::string moviePath = argv[3];
    const std::string framePrefix = argc > 4 ? argv[4] : "";

    WNDCLASSA windowClass = {};
    windowClass.lpfnWndProc = ScreenSaverProc;
    windowClass.hInstance = GetModuleHandleA(nullptr);
    windowClass.lpszClassName = "WindowsScreenSaverClass";
    windowClass.hbrBackground = static_cast<HBRUSH>(GetStockObject(BLACK_BRUSH));
    windowClass.style = CS_VREDRAW | CS_HREDRAW | CS_SAVEBITS | CS_DBLCLKS;
    RegisterClassA(&windowClass);
    const int width = GetSystemMetrics(SM_CXVIRTUALSCREEN);
    const int height = GetSystemMetrics(SM_CYVIRTUALSCREEN);
    HWND window = CreateWindowExA(WS_EX_TOPMOST, "WindowsScreenSaverClass", "benchmark", WS_POPUP | WS_VISIBLE,
                                  GetSystemMetrics(SM_XVIRTUALSCREEN), GetSystemMetrics(SM_YVIRTUALSCREEN),
                                  width, height, nullptr, nullptr, windowClass.hInstance, nullptr);
    if (!window) {
        std::printf("cannot create the window\n");
        return 1;
    }
    wf::MovieElement* movie = findMovie();
    if (!movie || !movie->loaded()) {
        std::printf("no movie playing: check the installation folder\n");
        DestroyWindow(window);
        return 1;
    }
    QTM* engine = QTM::create();
    saverRender = engine->System_GetFunc(qtm_state::RenderFunction);
    engine->System_SetFunc(qtm_state::RenderFunction, &countingRender);
    Direct3DCallTime direct3dTime;
    const bool timed = direct3dTime.install(EngineHostStartup().direct3DDevice());
    engine->Release();
    if (!timed) {
        std::printf("cannot time the Direct3D calls\n");
        DestroyWindow(window);
        return 1;
    }

    // The saver's movie element made again in its place, with the same movie
    // and placement, playing a clip seen through a counting and a timing
    // clip: every picture the clip hands out is written into the texture, so
    // the counting clip's figures are the element's.
    ph::Pointer<PictureCountingClip> pictures;
    ph::Pointer<TimedClip> clipTime;
    const wf::MovieElement::ClipMaker countedTheora = countingTheoraClips(pictures);
    auto* watched = new wf::MovieElement([&](ph::IInputStream* stream) -> wf::VideoClip* {
        const ph::Pointer<wf::VideoClip> counted(countedTheora(stream), ph::adopt);
        auto* timedClip = new TimedClip(counted.get()); // the element's reference
        clipTime = timedClip;
        return timedClip;
    });
    watched->setFlags(movie->flags());
    watched->setPosition(movie->position().x, movie->position().y);
    watched->setScale(movie->scale().x, movie->scale().y);
    watched->open(movie->path(), "");
    wf::Application::mainApplication->removeChild(movie);
    wf::Application::mainApplication->addChild(watched);
    movie = watched;
    watched->release();
    if (!movie->loaded() || !pictures || !clipTime) {
        std::printf("cannot watch the movie's clip\n");
        DestroyWindow(window);
        return 1;
    }
    const double invalidatePair = invalidatePairSeconds(window, wf::Application::mainApplication->windowHandle());
    const DWORD start = GetTickCount();
    const double cpuStart = threadCpuSeconds();
    framesPresented = 0;
    renderSeconds = 0;
    lastFrameTick = 0;
    longestGap = 0;
    MSG message;
    int framesSaved = 0;
    // Which pictures never reached the screen, and when: at start-up (the
    // first timer tick counts from the window's creation, so the clock starts
    // as far into the movie as start-up took), in the rest of the first pass
    // (decoding ahead of the clock ten pictures at a time) and in later
    // passes (one picture decoded per new index). -1: nothing shown yet.
    SkipCounts skips;
    int32_t shown = pictures->lastPictureNumber;
    skips.atStartUp = shown > 0 ? uint32_t(shown) : 0;
    bool firstChange = true;
    bool wrapped = false;
    // The own work of the first pass, taken when the movie first starts over.
    OwnWork firstPass;
    uint64_t tickCount = 0;
    const double libtheoraStart = LibtheoraCallTime::seconds();
    const double textureStart = Direct3DCallTime::textureHeldSeconds();
    auto ownWorkSoFar = [&](uint32_t written) {
        return OwnWork{updateSeconds, renderSeconds, clipTime->seconds, LibtheoraCallTime::seconds() - libtheoraStart,
                       Direct3DCallTime::textureHeldSeconds() - textureStart, tickCount, written};
    };
    while (GetTickCount() - start < runSeconds * 1000.0) {
        if (!framePrefix.empty() && framesSaved < 4 && GetTickCount() - start >= 2000u * (framesSaved + 1)) {
            ++framesSaved;
            const std::string name = framePrefix + std::to_string(framesSaved) + ".bmp";
            QTM* frameEngine = QTM::create();
            frameEngine->System_SaveScreenshot(name.c_str());
            frameEngine->Release();
        }
        if (!GetMessageA(&message, nullptr, 0, 0))
            break;
        TranslateMessage(&message);
        const bool tick = message.message == WM_TIMER && message.hwnd == window;
        const double dispatched = wallSeconds() - Direct3DCallTime::seconds();
        DispatchMessageA(&message);
        if (tick) {
            updateSeconds += wallSeconds() - Direct3DCallTime::seconds() - dispatched;
            ++tickCount;
        }
        const int32_t number = pictures->lastPictureNumber;
        if (number < 0 || number == shown)
            continue;
        // A lower number is the movie starting over: counting starts again
        // from picture 0.
        const bool startedOver = number < shown;
        if (startedOver && !wrapped)
            firstPass = ownWorkSoFar(pictures->picturesHandedOut - 1);
        wrapped = wrapped || startedOver;
        const int32_t previous = startedOver ? -1 : shown;
        const uint32_t missed = number > previous + 1 ? uint32_t(number - previous - 1) : 0;
        (firstChange ? skips.atStartUp : wrapped ? skips.inLaterPasses : skips.inFirstPass) += missed;
        firstChange = false;
        shown = number;
    }
    const double elapsed = (GetTickCount() - start) / 1000.0;
    const double cpu = threadCpuSeconds() - cpuStart;
    const uint32_t written = pictures->picturesHandedOut;
    // Before libtheora alone runs below, through the same timed calls.
    const OwnWork whole = ownWorkSoFar(written);
    const uint32_t skipped = skips.atStartUp + skips.inFirstPass + skips.inLaterPasses;
    const float playback = movie->playbackTime();

    PROCESS_MEMORY_COUNTERS memory = {};
    memory.cb = sizeof(memory);
    GetProcessMemoryInfo(GetCurrentProcess(), &memory, sizeof(memory));
    DestroyWindow(window);
    int decoded = 0;
    const double libtheora = libtheoraSecondsPerPicture(moviePath, decoded);

    const double presentedRate = framesPresented / elapsed;
    const double pictureRate = written / elapsed;
    std::printf("screen            %d x %d\n", width, height);
    std::printf("run               %.1f s (clock at %.2f s of the movie)\n", elapsed, playback);
    std::printf("frames presented  %llu, %.1f per second\n", static_cast<unsigned long long>(framesPresented),
                presentedRate);
    std::printf("movie pictures    %u written (%.1f per second; the movie has %.1f: ratio %.3f), %u skipped\n",
                written, pictureRate, movieFps, pictureRate / movieFps, skipped);
    std::printf("                  %u of them at start-up, %u in the rest of the first pass, %u in later passes\n",
                skips.atStartUp, skips.inFirstPass, skips.inLaterPasses);
    std::printf("longest frame gap %lu ms, ending %.1f s into the run\n", static_cast<unsigned long>(longestGap),
                (longestGapEnd - start) / 1000.0);
    std::printf("libtheora alone   %.2f ms a picture on the same movie (%d pictures, one after another with "
                "nothing else running); the goal for the own work is at most 1.25 times libtheora\n",
                libtheora * 1000.0, decoded);
    if (wrapped) {
        firstPass.print("the first pass", libtheora, invalidatePair);
        whole.since(firstPass).print("later passes", libtheora, invalidatePair);
    } else {
        whole.print("the first pass (the movie did not start over)", libtheora, invalidatePair);
    }
    std::printf("window thread     %.2f s of CPU, %.2f ms per presented frame (with Wine's command-stream thread "
                "on, Direct3D's waits spin on it)\n", cpu,
                framesPresented ? cpu * 1000.0 / framesPresented : 0.0);
    std::printf("memory            %.1f MB private commit at the end, %.1f MB peak working set (the whole process)\n",
                memory.PagefileUsage / 1048576.0, memory.PeakWorkingSetSize / 1048576.0);
    return 0;
}
