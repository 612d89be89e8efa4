// The screen saver window's procedure: turns the window the entry layer
// made into a video player of the configured movie.
#include "screensaver/engine/qtm.h"
#include "screensaver/engine/qtm_log_link.h"
#include "screensaver/ph/log_line.h"
#include "screensaver/scrnsave/crash_dump_writer.h"
#include "screensaver/scrnsave/screen_saver_entry.h"
#include "screensaver/shell/movie_lookup.h"
#include "screensaver/shell/screen_saver_frame_time.h"
#include "screensaver/shell/video_player_app.h"
#include "screensaver/wf/elements/movie_element.h"

#include <windows.h>
#include <mmsystem.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>

namespace {

// Zero means no timer is running; onDestroy relies on this.
UINT_PTR frameTimer = 0;
DWORD lastTick = 0;
bool started = false;

// The one line a crash leaves in the log, beside the dump it names.
void logCrash(const char* dumpPath, DWORD code, const void* address, DWORD error)
{
    char what[64];
    std::snprintf(what, sizeof(what), "exception 0x%08lX at 0x%llX", static_cast<unsigned long>(code),
                  static_cast<unsigned long long>(reinterpret_cast<uintptr_t>(address)));
    LogLine line(LogError);
    if (dumpPath[0] != '\0')
        line << "crash: " << what << ", dump written to " << dumpPath;
    else
        line << "crash: " << what << ", no dump written (error " << error << ")";
}

// Steps 8 to 14 of creation: a movie element over the whole client area.
void placeMovie(VideoPlayerApp& app, const std::string& moviePath, int32_t width, int32_t height)
{
    auto* movie = new wf::MovieElement;
    if (app.cursorMode() != 0) {
        app.setCursorModeField(0);
        app.engine()->Input_SetCursor(nullptr);
        app.engine()->System_SetBool(qtm_state::HideMouse, true);
        POINT position;
        if (GetCursorPos(&position))
            SetCursorPos(position.x, position.y);
    }
    movie->setFlags(movie->flags() | wf::Element::kExcludedFromHitTest);
    // The position is the window's centre, for example (960, 540) in a 1920 by 1080 client area.
    movie->setPosition(static_cast<float>(width) * 0.5f, static_cast<float>(height) * 0.5f);
    movie->open(moviePath, "");
    // The picture size is read only once there is a picture. A 640 by 480 picture in a 1920 by
    // 1080 window gets scales 3.0 and 2.25.
    if (movie->hasPicture()) {
        const wf::FrameSize picture = movie->pictureSize();
        // Stretched to fill the window exactly; the movie's aspect is not kept.
        movie->setScale(static_cast<float>(width) / static_cast<float>(picture.width),
                        static_cast<float>(height) / static_cast<float>(picture.height));
    }
    app.addChild(movie);
    movie->release();
}

void onCreate(HWND window)
{
    frameTimer = SetTimer(window, 1, 1, nullptr);
    logFileName = "scrsaver.log";

    auto* app = new VideoPlayerApp;
    wf::Application::mainApplication = app;
    // Dumps go beside the log: the data folder, which the identity fixed.
    scrnsave::setCrashReport(&logCrash);
    scrnsave::setCrashDumpFolder(app->dataFolder.c_str());

    RECT client = {};
    GetClientRect(window, &client);
    const int32_t width = std::abs(client.right - client.left);
    const int32_t height = std::abs(client.bottom - client.top);
    app->requestedWidth = width;
    app->requestedHeight = height;

    // Before initialisation: with a parent window the host makes its window
    // a child of this one and the engine runs windowed.
    app->engine()->System_SetHwnd(qtm_state::ParentWindow, window);
    const bool systemStarted = app->startSystem();
    // Initialisation falls back to the program's folder when there is no
    // data folder; the log went there too.
    scrnsave::setCrashDumpFolder(app->dataFolder.c_str());
    if (!systemStarted)
        return;

    const std::string moviePath = lookupMovie();
    if (moviePath.empty())
        return;
    placeMovie(*app, moviePath, width, height);
    wf::Application::run();
}

void onTimer(HWND window)
{
    const DWORD now = timeGetTime();
    // lastTick is first set at the procedure's first message, so the first step also covers the
    // time spent in onCreate. Readings of 1000 and 1016 give 0.016 seconds.
    const float dt = frameSeconds(lastTick, now);
    lastTick = now;
    if (wf::Application* app = wf::Application::mainApplication) {
        app->update(dt);
        InvalidateRect(window, nullptr, FALSE);
        if (HWND child = app->windowHandle())
            InvalidateRect(child, nullptr, FALSE);
    }
}

void onDestroy(HWND window)
{
    // This only posts the request; the cleanup below finishes before the message loop sees
    // WM_QUIT.
    PostQuitMessage(0);
    if (wf::Application* app = wf::Application::mainApplication)
        delete app;
    // Cleared so that a timer message arriving later finds no application and skips the update.
    wf::Application::mainApplication = nullptr;
    if (frameTimer != 0) {
        KillTimer(window, frameTimer);
        frameTimer = 0;
    }
}

} // namespace

extern "C" LRESULT WINAPI ScreenSaverProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam)
{
    // Runs once per process, on the first message of any kind, so it precedes the work done for
    // WM_CREATE.
    if (!started) {
        started = true;
        lastTick = timeGetTime();
        // Before anything loads: engine-side loaders log through the engine.
        useQtmForEngineLogLinks();
    }
    switch (message) {
    case WM_CREATE:
        onCreate(window);
        break;
    case WM_TIMER:
        onTimer(window);
        break;
    case WM_DESTROY:
        onDestroy(window);
        break;
    default:
        break;
    }
    // Messages handled above are passed on too, and the default procedure's result is the one
    // returned.
    return DefScreenSaverProc(window, message, wParam, lParam);
}

// Closes on OK with result 1 and on Cancel with 0, and stores no settings. Returning FALSE leaves
// other messages to the dialog manager.
extern "C" BOOL WINAPI ScreenSaverConfigureDialog(HWND dialog, UINT message, WPARAM wParam, LPARAM)
{
    if (message == WM_COMMAND) {
        const WORD command = LOWORD(wParam);
        if (command == IDOK || command == IDCANCEL) {
            EndDialog(dialog, command == IDOK ? 1 : 0);
            return TRUE;
        }
    }
    return FALSE;
}

extern "C" BOOL WINAPI RegisterDialogClasses(HANDLE)
{
    return TRUE;
}
