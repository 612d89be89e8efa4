#include "screensaver/scrnsave/saver_session.h"
#include "screensaver/scrnsave/screen_saver_entry.h"

namespace scrnsave {

namespace {

constexpr const char* kClassName = "WindowsScreenSaverClass";
constexpr const char* kWindowTitle = "Screen Saver";
// How often a preview checks that its box still exists.
constexpr UINT kPreviewCheckMilliseconds = 250;

// A preview box in another process may vanish without its children being
// told in time; a thread timer (not a window timer, so the program's
// procedure never sees it) ends the preview once the box is gone.
void CALLBACK checkPreviewBox(HWND, UINT, UINT_PTR, DWORD)
{
    SaverSession& session = saverSession();
    if (session.previewBox == nullptr || IsWindow(session.previewBox))
        return;
    if (session.window != nullptr && IsWindow(session.window))
        DestroyWindow(session.window);
    else
        PostQuitMessage(0);
}

bool registerSaverClass(HINSTANCE instance)
{
    WNDCLASSA windowClass = {};
    windowClass.style = CS_VREDRAW | CS_HREDRAW | CS_DBLCLKS;
    windowClass.lpfnWndProc = ScreenSaverProc;
    windowClass.hInstance = instance;
    windowClass.hCursor = nullptr;
    windowClass.hIcon = LoadIcon(nullptr, IDI_APPLICATION);
    windowClass.hbrBackground = static_cast<HBRUSH>(GetStockObject(BLACK_BRUSH));
    windowClass.lpszClassName = kClassName;
    return RegisterClassA(&windowClass) != 0;
}

HWND createSaverWindow(HINSTANCE instance, HWND previewBox)
{
    if (previewBox != nullptr) {
        RECT box;
        if (!GetClientRect(previewBox, &box))
            return nullptr;
        return CreateWindowExA(0, kClassName, kWindowTitle, WS_CHILD | WS_VISIBLE, 0, 0, box.right - box.left,
                               box.bottom - box.top, previewBox, nullptr, instance, nullptr);
    }
    // All monitors together.
    return CreateWindowExA(WS_EX_TOPMOST, kClassName, kWindowTitle, WS_POPUP | WS_VISIBLE,
                           GetSystemMetrics(SM_XVIRTUALSCREEN), GetSystemMetrics(SM_YVIRTUALSCREEN),
                           GetSystemMetrics(SM_CXVIRTUALSCREEN), GetSystemMetrics(SM_CYVIRTUALSCREEN), nullptr,
                           nullptr, instance, nullptr);
}

INT_PTR CALLBACK configureDialogProcedure(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam)
{
    // The program's procedure answers a BOOL; a dialog procedure an INT_PTR.
    return ScreenSaverConfigureDialog(dialog, message, wParam, lParam);
}

} // namespace

SaverSession& saverSession()
{
    static SaverSession session;
    return session;
}

int runSaverWindow(HINSTANCE instance, HWND previewBox)
{
    SaverSession& session = saverSession();
    session = SaverSession{};
    session.preview = previewBox != nullptr;
    session.previewBox = previewBox;
    if (!registerSaverClass(instance))
        return 1;

    const HWND window = createSaverWindow(instance, previewBox);
    if (window == nullptr)
        return 1;
    // Messages sent during creation already went through the procedure;
    // the handle is known from here on.
    session.window = window;
    UINT_PTR previewCheck = 0;
    if (session.preview)
        previewCheck = SetTimer(nullptr, 0, kPreviewCheckMilliseconds, checkPreviewBox);
    if (!session.preview)
        SetForegroundWindow(window);

    MSG message;
    int exitCode = 0;
    for (;;) {
        const BOOL got = GetMessageA(&message, nullptr, 0, 0);
        if (got == 0) {
            exitCode = static_cast<int>(message.wParam);
            break;
        }
        if (got == -1) {
            exitCode = 1;
            break;
        }
        TranslateMessage(&message);
        DispatchMessageA(&message);
    }

    if (previewCheck != 0)
        KillTimer(nullptr, previewCheck);
    session.window = nullptr;
    UnregisterClassA(kClassName, instance);
    return exitCode;
}

int runConfiguration(HINSTANCE instance, HWND owner)
{
    if (RegisterDialogClasses(instance))
        DialogBoxParamA(instance, MAKEINTRESOURCEA(DLG_SCRNSAVECONFIGURE), owner, configureDialogProcedure, 0);
    return 0;
}

} // namespace scrnsave
