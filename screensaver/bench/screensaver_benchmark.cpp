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
// The own work is the time of the timer ticks (the movie's update: decoding,
// keeping, conversion into the texture) and of the frames (the engine's and
// framework's drawing), less the time spent inside the Direct3D calls that
// do the platform's work (direct3d_call_time.h). It is wall-clock time: run
// with Wine's command-stream thread off and Mesa's rasteriser on the calling
// thread (LP_NUM_THREADS=0, as run_benchmark.py does for this figure), so
// that nothing of the platform's runs beside it, on a machine otherwise
// idle.
#include "screensaver/bench/direct3d_call_time.h"
#include "screensaver/engine/engine_host_startup.h"
#include "screensaver/engine/qtm.h"
#include "screensaver/scrnsave/screen_saver_entry.h"
#include "screensaver/video/bench/libtheora_alone.h"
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
// the movie pictures written.
struct OwnWork {
    double ticks = 0;
    double frames = 0;
    uint32_t pictures = 0;

    OwnWork since(const OwnWork& earlier) const
    {
        return OwnWork{ticks - earlier.ticks, frames - earlier.frames, pictures - earlier.pictures};
    }
    void print(const char* what, double libtheora) const
    {
        if (pictures == 0)
            return;
        const double perPicture = 1000.0 / pictures;
        std::printf("own work          %.2f ms a picture in %s (%u pictures): timer ticks %.2f ms (decoding, keeping, "
                    "conversion into the texture), frames %.2f ms (drawing); / libtheora alone %.2f\n",
                    (ticks + frames) * perPicture, what, pictures, ticks * perPicture, frames * perPicture,
                    libtheora > 0 ? (ticks + frames) * perPicture / 1000.0 / libtheora : 0.0);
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

    // Every picture the clip hands out is written into the texture: the
    // counting clip's figures are the element's.
    const ph::Pointer<PictureCountingClip> pictures = countPicturesOf(*movie);
    if (!pictures) {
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
    // passes (one picture decoded per new index). Picture 0 is never shown.
    SkipCounts skips;
    int32_t shown = std::max(pictures->lastPictureNumber, 0);
    skips.atStartUp = shown > 1 ? uint32_t(shown - 1) : 0;
    bool firstChange = true;
    bool wrapped = false;
    // The own work of the first pass, taken when the movie first starts over.
    OwnWork firstPass;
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
        if (tick)
            updateSeconds += wallSeconds() - Direct3DCallTime::seconds() - dispatched;
        const int32_t number = pictures->lastPictureNumber;
        if (number < 0 || number == shown)
            continue;
        // A lower number is the movie starting over: counting starts again
        // after picture 0.
        const bool startedOver = number < shown;
        if (startedOver && !wrapped)
            firstPass = OwnWork{updateSeconds, renderSeconds, pictures->picturesHandedOut - 1};
        wrapped = wrapped || startedOver;
        const int32_t previous = startedOver ? 0 : shown;
        const uint32_t missed = number > previous + 1 ? uint32_t(number - previous - 1) : 0;
        (firstChange ? skips.atStartUp : wrapped ? skips.inLaterPasses : skips.inFirstPass) += missed;
        firstChange = false;
        shown = number;
    }
    const double elapsed = (GetTickCount() - start) / 1000.0;
    const double cpu = threadCpuSeconds() - cpuStart;
    const uint32_t written = pictures->picturesHandedOut;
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
    std::printf("libtheora alone   %.2f ms a picture on the same movie (%d pictures); the goal for later passes is "
                "at most 1.25 times that\n", libtheora * 1000.0, decoded);
    const OwnWork whole{updateSeconds, renderSeconds, written};
    if (wrapped) {
        firstPass.print("the first pass", libtheora);
        whole.since(firstPass).print("later passes", libtheora);
    } else {
        whole.print("the first pass (the movie did not start over)", libtheora);
    }
    std::printf("window thread     %.2f s of CPU, %.2f ms per presented frame (with Wine's command-stream thread "
                "on, Direct3D's waits spin on it)\n", cpu,
                framesPresented ? cpu * 1000.0 / framesPresented : 0.0);
    std::printf("memory            %.1f MB private commit at the end, %.1f MB peak working set (the whole process)\n",
                memory.PagefileUsage / 1048576.0, memory.PeakWorkingSetSize / 1048576.0);
    return 0;
}
