/*
 * Brings the engine up and takes it down, and holds the log, error text, shell and screenshot
 * operations used around that. Start-up logs the environment, creates the window, then starts
 * input, graphics and sound; if graphics or sound fails, it runs the shutdown itself. Failures are
 * formatted into one text buffer, which is copied to the log and can be read back until the next
 * failure replaces it. The window steps build on each other: class, geometry, placement, creation.
 */
#include "screensaver/engine/qtm_impl.h"

#include "screensaver/engine/bounded_text.h"
#include "screensaver/engine/system/screenshot_path.h"

#include <mmsystem.h>
#include <shellapi.h>

#include <cstdarg>
#include <cstdio>
#include <ctime>

void QTM_Impl::fail(const char* format, ...)
{
    va_list arguments;
    va_start(arguments, format);
    // A message longer than the buffer is cut, and the text still ends in a null.
    std::vsnprintf(errorText_, sizeof errorText_, format, arguments);
    va_end(arguments);
    // Passed as an argument, not as the format, so a percent sign in the finished text is not
    // expanded again.
    System_WriteLog("%s", errorText_);
}

const char* QTM_Impl::System_GetErrorText()
{
    return errorText_;
}

void QTM_Impl::System_WriteLog(const char* format, ...)
{
    if (logFile_[0] == '\0' || format == nullptr)
        return;
    // Opened and closed for each entry, so earlier entries have left the program's buffers if it
    // ends abruptly.
    std::FILE* file = std::fopen(logFile_, "a");
    if (file == nullptr)
        return;
    va_list arguments;
    va_start(arguments, format);
    std::vfprintf(file, format, arguments);
    va_end(arguments);
    std::fputs("\n", file);
    std::fclose(file);
}

bool QTM_Impl::System_ShellOpen(const char* target)
{
    if (target == nullptr)
        return false;
    const HINSTANCE result = ShellExecuteA(window_, nullptr, target, nullptr, nullptr, SW_SHOWMAXIMIZED);
    // ShellExecute reports success as a value above 32; lower values are error codes.
    return reinterpret_cast<INT_PTR>(result) > 32;
}

void QTM_Impl::System_SaveScreenshot(const char* fileName)
{
    const std::string path = fileName != nullptr ? fileName : nextScreenshotPath(*this);
    if (!path.empty() && hasDevice())
        saveBackBuffer(path.c_str());
}

bool QTM_Impl::registerWindowClass(WNDPROC procedure)
{
    WNDCLASSA windowClass = {};
    windowClass.style = CS_VREDRAW | CS_HREDRAW | CS_OWNDC | CS_DBLCLKS;
    windowClass.lpfnWndProc = procedure;
    windowClass.hInstance = module_;
    windowClass.hCursor = LoadCursor(nullptr, IDC_ARROW);
    windowClass.hIcon = iconName_ != nullptr ? LoadIconA(module_, iconName_) : LoadIcon(nullptr, IDI_APPLICATION);
    windowClass.lpszClassName = EngineHostStartup::kWindowClassName;
    if (RegisterClassA(&windowClass) == 0) {
        fail("Can't register window class");
        return false;
    }
    return true;
}

void QTM_Impl::computeWindowGeometry()
{
    // The screen size is the client area, so frame and caption are added before centring. For 800
    // by 600 with a 3-pixel frame and a 19-pixel caption the window is 806 by 625; on a 1024 by
    // 768 desktop it starts at 109, 71.
    const int width = screenWidth_ + 2 * GetSystemMetrics(SM_CXDLGFRAME);
    const int height = screenHeight_ + 2 * GetSystemMetrics(SM_CYDLGFRAME) + GetSystemMetrics(SM_CYCAPTION);
    windowedRect_.left = (GetSystemMetrics(SM_CXSCREEN) - width) / 2;
    windowedRect_.top = (GetSystemMetrics(SM_CYSCREEN) - height) / 2;
    windowedRect_.right = windowedRect_.left + width;
    windowedRect_.bottom = windowedRect_.top + height;
    windowedStyle_ = WS_POPUP | WS_VISIBLE | WS_CAPTION | WS_SYSMENU | WS_MINIMIZEBOX;
    fullScreenRect_ = RECT{0, 0, screenWidth_, screenHeight_};
    fullScreenStyle_ = WS_POPUP | WS_VISIBLE;
    // A child fills its parent from the corner without a frame, and counts as windowed whatever
    // was set before.
    if (parentWindow_ != nullptr) {
        windowedRect_ = RECT{0, 0, screenWidth_, screenHeight_};
        windowedStyle_ = WS_CHILD | WS_VISIBLE;
        windowed_ = true;
    }
}

EngineWindowPlacement QTM_Impl::windowPlacement() const
{
    if (windowed_)
        return {0, windowedStyle_, windowedRect_, parentWindow_};
    return {WS_EX_TOPMOST, fullScreenStyle_, RECT{0, 0, 0, 0}, nullptr};
}

bool QTM_Impl::createEngineWindow()
{
    if (!registerWindowClass(windowProcedure))
        return false;
    computeWindowGeometry();
    const EngineWindowPlacement placement = windowPlacement();
    window_ = CreateWindowExA(placement.extendedStyle, EngineHostStartup::kWindowClassName, windowTitle_,
                              placement.style, placement.rect.left, placement.rect.top,
                              placement.rect.right - placement.rect.left, placement.rect.bottom - placement.rect.top,
                              placement.parent, nullptr, module_, nullptr);
    if (window_ == nullptr) {
        // Drops the class registered above, so that a later attempt can register the name again.
        UnregisterClassA(EngineHostStartup::kWindowClassName, module_);
        fail("Can't create window");
        return false;
    }
    return true;
}

void QTM_Impl::raiseTimerResolution()
{
    // Each successful timeBeginPeriod needs one matching timeEndPeriod; the flag records whether
    // one is owed.
    if (!timerResolutionRaised_)
        timerResolutionRaised_ = timeBeginPeriod(1) == TIMERR_NOERROR;
}

void QTM_Impl::restartFrameClock()
{
    clock_.restart(timeGetTime());
    startNesting_ = 0;
}

bool QTM_Impl::System_Initiate()
{
    System_WriteLog("QTM Started..\n");
    System_WriteLog("QTM version: %X.%X", 1, 0x80);
    const std::time_t now = std::time(nullptr);
    if (const std::tm* local = std::localtime(&now))
        System_WriteLog("Date: %02d.%02d.%d, %02d:%02d:%02d\n", local->tm_mday, local->tm_mon + 1,
                        local->tm_year + 1900, local->tm_hour, local->tm_min, local->tm_sec);
    System_WriteLog("Application: %s", windowTitle_);
    OSVERSIONINFOA version = {};
    version.dwOSVersionInfoSize = sizeof version;
    if (GetVersionExA(&version))
        System_WriteLog("OS: Windows %ld.%ld.%ld", static_cast<long>(version.dwMajorVersion),
                        static_cast<long>(version.dwMinorVersion), static_cast<long>(version.dwBuildNumber));
    MEMORYSTATUSEX memory = {};
    memory.dwLength = sizeof memory;
    if (GlobalMemoryStatusEx(&memory))
        System_WriteLog("Memory: %ldK total, %ldK free\n", static_cast<long>(memory.ullTotalPhys >> 10),
                        static_cast<long>(memory.ullAvailPhys >> 10));

    if (!createEngineWindow())
        return false;

    paintBlack(window_);
    ShowWindow(window_, SW_SHOW);
    raiseTimerResolution();
    Random_SetSeed(0);
    startPowerProbe();
    startInput();
    // Sound is not tried once graphics has failed.
    if (!startGraphics() || !startSound()) {
        // Keep the failure's text: finishing logs but does not fail.
        System_Finish();
        return false;
    }

    paintBlack(window_);
    System_WriteLog("Init done.\n");
    // Restarted last, so that the time start-up took does not count towards the first frame.
    restartFrameClock();
    return true;
}

void QTM_Impl::System_Finish()
{
    System_WriteLog("\nFinishing..");
    if (timerResolutionRaised_) {
        timeEndPeriod(1);
        timerResolutionRaised_ = false;
    }
    closeFileSearch();
    clearInput();
    stopSound();
    releaseGraphics();
    stopPowerProbe();
    // DestroyWindow sends WM_DESTROY before it returns, so the window procedure still runs here.
    if (window_ != nullptr) {
        DestroyWindow(window_);
        window_ = nullptr;
    }
    // Windows refuses to unregister a class that still has a window, hence after DestroyWindow.
    UnregisterClassA(EngineHostStartup::kWindowClassName, module_);
    System_WriteLog("The End.");
}
