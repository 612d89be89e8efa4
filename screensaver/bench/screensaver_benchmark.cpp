// Runs the screen saver's window procedure full screen for a given time and
// reports what it presented: frames drawn per second, movie pictures
// written and skipped, the process's peak memory and CPU time per frame.
//   screensaver_benchmark SECONDS [MOVIE_FPS [FRAME_PREFIX]]
// With FRAME_PREFIX it also saves the back buffer every two seconds as
// FRAME_PREFIX1.bmp, FRAME_PREFIX2.bmp, ... (at most four).
// Run it from an installation folder (settings file, ../app.config and the
// extra configuration naming the movie), like the screen saver itself.
#include "screensaver/engine/qtm.h"
#include "screensaver/scrnsave/screen_saver_entry.h"
#include "screensaver/wf/application.h"
#include "screensaver/wf/movie_element.h"
#include "screensaver/wf/tests/picture_counting_clip.h"

#include <windows.h>
#include <psapi.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <string>

namespace {

QTM_Callback saverRender = nullptr;
uint64_t framesPresented = 0;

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
    return saverRender ? saverRender() : false;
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

double seconds(const FILETIME& time)
{
    ULARGE_INTEGER value;
    value.LowPart = time.dwLowDateTime;
    value.HighPart = time.dwHighDateTime;
    return static_cast<double>(value.QuadPart) / 1e7;
}

struct SkipCounts {
    uint32_t atStartUp = 0;
    uint32_t inFirstPass = 0;
    uint32_t inLaterPasses = 0;
};

} // namespace

int main(int argc, char** argv)
{
    const double runSeconds = argc > 1 ? std::atof(argv[1]) : 120.0;
    const double movieFps = argc > 2 ? std::atof(argv[2]) : 25.0;
    const std::string framePrefix = argc > 3 ? argv[3] : "";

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
    engine->Release();

    // Every picture the clip hands out is written into the texture: the
    // counting clip's figures are the element's.
    const ph::Pointer<PictureCountingClip> pictures = countPicturesOf(*movie);
    if (!pictures) {
        std::printf("cannot watch the movie's clip\n");
        DestroyWindow(window);
        return 1;
    }
    const DWORD start = GetTickCount();
    FILETIME created, exited, kernelStart, userStart;
    GetProcessTimes(GetCurrentProcess(), &created, &exited, &kernelStart, &userStart);
    framesPresented = 0;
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
        DispatchMessageA(&message);
        const int32_t number = pictures->lastPictureNumber;
        if (number < 0 || number == shown)
            continue;
        // A lower number is the movie starting over: counting starts again
        // after picture 0.
        const bool startedOver = number < shown;
        wrapped = wrapped || startedOver;
        const int32_t previous = startedOver ? 0 : shown;
        const uint32_t missed = number > previous + 1 ? uint32_t(number - previous - 1) : 0;
        (firstChange ? skips.atStartUp : wrapped ? skips.inLaterPasses : skips.inFirstPass) += missed;
        firstChange = false;
        shown = number;
    }
    const double elapsed = (GetTickCount() - start) / 1000.0;
    FILETIME kernelEnd, userEnd;
    GetProcessTimes(GetCurrentProcess(), &created, &exited, &kernelEnd, &userEnd);
    const double cpu = seconds(kernelEnd) - seconds(kernelStart) + seconds(userEnd) - seconds(userStart);
    const uint32_t written = pictures->picturesHandedOut;
    const uint32_t skipped = skips.atStartUp + skips.inFirstPass + skips.inLaterPasses;
    const float playback = movie->playbackTime();

    PROCESS_MEMORY_COUNTERS memory = {};
    memory.cb = sizeof(memory);
    GetProcessMemoryInfo(GetCurrentProcess(), &memory, sizeof(memory));
    DestroyWindow(window);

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
    std::printf("CPU               %.2f s, %.2f ms per presented frame, %.2f ms per movie picture\n", cpu,
                framesPresented ? cpu * 1000.0 / framesPresented : 0.0, written ? cpu * 1000.0 / written : 0.0);
    std::printf("peak memory       %.1f MB working set, %.1f MB committed (limit 150 MB: ratio %.2f)\n",
                memory.PeakWorkingSetSize / 1048576.0, memory.PeakPagefileUsage / 1048576.0,
                memory.PeakWorkingSetSize / 1048576.0 / 150.0);
    return 0;
}
