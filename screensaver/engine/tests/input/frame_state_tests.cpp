/*
 * Hand-made events are recorded into an input state, and the tests check what it keeps: pressed
 * and released marks, the latest key, character, wheel and mouse position, and a queue of the
 * events themselves. A single record call feeds both the marks and the queue, while clear resets
 * everything checked here but the mouse position. The last two tests call free functions that
 * place an event in the window and turn raw wheel and keyboard data into notches and flags.
 */
#include "screensaver/engine/input/frame_state.h"

#include <gtest/gtest.h>

namespace {

EngineInputEvent event(int32_t type, int32_t key, int32_t flags = 0, float x = 0, float y = 0)
{
    EngineInputEvent e = {};
    e.type = type;
    e.key = key;
    e.flags = flags;
    e.x = x;
    e.y = y;
    return e;
}

} // namespace

TEST(InputFrameState, MarksFollowTheEventTypes)
{
    InputFrameState state;
    state.record(event(InputKeyDown, 'A', InputRepeat));  // a repeat alone marks nothing
    EXPECT_FALSE(state.wasPressed('A'));
    state.record(event(InputKeyDown, 'A'));
    state.record(event(InputKeyUp, 'B'));
    state.record(event(InputButtonDown, kRightButton, InputRepeat));  // double click marks
    state.record(event(InputButtonUp, kLeftButton));
    EXPECT_TRUE(state.wasPressed('A'));
    EXPECT_FALSE(state.wasReleased('A'));
    EXPECT_TRUE(state.wasReleased('B'));
    EXPECT_TRUE(state.wasPressed(kRightButton));
    EXPECT_TRUE(state.wasReleased(kLeftButton));
    // -1 and 256 lie just outside the codes 0 to 255 and must answer false.
    EXPECT_FALSE(state.wasPressed(-1));
    EXPECT_FALSE(state.wasPressed(256));
    // The last event was a release of the left button, so this shows that only presses set
    // lastKey.
    EXPECT_EQ(state.lastKey, kRightButton);
    // The repeated key marked nothing but is still queued, hence five events and not four.
    EXPECT_EQ(state.queuedEvents(), 5u);
}

TEST(InputFrameState, ClearKeepsThePositionOnly)
{
    InputFrameState state;
    state.record(event(InputMouseMove, 0, 0, 12, 34));
    EngineInputEvent wheel = event(InputMouseWheel, 0);
    // The helper has no wheel argument, so the count is set by hand.
    wheel.wheel = -2;
    state.record(wheel);
    EngineInputEvent key = event(InputKeyDown, 'Q');
    key.character = 'q';
    state.record(key);
    EXPECT_EQ(state.wheel, -2);
    EXPECT_EQ(state.lastCharacter, 'q');

    state.clear();
    EXPECT_FALSE(state.wasPressed('Q'));
    EXPECT_EQ(state.lastKey, 0);
    EXPECT_EQ(state.lastCharacter, 0);
    EXPECT_EQ(state.wheel, 0);
    EXPECT_EQ(state.queuedEvents(), 0u);
    EXPECT_EQ(state.mouseX, 12.0f);
    EXPECT_EQ(state.mouseY, 34.0f);
}

TEST(InputFrameState, QueueIsFirstInFirstOutAndBounded)
{
    InputFrameState state;
    EngineInputEvent out = event(99, 99);
    EXPECT_FALSE(state.pop(out));
    EXPECT_EQ(out.type, 99);  // untouched when empty

    const size_t posted = InputFrameState::kQueueLimit + 10;
    // Each event carries its number in x, which shows later which ones survived; the key wraps at
    // 256 to stay a valid code.
    for (size_t i = 0; i < posted; ++i)
        state.record(event(InputKeyUp, static_cast<int32_t>(i % 256), 0, static_cast<float>(i)));
    EXPECT_EQ(state.queuedEvents(), InputFrameState::kQueueLimit);
    ASSERT_TRUE(state.pop(out));
    EXPECT_EQ(out.x, 10.0f);  // the oldest ten were dropped
    size_t remaining = 1;
    while (state.pop(out))
        ++remaining;
    EXPECT_EQ(remaining, InputFrameState::kQueueLimit);
    // The pop that ended the loop failed and left out alone, so it still holds the newest event.
    EXPECT_EQ(out.x, static_cast<float>(posted - 1));
}

TEST(InputFrameState, EventPositions)
{
    InputFrameState state;
    // A stored position inside the window and unlike any clamped result, so the first case can
    // only pass by using it.
    state.mouseX = 7;
    state.mouseY = 9;
    struct Case {
        int32_t x, y;
        float expectX, expectY;
    } const cases[] = {
        {-1, -1, 7, 9},      // keyboard events take the stored position
        {-5, -20, 0, 0},     // captured moves outside the window are clamped
        {800, 600, 799, 599},
        {1000, 10, 799, 10},
        {400, 300, 400, 300},
    };
    for (const Case& c : cases) {
        EngineInputEvent e = {};
        resolveEventPosition(c.x, c.y, state, 800, 600, e);
        EXPECT_EQ(e.x, c.expectX) << c.x << "," << c.y;
        EXPECT_EQ(e.y, c.expectY) << c.x << "," << c.y;
    }
}

TEST(InputFrameState, WheelNotchesAndModifiers)
{
    EXPECT_EQ(wheelNotches(120), 1);
    EXPECT_EQ(wheelNotches(60), 0);
    EXPECT_EQ(wheelNotches(-60), 0);
    EXPECT_EQ(wheelNotches(-240), -2);
    // The most negative 16-bit delta: -32768 / 120 is -273.07, and the fraction is cut toward
    // zero, as 60 and -60 both give 0.
    EXPECT_EQ(wheelNotches(-32768), -273);

    uint8_t keys[256] = {};
    EXPECT_EQ(modifierFlags(keys), 0);
    keys[0x10] = 0x80;  // Shift down
    keys[0x12] = 0x81;  // Alt down (and toggled: ignored for Alt)
    keys[0x14] = 0x01;  // Caps Lock on
    keys[0x90] = 0x01;  // Num Lock on
    keys[0x11] = 0x01;  // Ctrl only toggled: not held
    EXPECT_EQ(modifierFlags(keys), InputShiftHeld | InputAltHeld | InputCapsLockOn | InputNumLockOn);
    keys[0x91] = 0x01;
    keys[0x11] = 0x80;
    // Scroll Lock on and Ctrl held add the two missing flags, so all six bits are set.
    EXPECT_EQ(modifierFlags(keys), 0x3F);
}
