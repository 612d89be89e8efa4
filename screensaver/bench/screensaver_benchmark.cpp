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
// The own work is the window thread's CPU time in every timer tick and every
// frame, whole (the window procedure, the tree's update, the clip, the
// texture, the drawing), less only the time inside the Windows calls and the
// Direct3D calls they make, each timed around the call in the same run
// (windows_call_time.h, direct3d_call_time.h). It is shown per movie picture
// written, beside libtheora alone decoding the same movie on the same thread,
// and broken down by step: the clip's calls (of which libtheora's,
// libtheora_call_time.h), the packing and conversion into the texture while
// it is locked, and the engine's and framework's drawing. CPU time is what
// the thread itself ran, so the figure holds with the renderer on other
// threads (Wine's command-stream thread, Mesa's rasteriser threads) as well
// as on this one (run_benchmark.py runs both).
#include "screensaver/bench/direct3d_call_time.h"
#include "screensaver/bench/libtheora_call_time.h"
#include "screensaver/bench/platform_call_time.h"
#include "screensaver/bench/thread_cpu_clock.h"
#include "screensaver/bench/windows_call_time.h"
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
// CPU seconds of the engine's frames, less the platform's calls during them.
double renderSeconds = 0;
// CPU seconds of the timer ticks and frames whole (the dispatch of each
// WM_TIMER and WM_PAINT), less the platform's calls during them.
double wholeSeconds = 0;

// The window thread's CPU seconds outside the platform's timed calls.
double ownSeconds()
{
    return threadCpuSeconds() - PlatformCallTime::seconds();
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
    const double start = ownSeconds();
    const bool result = saverRender ? saverRender() : false;
    renderSeconds += ownSeconds() - start;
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
        double start = threadCpuSeconds();
        const bool lent = ForwardingClip::lendPictureAt(time, [&](const ph::YCbCrRows& rows, int32_t number) {
            seconds += threadCpuSeconds() - start;
            use(rows, number);
            start = threadCpuSeconds();
        });
        seconds += threadCpuSeconds() - start;
        return lent;
    }

    double seconds = 0;

private:
    template <typename Call>
    auto timed(Call call) -> decltype(call())
    {
        const double start = threadCpuSeconds();
        auto answer = call();
        seconds += threadCpuSeconds() - start;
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

// libtheora alone on the movie, in CPU seconds of this thread a picture: the
// best of three decodes of the whole file.
double libtheoraSecondsPerPicture(const std::string& path, int& pictures)
{
    std::ifstream in(path, std::ios::binary);
    const std::vector<char> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    double best = 0;
    pictures = 0;
    for (int run = 0; run < 3; ++run) {
        const double start = threadCpuSeconds();
        pictures = decodeOnly(bytes);
        const double taken = threadCpuSeconds() - start;
        if (run == 0 || taken < best)
            best = taken;
    }
    return pictures > 0 ? best / pictures : 0.0;
}

// The own work up to some moment, in CPU seconds: the timer ticks and frames
// whole, and within them the frames' drawing, the clip's calls, libtheora's
// calls and the texture held locked, all less the platform's calls; the time
// inside Windows' calls, InvalidateRect's share and how often it was called,
// and inside Direct3D's; the movie pictures written.
struct OwnWork {
    double whole = 0;
    double frames = 0;
    double clip = 0;
    double libtheora = 0;
    double texture = 0;
    double windows = 0;
    double invalidate = 0;
    double direct3d = 0;
    uint64_t invalidateCalls = 0;
    uint32_t pictures = 0;

    OwnWork since(const OwnWork& earlier) const
    {
        return OwnWork{whole - earlier.whole,
                       frames - earlier.frames,
                       clip - earlier.clip,
                       libtheora - earlier.libtheora,
                       texture - earlier.texture,
                       windows - earlier.windows,
                       invalidate - earlier.invalidate,
                       direct3d - earlier.direct3d,
                       invalidateCalls - earlier.invalidateCalls,
                       pictures - earlier.pictures};
    }
    // Milliseconds a picture of `seconds`.
    double perPicture(double seconds) const { return pictures ? seconds * 1000.0 / pictures : 0.0; }

    void print(const char* what, double libtheoraAlone) const
    {
        if (pictures == 0)
            return;
        const double own = perPicture(whole);
        std::printf("own work          %.2f ms a picture in %s (%u pictures): %.2f times libtheora alone\n", own,
                    what, pictures, libtheoraAlone > 0 ? own / 1000.0 / libtheoraAlone : 0.0);
        const struct {
            double seconds;
            const char* what;
        } parts[] = {
            {libtheora, "decoding: libtheora's calls"},
            {clip - libtheora, "the rest of the clip's calls: reading the stream, queueing packets"},
            {texture, "packing and conversion into the texture, a row at a time, while it is locked"},
            {frames, "drawing: the frames, less Direct3D's calls"},
            {whole - clip - texture - frames, "the rest of the ticks and frames: the window procedure, the tree's "
                                              "update, the element's clock, the benchmark's own timers"},
        };
        for (const auto& part : parts)
            std::printf("  of which       %6.2f ms  %s\n", perPicture(part.seconds), part.what);
        if (libtheoraAlone > 0 && libtheora > 0)
            std::printf("  decoder         libtheora's calls take %.2f times as long in the saver as alone\n",
                        perPicture(libtheora) / 1000.0 / libtheoraAlone);
        std::printf("  left out       %6.2f ms  inside Windows' calls (InvalidateRect %.1f calls a picture, "
                    "%.3f ms), %.2f ms inside Direct3D's\n",
                    perPicture(windows), double(invalidateCalls) / pictures, perPicture(invalidate),
                    perPicture(direct3d));
    }
};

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

    // Before the window: its creation starts the saver, whose calls are then
    // timed from the first.
    WindowsCallTime windowsTime;
    std::string missing;
    if (!windowsTime.install(missing)) {
        std::printf("cannot time the Windows calls: no import of %s\n", missing.c_str());
        return 1;
    }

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
    const double libtheoraStart = LibtheoraCallTime::seconds();
    const double textureStart = Direct3DCallTime::textureHeldSeconds();
    const double windowsStart = WindowsCallTime::seconds();
    const double invalidateStart = WindowsCallTime::invalidateSeconds();
    const uint64_t invalidateCallsStart = WindowsCallTime::invalidateCalls();
    const double direct3dStart = Direct3DCallTime::seconds();
    auto ownWorkSoFar = [&](uint32_t written) {
        return OwnWork{wholeSeconds,
                       renderSeconds,
                       clipTime->seconds,
                       LibtheoraCallTime::seconds() - libtheoraStart,
                       Direct3DCallTime::textureHeldSeconds() - textureStart,
                       WindowsCallTime::seconds() - windowsStart,
                       WindowsCallTime::invalidateSeconds() - invalidateStart,
                       Direct3DCallTime::seconds() - direct3dStart,
                       WindowsCallTime::invalidateCalls() - invalidateCallsStart,
                       written};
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
        // The saver's timer ticks and every window's frames; the loop
        // around them is the benchmark's.
        const bool ours = (message.message == WM_TIMER && message.hwnd == window) || message.message == WM_PAINT;
        const double dispatched = ownSeconds();
        DispatchMessageA(&message);
        if (ours)
            wholeSeconds += ownSeconds() - dispatched;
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
    std::printf("libtheora alone   %.2f ms a picture of this thread's CPU on the same movie (%d pictures, one "
                "after another with nothing else running); the goal for the own work is at most 1.25 times "
                "libtheora alone\n",
                libtheora * 1000.0, decoded);
    std::printf("CPU clock         %s\n", threadCpuClockName());
    const double ownPerPicture = whole.perPicture(whole.whole);
    std::printf("own work per picture (whole ticks): %.2f ms = %.2f \u00d7 libtheora alone\n", ownPerPicture,
                libtheora > 0 ? ownPerPicture / 1000.0 / libtheora : 0.0);
    // What the left-out Windows time is made of, over the whole run (the
    // window's creation included).
    std::printf("Windows' calls    a picture over the run:");
    for (const WindowsCallTime::Share& share : WindowsCallTime::shares())
        std::printf(" %s %.3f ms (%.1f calls);", share.function, whole.perPicture(share.seconds),
                    whole.pictures ? double(share.calls) / whole.pictures : 0.0);
    std::printf("\n");
    if (wrapped) {
        firstPass.print("the first pass", libtheora);
        whole.since(firstPass).print("later passes", libtheora);
    } else {
        whole.print("the first pass (the movie did not start over)", libtheora);
    }
    std::printf("window thread     %.2f s of CPU, %.2f ms per presented frame (Direct3D's calls included)\n", cpu,
                framesPresented ? cpu * 1000.0 / framesPresented : 0.0);
    std::printf("memory            %.1f MB private commit at the end, %.1f MB peak working set (the whole process)\n",
                memory.PagefileUsage / 1048576.0, memory.PeakWorkingSetSize / 1048576.0);
    // A figure that missed the ticks' calls into Windows, or whose whole
    // ticks and frames measured less than the steps inside them, would be
    // no figure of the own work.
    if (whole.pictures > 0 && whole.invalidateCalls == 0) {
        std::printf("the timer ticks' InvalidateRect calls were never timed: the own work is not measured\n");
        return 1;
    }
    if (whole.whole < whole.clip + whole.texture + whole.frames) {
        std::printf("the whole ticks and frames (%.3f s) measured less than the steps inside them (%.3f s): the "
                    "own work is not measured\n",
                    whole.whole, whole.clip + whole.texture + whole.frames);
        return 1;
    }
    return 0;
}
