/*
 * Turns window messages into input events and answers the engine's input queries. postInputMessage
 * picks out key, scan code and position; postInputEvent adds the character, the modifier bits and
 * a clamped position, and input_.record stores the result for the Input_ getters. clearInput wipes
 * the per-frame part, so marks, wheel and unread events must be read before it runs. Input_IsDown
 * and updateMouseInside ask Windows instead of relying on the recorded events alone.
 */
#include "screensaver/engine/qtm_impl.h"

#include "screensaver/engine/input/key_names.h"

#include <windowsx.h>

void QTM_Impl::startInput()
{
    POINT cursor;
    // The position is stored only if both calls succeed and there is a window; otherwise the
    // earlier one stays. The clear below does not touch it.
    if (GetCursorPos(&cursor) && window_ != nullptr && ScreenToClient(window_, &cursor)) {
        input_.mouseX = static_cast<float>(cursor.x);
        input_.mouseY = static_cast<float>(cursor.y);
    }
    input_.clear();
}

void QTM_Impl::clearInput()
{
    input_.clear();
}

void QTM_Impl::postInputEvent(int32_t key, int32_t type, int32_t scanCode, int32_t flags, int32_t x, int32_t y)
{
    EngineInputEvent event = {};
    event.type = type;
    event.flags = flags;
    BYTE keyState[256];
    // Without a keyboard state all keys count as up, so no modifier bits are added to the event.
    if (!GetKeyboardState(keyState))
        ZeroMemory(keyState, sizeof keyState);

    switch (type) {
    case InputKeyDown:
    case InputKeyUp: {
        event.key = key;
        WORD translated = 0;
        // A positive result means a character was produced; 0 (none) and a negative value (dead
        // key) leave character at 0.
        if (ToAscii(static_cast<UINT>(key), static_cast<UINT>(scanCode), keyState, &translated, 0) > 0)
            event.character = translated & 0xFF;
        break;
    }
    case InputMouseWheel: {
        event.wheel = key;
        // Wheel messages report screen positions.
        POINT position{x, y};
        if (window_ != nullptr)
            ScreenToClient(window_, &position);
        x = position.x;
        y = position.y;
        break;
    }
    case InputButtonDown:
        event.key = key;
        // Capture keeps mouse messages coming to this window while the button is held, even with
        // the cursor outside it.
        if (window_ != nullptr)
            SetCapture(window_);
        input_.captured = true;
        break;
    case InputButtonUp:
        event.key = key;
        ReleaseCapture();
        // A hidden cursor is moved back to the stored position. The event takes that position too,
        // in place of the one in the message.
        if (hideMouse_)
            Input_SetMouse(input_.mouseX, input_.mouseY);
        x = static_cast<int32_t>(input_.mouseX);
        y = static_cast<int32_t>(input_.mouseY);
        input_.captured = false;
        break;
    default:
        event.key = key;
        break;
    }

    event.flags |= modifierFlags(keyState);
    // Keyboard events arrive with x = -1 and so get the stored mouse position.
    resolveEventPosition(x, y, input_, screenWidth_, screenHeight_, event);
    input_.record(event);
}

bool QTM_Impl::postInputMessage(UINT message, WPARAM wParam, LPARAM lParam)
{
    const int32_t key = static_cast<int32_t>(wParam);
    const int32_t scanCode = static_cast<int32_t>((lParam >> 16) & 0xFF);
    const int32_t x = GET_X_LPARAM(lParam);
    const int32_t y = GET_Y_LPARAM(lParam);
    switch (message) {
    case WM_KEYDOWN:
    case WM_SYSKEYDOWN:
        // Bit 30 is set when the key was already down, which makes this message an auto-repeat.
        postInputEvent(key, InputKeyDown, scanCode, (lParam & (1 << 30)) != 0 ? InputRepeat : 0, -1, -1);
        return true;
    case WM_KEYUP:
    case WM_SYSKEYUP:
        postInputEvent(key, InputKeyUp, scanCode, 0, -1, -1);
        return true;
    case WM_LBUTTONDOWN:
        postInputEvent(kLeftButton, InputButtonDown, 0, 0, x, y);
        return true;
    case WM_RBUTTONDOWN:
        postInputEvent(kRightButton, InputButtonDown, 0, 0, x, y);
        return true;
    case WM_MBUTTONDOWN:
        postInputEvent(kMiddleButton, InputButtonDown, 0, 0, x, y);
        return true;
    // Windows sends this in place of the second button-down of a double click, so it is posted as
    // a press that carries InputRepeat.
    case WM_LBUTTONDBLCLK:
        postInputEvent(kLeftButton, InputButtonDown, 0, InputRepeat, x, y);
        return true;
    case WM_RBUTTONDBLCLK:
        postInputEvent(kRightButton, InputButtonDown, 0, InputRepeat, x, y);
        return true;
    case WM_MBUTTONDBLCLK:
        postInputEvent(kMiddleButton, InputButtonDown, 0, InputRepeat, x, y);
        return true;
    case WM_LBUTTONUP:
        postInputEvent(kLeftButton, InputButtonUp, 0, 0, x, y);
        return true;
    case WM_RBUTTONUP:
        postInputEvent(kRightButton, InputButtonUp, 0, 0, x, y);
        return true;
    case WM_MBUTTONUP:
        postInputEvent(kMiddleButton, InputButtonUp, 0, 0, x, y);
        return true;
    case WM_MOUSEMOVE:
        postInputEvent(0, InputMouseMove, 0, 0, x, y);
        return true;
    case WM_MOUSEWHEEL:
        // The cast keeps the sign of the high word: 0xFF88 is -120 and gives -1 notch.
        postInputEvent(wheelNotches(static_cast<int16_t>(HIWORD(wParam))), InputMouseWheel, 0, 0, x, y);
        return true;
    default:
        return false;
    }
}

void QTM_Impl::updateMouseInside()
{
    // While the capture is held the mouse counts as inside, wherever the cursor is.
    if (input_.captured) {
        input_.mouseInside = true;
        return;
    }
    input_.mouseInside = false;
    POINT cursor;
    RECT client;
    if (window_ == nullptr || !GetCursorPos(&cursor) || !GetClientRect(window_, &client))
        return;
    POINT topLeft{client.left, client.top};
    POINT bottomRight{client.right, client.bottom};
    ClientToScreen(window_, &topLeft);
    ClientToScreen(window_, &bottomRight);
    const RECT onScreen{topLeft.x, topLeft.y, bottomRight.x, bottomRight.y};
    // The second test fails when another window covers this one at the cursor.
    input_.mouseInside = PtInRect(&onScreen, cursor) && WindowFromPoint(cursor) == window_;
}

void QTM_Impl::Input_GetMouse(float* x, float* y)
{
    if (x != nullptr)
        *x = input_.mouseX;
    if (y != nullptr)
        *y = input_.mouseY;
}

void QTM_Impl::Input_SetMouse(float x, float y)
{
    POINT position{static_cast<LONG>(x), static_cast<LONG>(y)};
    if (window_ == nullptr)
        return;
    ClientToScreen(window_, &position);
    SetCursorPos(position.x, position.y);
}

int32_t QTM_Impl::Input_GetWheel() { return input_.wheel; }
bool QTM_Impl::Input_IsMouseInside() { return input_.mouseInside; }
bool QTM_Impl::Input_WasPressed(int32_t key) { return input_.wasPressed(key); }
bool QTM_Impl::Input_WasReleased(int32_t key) { return input_.wasReleased(key); }

bool QTM_Impl::Input_IsDown(int32_t key)
{
    // The high bit means down. GetKeyState follows the messages taken from the queue so far, so it
    // does not depend on the frame's marks.
    return key >= 0 && key < 256 && (GetKeyState(key) & 0x8000) != 0;
}

const char* QTM_Impl::Input_KeyName(int32_t key) { return keyName(key); }
int32_t QTM_Impl::Input_LastKey() { return input_.lastKey; }
int32_t QTM_Impl::Input_LastChar() { return input_.lastCharacter; }

bool QTM_Impl::Input_PopEvent(EngineInputEvent* event)
{
    EngineInputEvent next;
    // Testing event before popping keeps the waiting event in the queue when the caller passes
    // null.
    if (event == nullptr || !input_.pop(next))
        return false;
    *event = next;
    return true;
}

void QTM_Impl::Input_SetCursor(HCURSOR cursor) { cursor_ = cursor; }
