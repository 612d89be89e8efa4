#include "screensaver/wf/host/application_win32.h"

#include "screensaver/engine/engine_host_startup.h"
#include "screensaver/engine/qtm.h"
#include "screensaver/pr/dx8_renderer.h"
#include "screensaver/wf/host/log_info.h"
#include "screensaver/wf/desktop/shell_folder.h"
#include "screensaver/wf/desktop/win_tab_keyboard_hook.h"

#include <ctime>

namespace wf {

namespace {

// Not owned. The host constructed last replaces any earlier one.
ApplicationWin32* g_registeredHost = nullptr;

void logStartLines()
{
    if (!logEnabled(LogInfo))
        return;
    char line[128];
    const std::time_t now = std::time(nullptr);
    if (const std::tm* local = std::localtime(&now)) {
        // std::tm counts months from 0 and years from 1900, so month 4 and year 124 print as 05
        // and 2024.
        snprintf(line, sizeof line, "Date: %02d.%02d.%d, %02d:%02d:%02d", local->tm_mday, local->tm_mon + 1,
                 local->tm_year + 1900, local->tm_hour, local->tm_min, local->tm_sec);
        logInfo(line);
    }
    OSVERSIONINFOA version = {};
    version.dwOSVersionInfoSize = sizeof version;
    if (GetVersionExA(&version)) {
        snprintf(line, sizeof line, "OS: Windows %ld.%ld.%ld", static_cast<long>(version.dwMajorVersion),
                 static_cast<long>(version.dwMinorVersion), static_cast<long>(version.dwBuildNumber));
        logInfo(line);
    }
    MEMORYSTATUSEX memory = {};
    memory.dwLength = sizeof memory;
    if (GlobalMemoryStatusEx(&memory)) {
        // The shift turns bytes into kilobytes: 8589934592 bytes print as 8388608K.
        snprintf(line, sizeof line, "Memory: %ldK total, %ldK free", static_cast<long>(memory.ullTotalPhys >> 10),
                 static_cast<long>(memory.ullAvailPhys >> 10));
        logInfo(line);
    }
}

// The engine reference a start-up step holds while it runs.
class EngineReference {
public:
    // Pairs create with Release, so each return in startSystem gives the reference back. Copying
    // is deleted because a copy would release the same reference twice.
    EngineReference() : engine_(QTM::create()) {}
    ~EngineReference() { engine_->Release(); }
    EngineReference(const EngineReference&) = delete;
    EngineReference& operator=(const EngineReference&) = delete;
    QTM& operator*() const { return *engine_; }
    QTM* operator->() const { return engine_; }

private:
    QTM* engine_;
};

} // namespace

ApplicationWin32::ApplicationWin32()
    : module_(GetModuleHandleA(nullptr))
{
    keyboardHook_ = installWinTabKeyboardHook(module_);
    g_registeredHost = this;
}

ApplicationWin32::~ApplicationWin32()
{
    // Cleared only when it still points here, so destroying an older host leaves a newer one
    // registered.
    if (g_registeredHost == this)
        g_registeredHost = nullptr;
    if (keyboardHook_ != nullptr) {
        UnhookWindowsHookEx(keyboardHook_);
        keyboardHook_ = nullptr;
    }
}

ApplicationWin32* ApplicationWin32::registeredHost()
{
    return g_registeredHost;
}

bool ApplicationWin32::startSystem()
{
    logInfo("Application: " + windowTitle());
    logInfo("System starting");
    logStartLines();

    EngineReference engine;
    EngineHostStartup startup;
    if (!startup.registerWindowClass(applicationWindowProcedure)) {
        logInfo("Can't register window class");
        return false;
    }
    startup.computeWindowGeometry();
    const EngineWindowPlacement placement = startup.windowPlacement();
    window_ = CreateWindowExA(placement.extendedStyle, EngineHostStartup::kWindowClassName, windowTitle().c_str(),
                              placement.style, placement.rect.left, placement.rect.top,
                              placement.rect.right - placement.rect.left, placement.rect.bottom - placement.rect.top,
                              placement.parent, nullptr, module_, nullptr);
    if (window_ == nullptr) {
        UnregisterClassA(EngineHostStartup::kWindowClassName, module_);
        startup.recordFailure("Can't create window");
        logInfo("Can't create window");
        return false;
    }

    EngineHostStartup::paintBlack(window_);
    ShowWindow(window_, SW_SHOW);
    startup.adoptWindow(window_);
    startup.raiseTimerResolution();
    engine->Random_SetSeed(0);
    startup.startPowerProbe();
    startup.startInput();
    if (!startup.startGraphics()) {
        // Finishing destroys the window the engine adopted.
        engine->System_Finish();
        window_ = nullptr;
        return false;
    }

    const int32_t width = engine->System_GetInt(qtm_state::ScreenWidth);
    const int32_t height = engine->System_GetInt(qtm_state::ScreenHeight);
    if (width != requestedWidth || height != requestedHeight) {
        logInfo("requested resolution not supported. Was " + std::to_string(requestedWidth) + " " +
                std::to_string(requestedHeight));
        logInfo("current resolution is " + std::to_string(width) + " " + std::to_string(height));
        if (requestedWidth != 0 && requestedHeight != 0) {
            scaleX *= static_cast<float>(width) / static_cast<float>(requestedWidth);
            scaleY *= static_cast<float>(height) / static_cast<float>(requestedHeight);
        }
        flags |= kScaledPicture;
        requestedWidth = width;
        requestedHeight = height;
    }

    EngineHostStartup::paintBlack(window_);
    startup.restartFrameClock();
    return true;
}

HWND ApplicationWin32::windowHandle()
{
    return window_;
}

void ApplicationWin32::updateTitle()
{
    // Nothing is lost before the window exists: startSystem reads windowTitle() itself when it
    // creates the window.
    if (window_ != nullptr)
        SetWindowTextA(window_, windowTitle().c_str());
}

void ApplicationWin32::setIdentity(const std::string& company, const std::string& product)
{
    // Windows allows no colon in a folder name. "Sea: Night" becomes "Sea  Night", with two
    // spaces.
    std::string folderName = product.empty() ? name : product;
    for (char& c : folderName)
        if (c == ':')
            c = ' ';

    std::string folder;
    if (!roamingAppDataFolder(folder))
        return;
    folder += "\\" + company + "\\";
    // CreateDirectoryA makes one level at a time, so the company folder comes first. Its result is
    // ignored because it also fails when the folder already exists; the attribute check below
    // decides instead.
    CreateDirectoryA(folder.c_str(), nullptr);
    folder += folderName + "\\";
    CreateDirectoryA(folder.c_str(), nullptr);
    // A folder that could not be made would lose the log and the settings:
    // keep the data folder empty so the application falls back to its own.
    const DWORD attributes = GetFileAttributesA(folder.c_str());
    if (attributes == INVALID_FILE_ATTRIBUTES || (attributes & FILE_ATTRIBUTE_DIRECTORY) == 0)
        return;
    dataFolder = folder;
}

// Needs the engine's Direct3D device, so call it after startSystem has succeeded. On false the
// renderer field is unchanged.
bool ApplicationWin32::createRenderer()
{
    // Without a device the renderer could make no texture: report it rather
    // than hand the application a renderer that fails later.
    IDirect3DDevice8* device = EngineHostStartup().direct3DDevice();
    if (device == nullptr)
        return false;
    renderer.adopt(new pr::DX8Renderer(device));
    return true;
}

} // namespace wf
