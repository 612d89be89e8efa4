/*
 * Sets up the engine, log, host and console, then serves one element tree from two sides: the run
 * loop calls handleEvent and runFrame for input and updates, and the engine's render callback
 * calls render to draw. The engine callbacks are plain functions that find the object through
 * sharedApplication, set by the constructor and cleared by the destructor. initialise depends on
 * its order: folders come before the log, the settings file before the values read from it, and
 * the engine states and callbacks before the host starts.
 */
#include "screensaver/wf/application/application.h"

#include "screensaver/engine/qtm.h"
#include "screensaver/ph/autorelease_pool.h"
#include "screensaver/ph/file_system.h"
#include "screensaver/ph/logging_setup.h"
#include "screensaver/wf/application/application_render_side.h"
#include "screensaver/wf/application/console_drawing.h"
#include "screensaver/wf/console/console.h"
#include "screensaver/wf/console/console_win32.h"
#include "screensaver/wf/run_loop/input_event.h"
#include "screensaver/wf/application/localisation.h"
#include "screensaver/wf/host/log_info.h"

#include <windows.h>

namespace wf {

Application* Application::sharedApplication = nullptr;
Application* Application::mainApplication = nullptr;

namespace {

// The engine functions; each reaches the application through
// sharedApplication and does nothing without one.
bool renderFunction()
{
    if (Application* app = Application::sharedApplication)
        app->render();
    return false;
}

bool focusLostFunction()
{
    Application* app = Application::sharedApplication;
    return app ? app->focusLost() : false;
}

bool focusGainedFunction()
{
    Application* app = Application::sharedApplication;
    return app ? app->focusGained() : false;
}

bool exitRequestFunction()
{
    Application* app = Application::sharedApplication;
    return app ? app->mayClose() : false;
}

bool afterToggleFunction()
{
    Application* app = Application::sharedApplication;
    return app ? app->windowedToggled() : false;
}

bool beforeToggleFunction()
{
    return Application::sharedApplication != nullptr;
}

// Works on a copy, so programFolder keeps its backslashes for dataFolder and the Windows calls.
std::string withForwardSlashes(std::string path)
{
    for (char& c : path)
        if (c == '\\')
            c = '/';
    return path;
}

// Makes Windows ask for the cursor again at once.
void refreshCursor()
{
    POINT position;
    if (GetCursorPos(&position))
        SetCursorPos(position.x, position.y);
}

} // namespace

Application::Application() : router_(*this, *this)
{
    engine_ = QTM::create();
    runLoop_.adopt(new RunLoop);
    runLoop_->setDelegate(this);
    runLoop_->setEngine(&runLoopEngine_);
    // mainApplication is not set here; until it is assigned, run only seeds the random numbers and
    // returns.
    sharedApplication = this;
}

Application::~Application()
{
    // The console is a process-wide element: it must not keep a parent link
    // to the dead application.
    releaseAllChildren();
    // The hovered element may be one of the children just released, so the router has to forget it
    // as well.
    router_.clearHoveredElement();
    destroyRenderSide();
    if (engine_) {
        // Given back only after the render side is destroyed, so this engine reference lasts
        // through that teardown.
        engine_->Release();
        engine_ = nullptr;
    }
    runLoop_.reset();
    // Nothing uses these after the application is gone; clearing them keeps
    // a late engine callback from reaching freed memory.
    if (sharedApplication == this)
        sharedApplication = nullptr;
    // Both pointers are compared first because they may name another application, which has to
    // stay reachable when this one goes.
    if (mainApplication == this)
        mainApplication = nullptr;
}

bool Application::update(float dt)
{
    updateChildren(dt);
    // runFrame stops the loop on false, so with this version the loop is never ended from here; an
    // override can end it.
    return true;
}

void Application::reserved() {}

bool Application::focusLost()
{
    applicationFlags_ &= ~kHasFocus;
    // A null rectangle marks the whole window for repainting, and FALSE leaves its background
    // unerased.
    InvalidateRect(engine_->System_GetHwnd(qtm_state::EngineWindow), nullptr, FALSE);
    return false;
}

bool Application::focusGained()
{
    DEVMODEA mode = {};
    mode.dmSize = sizeof(mode);
    // Reads the mode stored in the registry, not the current one, which a full-screen program may
    // have changed. dmSize has to be filled in before the call; if the call fails, the earlier
    // desktop size stays.
    if (EnumDisplaySettingsA(nullptr, ENUM_REGISTRY_SETTINGS, &mode)) {
        desktopWidth = static_cast<int32_t>(mode.dmPelsWidth);
        desktopHeight = static_cast<int32_t>(mode.dmPelsHeight);
    }
    applicationFlags_ |= kHasFocus;
    return false;
}

int Application::displaySystemMessage(const std::string& caption, const std::string& text)
{
    logInfo("Displaying system message " + caption + " : " + text);
    // Blocks until the box is dismissed, and returns 0 if it could not be shown.
    return MessageBoxA(engine_->System_GetHwnd(qtm_state::EngineWindow), text.c_str(), caption.c_str(),
                       MB_ICONWARNING);
}

bool Application::windowedToggled()
{
    // Saved under the key that initialise reads, so the next start opens in the mode last used.
    engine_->Ini_WriteInt("SYSTEM", "Windowed", engine_->System_GetBool(qtm_state::Windowed) ? 1 : 0);
    return false;
}

void Application::updateFirstResponder()
{
    Console& console = Console::instance();
    if (console.visible()) {
        router_.setFirstResponder(&console);
        console.setNextResponder(this);
    } else {
        router_.setFirstResponder(this);
    }
}

void Application::willDraw(int32_t)
{
    // Paired with didDraw around the drawing of the children. Both test the same flag, so changing
    // it in between would leave one call without the other.
    if (flags & kScaledPicture)
        engine_->Gfx_SetViewTransform(0, 0, 0, 0, 0, scaleX, scaleY);
}

void Application::didDraw(int32_t)
{
    if (flags & kScaledPicture)
        engine_->Gfx_SetViewTransform(0, 0, 0, 0, 0, 0, 0);
}

void Application::handleEvent(RunLoop&, InputEvent& event)
{
    router_.route(event);
}

void Application::runFrame(RunLoop& loop, float dt)
{
    ph::AutoreleasePool pool;
    Point mouse;
    engine_->Input_GetMouse(&mouse.x, &mouse.y);
    // Undoes the scale that willDraw applies: with scaleX 2, an engine x of 400 is 200 in the
    // tree's coordinates. The scales must not be zero while the flag is set. The position is
    // stored before update, so children see this frame's mouse.
    if (flags & kScaledPicture) {
        mouse.x /= scaleX;
        mouse.y /= scaleY;
    }
    router_.setMousePosition(mouse);
    if (!update(dt))
        loop.requestStop();
}

bool Application::keyDown(const InputEvent& event)
{
    if (event.key == kConsoleKey) {
        Console& console = Console::instance();
        if (console.visible()) {
            console.pause();
            console.setVisible(false);
        } else {
            console.resume();
            console.setVisible(true);
        }
        // Has to follow the toggle, since it reads console.visible() to decide who gets the keys.
        updateFirstResponder();
    }
    return true;
}

bool Application::startSystem()
{
    ph::AutoreleasePool pool;
    return initialise();
}

bool Application::initialise()
{
    const char* applicationFolder = engine_->System_GetString(qtm_state::ApplicationFolder);
    // The null test is needed because building a std::string from a null pointer is undefined.
    const std::string programFolder = applicationFolder ? applicationFolder : "";
    ph::FileSystem::instance()->setBasePath(withForwardSlashes(programFolder));
    if (dataFolder.empty())
        dataFolder = programFolder;
    // Plain joining, so dataFolder has to end in a separator: "C:\data" and "a.log" would give
    // "C:\dataa.log". The member is changed in place, so a second call would put the folder in
    // front twice.
    logFileName = dataFolder + logFileName;
    // The name is final: open the log now, so that every run leaves one
    // beginning with "[Log started]", also when nothing goes wrong.
    initialiseLogging();

    desktopWidth = GetSystemMetrics(SM_CXSCREEN);
    desktopHeight = GetSystemMetrics(SM_CYSCREEN);

    // The first run installs the default settings in the data folder; later
    // runs keep the user's copy.
    const std::string settingsPath = dataFolder + settingsFileName_;
    // TRUE makes the copy fail when the target exists, the normal case after the first run, so the
    // result is not checked. A source name without a folder is looked up in the current directory.
    CopyFileA(settingsFileName_.c_str(), settingsPath.c_str(), TRUE);
    engine_->System_SetString(qtm_state::IniFile, settingsPath.c_str());

    engine_->System_SetInt(qtm_state::ScreenWidth, requestedWidth);
    engine_->System_SetInt(qtm_state::ScreenHeight, requestedHeight);
    // Needs IniFile set above. Without an entry the default 0 gives full screen.
    engine_->System_SetBool(qtm_state::Windowed, engine_->Ini_ReadInt("SYSTEM", "Windowed", 0) != 0);
    engine_->System_SetBool(qtm_state::UseSound, false);

    engine_->System_SetFunc(qtm_state::RenderFunction, &renderFunction);
    engine_->System_SetFunc(qtm_state::FocusLostFunction, &focusLostFunction);
    engine_->System_SetFunc(qtm_state::FocusGainedFunction, &focusGainedFunction);
    engine_->System_SetFunc(qtm_state::ExitRequestFunction, &exitRequestFunction);
    engine_->System_SetFunc(qtm_state::AfterToggleFunction, &afterToggleFunction);
    engine_->System_SetFunc(qtm_state::BeforeToggleFunction, &beforeToggleFunction);
    engine_->System_SetInt(qtm_state::FrameRate, qtm_state::FrameRateVerticalSync);

    const char* language = engine_->Ini_ReadString("SYSTEM", "Language", "");
    // A missing or empty entry leaves the language code as it was, "EN" by default.
    if (language && *language)
        Localisation::registry().setLanguageCode(language);

    // A failed start leaves the program black: the log must say why, at the
    // level that is always written, with the engine's own reason.
    if (!ApplicationWin32::startSystem()) {
        const char* reason = engine_->System_GetErrorText();
        LogLine(LogError) << "system initialization failed" << (reason && *reason ? ": " : ".")
                          << (reason ? reason : "");
        return false;
    }
    if (!createRenderer()) {
        LogLine(LogError) << "renderer creation failed.";
        return false;
    }
    logInfo("system initialization successful.");

    createFontCache();
    engine_->System_SetBool(qtm_state::HideMouse, cursorMode_ == 1);
    engine_->Random_SetSeed(0);
    createRenderContext(scaleX, scaleY);
    runLoop_->setEventScale(scaleX, scaleY);

    Console::setPainter(&paintConsole);
    Console::setClipboardReader(&readClipboardText);
    Console& console = Console::instance();
    addChild(&console);
    console.setNextResponder(this);
    updateFirstResponder();

    logInfo("Engine initialization complete.");
    return true;
}

void Application::run()
{
    // A static function has no engine_ to use, so it takes a reference of its own and gives it
    // back at once.
    QTM* engine = QTM::create();
    engine->Random_SetSeed(0);
    engine->Release();
    if (mainApplication)
        mainApplication->runLoop_->run();
}

void Application::render()
{
    ph::AutoreleasePool pool;
    FrameScene scene;
    // When no scene opens, the frame is skipped whole: nothing is sorted or drawn, and end is not
    // called.
    if (!scene.begin())
        return;
    if (needsSort())
        sortChildrenIfNeeded();
    willDraw(scene.stamp());
    drawChildren(*this, scene.stamp());
    didDraw(scene.stamp());
    scene.end();
}

void Application::setCursorMode(int32_t mode)
{
    // The mode starts at 2, so asking for 2 first changes nothing. Modes other than 0 and 2 are
    // recorded without touching the engine's cursor settings.
    if (mode == cursorMode_)
        return;
    cursorMode_ = mode;
    if (mode == 0) {
        engine_->Input_SetCursor(nullptr);
        engine_->System_SetBool(qtm_state::HideMouse, true);
    } else if (mode == 2) {
        engine_->Input_SetCursor(LoadCursor(nullptr, IDC_ARROW));
        engine_->System_SetBool(qtm_state::HideMouse, false);
    }
    // Windows normally asks for the cursor when the mouse moves, so a still mouse could go on
    // showing the old one.
    refreshCursor();
}

} // namespace wf
