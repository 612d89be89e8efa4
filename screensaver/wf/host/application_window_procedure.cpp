/*
 * Handles the messages of the application window. The engine's basic handling gets each message
 * first, and one it answers goes no further. Input is then queued for the engine through
 * postInputMessage and also sent to the parent window, except for a few keys that are forwarded
 * without being queued. What the switch does not finish ends in DefWindowProcA.
 */
#include "screensaver/wf/host/application_win32.h"

#include "screensaver/engine/engine_host_startup.h"
#include "screensaver/engine/qtm.h"

#include <windowsx.h>

namespace wf {

namespace {

// The last mouse position posted as an event: a move to the same place is
// forwarded but not posted again.
int32_t g_lastMouseX = 0;
int32_t g_lastMouseY = 0;

// Sends the message on to the engine's parent window (the screen saver
// window), so that it sees the user's activity; nothing without a parent.
void forwardToParent(QTM& engine, UINT message, WPARAM wParam, LPARAM lParam)
{
    // SendMessageA returns only after the parent has handled the message, so a slow parent holds
    // up input here.
    if (HWND parent = engine.System_GetHwnd(qtm_state::ParentWindow))
        SendMessageA(parent, message, wParam, lParam);
}

} // namespace

LRESULT CALLBACK applicationWindowProcedure(HWND window, UINT message, WPARAM wParam, LPARAM lParam)
{
    EngineHostStartup engineHost;
    // Messages can arrive while no engine exists; they get the system's default handling.
    if (!engineHost.exists())
        return DefWindowProcA(window, message, wParam, lParam);
    QTM* engine = engineHost.engine();
    LRESULT answer;
    if (engineHost.answerBasicMessage(window, message, wParam, lParam, answer))
        return answer;

    switch (message) {
    case WM_GETDLGCODE:
        return DLGC_WANTARROWS | DLGC_WANTTAB;

    case WM_KEYDOWN:
        forwardToParent(*engine, message, wParam, lParam);
        // The Windows keys reach the parent but not the engine's queue.
        if (wParam != VK_LWIN && wParam != VK_RWIN)
            engineHost.postInputMessage(message, wParam, lParam);
        return 0;
    case WM_KEYUP:
    case WM_SYSKEYUP:
        engineHost.postInputMessage(message, wParam, lParam);
        forwardToParent(*engine, message, wParam, lParam);
        return 0;
    case WM_SYSKEYDOWN:
        forwardToParent(*engine, message, wParam, lParam);
        // Alt+F4 goes on to DefWindowProcA, which turns it into the SC_CLOSE command handled
        // below. Alt+Enter switches full screen, and Alt+Tab is kept out of the queue.
        if (wParam == VK_F4)
            break;
        if (wParam == VK_RETURN)
            return engineHost.toggleFullScreen();
        if (wParam != VK_TAB)
            engineHost.postInputMessage(message, wParam, lParam);
        return 0;
    case WM_SYSCOMMAND:
        // Windows uses the low four bits of wParam internally, so they are masked off: 0xF063
        // still compares equal to SC_CLOSE, 0xF060.
        if ((wParam & 0xFFF0) == SC_CLOSE) {
            ApplicationWin32* host = ApplicationWin32::registeredHost();
            // Returning 0 swallows the command and keeps the window open. Otherwise the engine is
            // deactivated first and DefWindowProcA carries out the close.
            if (host != nullptr && !host->mayClose())
                return 0;
            engineHost.deactivate();
        }
        break;

    case WM_MOUSEMOVE: {
        // These macros keep the sign. A position one pixel left of the client area is -1, where
        // LOWORD would give 65535.
        const int32_t x = GET_X_LPARAM(lParam);
        const int32_t y = GET_Y_LPARAM(lParam);
        if (x != g_lastMouseX || y != g_lastMouseY) {
            engineHost.postInputMessage(message, wParam, lParam);
            g_lastMouseX = x;
            g_lastMouseY = y;
        }
        forwardToParent(*engine, message, wParam, lParam);
        return 0;
    }
    case WM_LBUTTONDOWN:
    case WM_RBUTTONDOWN:
    case WM_MBUTTONDOWN:
        // Windows does not move the keyboard focus on a click by itself, so without this call key
        // messages could keep going to another window.
        SetFocus(window);
        engineHost.postInputMessage(message, wParam, lParam);
        forwardToParent(*engine, message, wParam, lParam);
        return 0;
    case WM_LBUTTONUP:
    case WM_RBUTTONUP:
    case WM_MBUTTONUP:
    case WM_LBUTTONDBLCLK:
    case WM_RBUTTONDBLCLK:
    case WM_MBUTTONDBLCLK:
    case WM_MOUSEWHEEL:
        engineHost.postInputMessage(message, wParam, lParam);
        forwardToParent(*engine, message, wParam, lParam);
        return 0;
    default:
        break;
    }
    return DefWindowProcA(window, message, wParam, lParam);
}

} // namespace wf
