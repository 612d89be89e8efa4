// Subclasses the player's active window: Alt+Enter goes to the game's
// full-screen callback, the cursor follows the game's choice, and a window
// without a caption is told it lost the focus when it is deactivated.
//
// All state is a handful of process-wide values touched only on the window's
// own thread, so there are no locks.
#include "framehook_exports.h"

namespace {

using FullScreenCallback = void(*)();

HWND g_window = nullptr;
WNDPROC g_previousProcedure = nullptr;
HCURSOR g_gameCursor = nullptr;
HCURSOR g_defaultCursor = LoadCursorA(nullptr, IDC_ARROW);
FullScreenCallback g_fullScreenCallback = nullptr;
void* g_logCallback = nullptr;  // kept for the host; nothing calls it

constexpr LONG_PTR kCaptionBits = 0x00C00000;  // WS_CAPTION

LRESULT CALLBACK interceptorProcedure(HWND window, UINT message, WPARAM wParam, LPARAM lParam)
{
    switch (message) {
    case WM_SETCURSOR:
        // Not passed on, so the chosen cursor shows over the frame too.
        SetCursor(g_gameCursor ? g_gameCursor : g_defaultCursor);
        return 0;
    case WM_ACTIVATE:
        if (LOWORD(wParam) == WA_INACTIVE && (GetWindowLongA(window, GWL_STYLE) & kCaptionBits) == 0)
            SendMessageA(window, WM_KILLFOCUS, 0, 0);
        break;
    case WM_SYSKEYDOWN:
        if (wParam == VK_RETURN) {
            if (g_fullScreenCallback)
                g_fullScreenCallback();
            return DefWindowProcA(window, message, wParam, lParam);
        }
        break;
    }
    return CallWindowProcA(g_previousProcedure, window, message, wParam, lParam);
}

// GWL_WNDPROC through the pointer-sized call, which is SetWindowLongA itself on x86.
WNDPROC setWindowProcedure(HWND window, WNDPROC procedure)
{
    return reinterpret_cast<WNDPROC>(
        SetWindowLongPtrA(window, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(procedure)));
}

} // namespace

extern "C" {

bool FRAMEHOOK_API win32_proc_intercept_init()
{
    g_defaultCursor = LoadCursorA(nullptr, IDC_ARROW);
    // Installed already: the window's procedure would now be the interceptor
    // itself, and storing that as the previous one makes every message call
    // itself forever. Put the first previous procedure back before installing.
    if (g_previousProcedure)
        win32_proc_intercept_release();
    HWND window = GetActiveWindow();
    WNDPROC previous = setWindowProcedure(window, interceptorProcedure);
    if (!previous)
        return false;
    g_window = window;
    g_previousProcedure = previous;
    return true;
}

void FRAMEHOOK_API win32_proc_intercept_release()
{
    setWindowProcedure(g_window, g_previousProcedure);
    g_window = nullptr;
    g_previousProcedure = nullptr;
}

void FRAMEHOOK_API win32_proc_intercept_do_crash()
{
    // Meant to bring the process down: a write to an address that is never mapped.
    *reinterpret_cast<volatile int*>(static_cast<uintptr_t>(0xB)) = 18;
}

void FRAMEHOOK_API win32_proc_set_cursor(HCURSOR cursor)
{
    g_gameCursor = cursor;
}

HCURSOR FRAMEHOOK_API win32_proc_get_default_cursor()
{
    return g_defaultCursor;
}

void FRAMEHOOK_API win32_proc_set_fullscreen_callback(void* callback)
{
    g_fullScreenCallback = reinterpret_cast<FullScreenCallback>(callback);
}

void FRAMEHOOK_API win32_proc_set_log_callback(void* callback)
{
    g_logCallback = callback;
}

} // extern "C"
