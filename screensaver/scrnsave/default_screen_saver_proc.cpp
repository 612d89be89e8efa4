#include "screensaver/scrnsave/mouse_threshold.h"
#include "screensaver/scrnsave/saver_session.h"
#include "screensaver/scrnsave/screen_saver_entry.h"

#include <windowsx.h>

namespace {

scrnsave::MouseThreshold g_mouse;

// Posted rather than sent: the input may arrive from inside a child
// window's procedure, which must finish before the window goes.
void closeSaver(HWND window)
{
    scrnsave::SaverSession& session = scrnsave::saverSession();
    if (session.closing)
        return;
    session.closing = true;
    PostMessageA(window, WM_CLOSE, 0, 0);
}

// Full-screen handling of the user's activity; true when the message was
// consumed here.
bool handleFullScreenMessage(HWND window, UINT message, WPARAM wParam, LPARAM lParam, LRESULT& result)
{
    switch (message) {
    case WM_KEYDOWN:
    case WM_SYSKEYDOWN:
    case WM_LBUTTONDOWN:
    case WM_RBUTTONDOWN:
    case WM_MBUTTONDOWN:
    case WM_XBUTTONDOWN:
        closeSaver(window);
        return false;
    case WM_MOUSEMOVE:
        if (g_mouse.movedFarFrom(GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam)))
            closeSaver(window);
        return false;
    case WM_ACTIVATE:
        if (LOWORD(wParam) == WA_INACTIVE)
            closeSaver(window);
        return false;
    case WM_ACTIVATEAPP:
        if (!wParam)
            closeSaver(window);
        return false;
    case WM_SETCURSOR:
        SetCursor(nullptr);
        result = TRUE;
        return true;
    case WM_SYSCOMMAND:
        // No second saver over this one.
        if ((wParam & 0xFFF0) == SC_SCREENSAVE) {
            result = 0;
            return true;
        }
        return false;
    default:
        return false;
    }
}

} // namespace

extern "C" LRESULT WINAPI DefScreenSaverProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam)
{
    const scrnsave::SaverSession& session = scrnsave::saverSession();
    if (message == WM_CREATE)
        g_mouse.reset();
    if (!session.preview) {
        LRESULT result = 0;
        if (handleFullScreenMessage(window, message, wParam, lParam, result))
            return result;
    }
    if (message == WM_DESTROY) {
        PostQuitMessage(0);
        return 0;
    }
    return DefWindowProcA(window, message, wParam, lParam);
}
