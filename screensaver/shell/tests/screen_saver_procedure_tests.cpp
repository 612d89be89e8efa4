// The screen saver's own functions, called in-process under Wine.
#include "screensaver/engine/engine_host_startup.h"
#include "screensaver/engine/qtm.h"
#include "screensaver/scrnsave/screen_saver_entry.h"
#include "screensaver/shell/tests/saver_installation.h"
#include "screensaver/shell/video_player_app.h"
#include "screensaver/wf/run_loop/input_event.h"
#include "screensaver/wf/tests/probe_element.h"

#include <gtest/gtest.h>
#include <windows.h>

#include <string>
#include <vector>

namespace {

// The window belongs to the system's STATIC class, so its messages never reach ScreenSaverProc by
// themselves and the test picks exactly which ones the saver sees. The caller destroys it.
HWND plainWindow()
{
    return CreateWindowA("STATIC", "saver", WS_POPUP, 0, 0, 152, 112, nullptr, nullptr, GetModuleHandleA(nullptr),
                         nullptr);
}

TEST(ScreenSaverProc, DestroyWithoutCreateOnlyPostsQuit)
{
    HWND window = plainWindow();
    ASSERT_NE(window, nullptr);
    ScreenSaverProc(window, WM_DESTROY, 0, 0);
    MSG message;
    bool quit = false;
    // Draining with PM_REMOVE also takes WM_QUIT off the thread's queue, where it would otherwise
    // end a message loop in a later test. Its wParam is the exit code, 0 here.
    while (PeekMessageA(&message, nullptr, 0, 0, PM_REMOVE))
        if (message.message == WM_QUIT) {
            quit = true;
            EXPECT_EQ(message.wParam, 0u);
        }
    EXPECT_TRUE(quit);
    EXPECT_EQ(wf::Application::mainApplication, nullptr);
    EXPECT_EQ(EngineHostStartup().engine(), nullptr) << "no application was made, so no engine either";
    // This WM_DESTROY goes to the STATIC class's own procedure, so the saver posts no second quit
    // after the queue was drained.
    DestroyWindow(window);
}

// Initialisation fails (the engine's window class is taken): creation stops
// there, with a movie configured and all. The application stays alive
// without a tree of its own, the timer still advances it, and destruction
// deletes it and gives the engine back.
TEST(ScreenSaverProc, CreationStopsWhereInitialisationFails)
{
    Installation installation;
    WNDCLASSA taken = {};
    taken.lpfnWndProc = DefWindowProcA;
    taken.hInstance = GetModuleHandleA(nullptr);
    taken.lpszClassName = EngineHostStartup::kWindowClassName;
    // A module can register a class name only once, so taking the engine's name makes its own
    // registration fail. This has to come before the saver window is created, because
    // initialisation runs during creation.
    ASSERT_NE(RegisterClassA(&taken), 0);
    SaverWindowClass saverClass("FailingSaverWindow");
    ASSERT_TRUE(saverClass.registered);

    HWND window = saverClass.create(152, 112, WS_POPUP);
    ASSERT_NE(window, nullptr) << "a failed initialisation does not fail the window";
    wf::Application* app = wf::Application::mainApplication;
    ASSERT_NE(app, nullptr);
    EXPECT_EQ(app->windowHandle(), nullptr);
    EXPECT_EQ(app->childCount(), 0u) << "no movie, no console";
    // The requested size is set even though no application window came of it.
    EXPECT_EQ(app->requestedWidth, 152);
    EXPECT_EQ(app->requestedHeight, 112);

    // The probe writes here as it is deleted, so the journal has to outlive the application.
    std::vector<std::string> journal;
    auto* probe = new ProbeElement(journal, "probe");
    app->addChild(probe);
    // Gives up the test's own reference. The application's tree now keeps the probe alive, and
    // deleting the application deletes it too.
    probe->release();
    // Nothing dispatches queued messages between these two direct calls, so the probe is updated
    // exactly twice.
    ScreenSaverProc(window, WM_TIMER, 1, 0);
    ScreenSaverProc(window, WM_TIMER, 1, 0);
    EXPECT_EQ(probe->updates, 2) << "the timer still advances the application";

    DestroyWindow(window);
    EXPECT_EQ(wf::Application::mainApplication, nullptr);
    EXPECT_EQ(EngineHostStartup().engine(), nullptr);
    // The probe pointer dangles by now; only the journal can still tell what happened to it.
    EXPECT_EQ(journal.back(), "gone probe");
    MSG message;
    while (PeekMessageA(&message, nullptr, 0, 0, PM_REMOVE)) {
    }
    // Frees the name again, so that later tests in this process can start the engine.
    UnregisterClassA(EngineHostStartup::kWindowClassName, taken.hInstance);
}

TEST(ScreenSaverConfigureDialog, EndsOnOkAndCancelOnly)
{
    // A button click carries the control's id in the low word of wParam and BN_CLICKED in the high
    // word. WM_CLOSE is left to the dialog manager, whose default handling turns it into an
    // IDCANCEL command.
    struct Case {
        UINT message;
        WPARAM wParam;
        BOOL result;
    } cases[] = {
        {WM_COMMAND, IDOK, TRUE},
        {WM_COMMAND, IDCANCEL, TRUE},
        {WM_COMMAND, MAKEWPARAM(IDOK, BN_CLICKED), TRUE},
        {WM_COMMAND, 3, FALSE},
        {WM_INITDIALOG, 0, FALSE},
        {WM_CLOSE, 0, FALSE},
    };
    // With a null dialog handle only the return value is checked, not that a dialog closes.
    for (const Case& c : cases)
        EXPECT_EQ(ScreenSaverConfigureDialog(nullptr, c.message, c.wParam, 0), c.result) << c.message << " " << c.wParam;
    EXPECT_TRUE(RegisterDialogClasses(GetModuleHandleA(nullptr)));
}

wf::InputEvent& event()
{
    static wf::InputEvent e;
    return e;
}

TEST(VideoPlayerApp, IdentityAndSettingsFile)
{
    VideoPlayerApp app;
    EXPECT_EQ(app.settingsFileName(), "app_scr.ini");
    const std::string suffix = "\\Larkspire\\Driftmoor_LanternTide_GE\\";
    // Checked first because a shorter folder would make the unsigned subtraction below wrap and
    // substr throw.
    ASSERT_GE(app.dataFolder.size(), suffix.size());
    EXPECT_EQ(app.dataFolder.substr(app.dataFolder.size() - suffix.size()), suffix);
    EXPECT_NE(GetFileAttributesA(app.dataFolder.c_str()), INVALID_FILE_ATTRIBUTES) << "the data folder exists";
}

TEST(VideoPlayerApp, AnyInputAsksTheRunLoopToStopButTheFirstMouseMove)
{
    using Handler = bool (wf::Responder::*)(const wf::InputEvent&);
    // Pointers to the base class's members still dispatch virtually, so each call lands in the
    // override. mouseMoved is absent because its first call behaves differently.
    const Handler stopping[] = {
        &wf::Responder::leftMouseDown, &wf::Responder::leftMouseUp,  &wf::Responder::rightMouseDown,
        &wf::Responder::rightMouseUp,  &wf::Responder::mouseEntered, &wf::Responder::mouseExited,
        &wf::Responder::scrollWheel,   &wf::Responder::keyDown,      &wf::Responder::keyUp,
    };
    for (Handler handler : stopping) {
        // A fresh application for each handler, since a stop request left by the previous one
        // would hide a handler that does nothing.
        VideoPlayerApp app;
        wf::Responder& responder = app;
        EXPECT_TRUE((responder.*handler)(event()));
        EXPECT_TRUE(app.runLoop()->flags() & wf::RunLoop::kStopRequested);
    }

    // Needs a process in which no mouse move has been delivered yet: move 1 is swallowed, move 2
    // stops this application, and move 3 stops a new one at once.
    VideoPlayerApp app;
    EXPECT_TRUE(app.mouseMoved(event()));
    EXPECT_FALSE(app.runLoop()->flags() & wf::RunLoop::kStopRequested) << "the first move of the process is ignored";
    EXPECT_TRUE(app.mouseMoved(event()));
    EXPECT_TRUE(app.runLoop()->flags() & wf::RunLoop::kStopRequested);

    VideoPlayerApp later;
    EXPECT_TRUE(later.mouseMoved(event()));
    EXPECT_TRUE(later.runLoop()->flags() & wf::RunLoop::kStopRequested) << "the one-shot is per process";
    // Untouched slots keep the defaults.
    EXPECT_FALSE(static_cast<wf::Responder&>(later).otherEvent(event()));
}

} // namespace
