/*
 * Handles the messages of the engine's window. The window procedure first offers a message to
 * answerBasicMessage, which covers creation, destruction, size, activation, painting and the
 * cursor. What it declines goes through the key, close and mouse button cases or to the input
 * code, and DefWindowProcA takes what is left. The engine is looked up for each message, so a
 * window without one gets the default handling.
 */
#include "screensaver/engine/qtm_impl.h"

#include <windowsx.h>

void QTM_Impl::paintBlack(HWND window)
{
    PAINTSTRUCT paint;
    HDC context = BeginPaint(window, &paint);
    RECT client;
    GetClientRect(window, &client);
    FillRect(context, &client, static_cast<HBRUSH>(GetStockObject(BLACK_BRUSH)));
    EndPaint(window, &paint);
}

void QTM_Impl::onSetCursor(LPARAM lParam)
{
    // Outside the client area, over the caption or frame, the cursor stays visible even when
    // hiding is on.
    if (active_ && LOWORD(lParam) == HTCLIENT && hideMouse_)
        SetCursor(nullptr);
    else
        SetCursor(cursor_);
}

void QTM_Impl::onPaint(HWND window)
{
    if (hasDirect3D() && hasDevice()) {
        if (renderFunction_ != nullptr && windowed_)
            renderFunction_();
    } else {
        paintBlack(window);
    }
}

void QTM_Impl::onSize(WPARAM wParam, LPARAM lParam)
{
    if (hasDirect3D() && wParam == SIZE_RESTORED)
        resizeGraphics(LOWORD(lParam), HIWORD(lParam));
}

bool QTM_Impl::answerBasicMessage(HWND window, UINT message, WPARAM wParam, LPARAM lParam, LRESULT& answer)
{
    answer = 0;
    switch (message) {
    case WM_CREATE:
        return true;
    case WM_DESTROY:
        // A top-level engine window ends its program's loop. A child's loop
        // is its parent's: a failed start in the screen saver's window
        // destroys the child, and the saver must stay black and running.
        if ((GetWindowLongA(window, GWL_STYLE) & WS_CHILD) == 0)
            PostQuitMessage(0);
        return true;
    case WM_SIZE:
        onSize(wParam, lParam);
        answer = DefWindowProcA(window, message, wParam, lParam);
        return true;
    case WM_ACTIVATE:
        onActivate(wParam);
        return true;
    case WM_PAINT:
        onPaint(window);
        // With a device present onPaint does not validate the window itself; DefWindowProcA does,
        // or WM_PAINT would keep coming.
        answer = DefWindowProcA(window, message, wParam, lParam);
        return true;
    case WM_SETCURSOR:
        onSetCursor(lParam);
        return true;
    default:
        return false;
    }
}

LRESULT CALLBACK QTM_Impl::windowProcedure(HWND window, UINT message, WPARAM wParam, LPARAM lParam)
{
    QTM_Impl* engine = instance();
    if (engine == nullptr)
        return DefWindowProcA(window, message, wParam, lParam);
    LRESULT answer;
    if (engine->answerBasicMessage(window, message, wParam, lParam, answer))
        return answer;

    switch (message) {
    case WM_SYSKEYDOWN:
        if (wParam == VK_F4) {
            // A handler that answers false keeps the window open. Otherwise the key goes on to
            // DefWindowProcA, which turns Alt+F4 into the SC_CLOSE command handled below.
            QTM_Callback exitRequest = engine->System_GetFunc(qtm_state::ExitRequestFunction);
            if (exitRequest == nullptr || exitRequest())
                break;
            return 0;
        }
        if (wParam == VK_RETURN)
            return engine->toggleFullScreen();
        engine->postInputMessage(message, wParam, lParam);
        return 0;
    case WM_SYSCOMMAND:
        // Windows uses the low four bits of the command internally, so they are masked off before
        // comparing.
        if ((wParam & 0xFFF0) == SC_CLOSE) {
            QTM_Callback exitRequest = engine->System_GetFunc(qtm_state::ExitRequestFunction);
            if (exitRequest != nullptr && !exitRequest())
                return 0;
            engine->active_ = false;
        }
        break;
    case WM_LBUTTONDOWN:
    case WM_RBUTTONDOWN:
    case WM_MBUTTONDOWN:
        // A click alone does not give a child window the keyboard focus.
        SetFocus(window);
        engine->postInputMessage(message, wParam, lParam);
        return 0;
    case WM_KEYDOWN:
        if (wParam == VK_LWIN || wParam == VK_RWIN)
            return 0;
        engine->postInputMessage(message, wParam, lParam);
        return 0;
    default:
        if (engine->postInputMessage(message, wParam, lParam))
            return 0;
        break;
    }
    return DefWindowProcA(window, message, wParam, lParam);
}
