/*
 * Keeps one frame's input: record sets the key marks, queues the event and updates the running
 * values, pop hands events out oldest first, and clear empties the per-frame part. The free
 * functions prepare an event before it is recorded, supplying its modifier bits, its position and
 * its wheel count. Popping leaves marks and last key alone, so a caller can poll keys and read the
 * queue in the same frame.
 */
#include "screensaver/engine/input/frame_state.h"

void InputFrameState::record(const EngineInputEvent& event)
{
    switch (event.type) {
    case InputKeyDown:
        // Auto-repeats are still queued but set no mark, so a held key counts as pressed only in
        // the frame where it went down.
        if ((event.flags & InputRepeat) == 0)
            setMark(event.key, 0x1);
        break;
    case InputButtonDown:
        setMark(event.key, 0x1);
        break;
    case InputKeyUp:
    case InputButtonUp:
        setMark(event.key, 0x2);
        break;
    default:
        break;
    }

    // With 1024 events waiting, the oldest makes room for the new one.
    if (queue_.size() >= kQueueLimit)
        queue_.pop_front();
    queue_.push_back(event);

    switch (event.type) {
    case InputKeyDown:
    case InputButtonDown:
        lastKey = event.key;
        lastCharacter = event.character;
        break;
    case InputMouseMove:
        mouseX = event.x;
        mouseY = event.y;
        break;
    case InputMouseWheel:
        wheel += event.wheel;
        break;
    default:
        break;
    }
}

bool InputFrameState::pop(EngineInputEvent& event)
{
    if (queue_.empty())
        return false;
    event = queue_.front();
    queue_.pop_front();
    return true;
}

void InputFrameState::clear()
{
    for (uint8_t& mark : marks_)
        mark = 0;
    queue_.clear();
    lastKey = 0;
    lastCharacter = 0;
    wheel = 0;
}

int32_t modifierFlags(const uint8_t keyState[256])
{
    // Virtual-key codes of the modifier keys and lock keys.
    constexpr int kShift = 0x10, kControl = 0x11, kMenu = 0x12;
    constexpr int kCapital = 0x14, kNumLock = 0x90, kScroll = 0x91;
    int32_t flags = 0;
    if (keyState[kShift] & 0x80)
        flags |= InputShiftHeld;
    if (keyState[kControl] & 0x80)
        flags |= InputCtrlHeld;
    if (keyState[kMenu] & 0x80)
        flags |= InputAltHeld;
    if (keyState[kCapital] & 0x1)
        flags |= InputCapsLockOn;
    if (keyState[kScroll] & 0x1)
        flags |= InputScrollLockOn;
    if (keyState[kNumLock] & 0x1)
        flags |= InputNumLockOn;
    return flags;
}

void resolveEventPosition(int32_t x, int32_t y, const InputFrameState& state,
                          int32_t screenWidth, int32_t screenHeight, EngineInputEvent& event)
{
    if (x == -1) {
        event.x = state.mouseX;
        event.y = state.mouseY;
        return;
    }
    if (x < 0)
        x = 0;
    if (y < 0)
        y = 0;
    // On a screen 800 wide, x = 805 becomes 799, the last column.
    if (x >= screenWidth)
        x = screenWidth - 1;
    if (y >= screenHeight)
        y = screenHeight - 1;
    event.x = static_cast<float>(x);
    event.y = static_cast<float>(y);
}

int32_t wheelNotches(int16_t delta)
{
    // Integer division drops the remainder: 300 gives 2, -300 gives -2 and 100 gives 0.
    return delta / 120;
}
