/*
 * Feeds Windows input messages to the engine's window and checks what the engine makes of them:
 * queued events, pressed and released marks, the mouse position, the wheel and the cursor.
 * Messages are sent, not posted, so the window procedure has finished with each one before the
 * next line runs, and a test can drain the queue at once. Most of this happens without the frame
 * loop, so marks and events pile up until they are read; the last test alone starts the loop, for
 * one frame per case.
 */
#include "screensaver/engine/tests/engine_fixture.h"

#include <vector>

using namespace qtm_state;

namespace {

// Carries the answer out of the frame function, which has no parameter to return it through.
bool g_mouseInside = false;

// A frame that notes what the engine knows of the mouse, then ends the loop.
bool noteMouseInside()
{
    g_mouseInside = QTM_Impl::instance()->Input_IsMouseInside();
    return true;
}

// A top-level windowed engine window of the default 800 x 600 screen size;
// messages are sent to it as Windows would deliver them.
class EngineInput : public EngineTest {
protected:
    // The windowed state is set before the engine starts, and the window handle is fetched after,
    // once there is a window.
    void SetUp() override
    {
        EngineTest::SetUp();
        engine->System_SetBool(Windowed, true);
        initiateWithoutSound();
        window = engine->System_GetHwnd(EngineWindow);
    }

    void TearDown() override
    {
        engine->System_Finish();
        EngineTest::TearDown();
    }

    // Runs the window procedure directly and returns its result, so the effects can be checked on
    // the next line.
    LRESULT send(UINT message, WPARAM wParam, LPARAM lParam)
    {
        return SendMessageA(window, message, wParam, lParam);
    }

    // Packs a key message's lParam: the repeat count 1 in the low word, the scan code from bit 16,
    // and bit 30 set when the key was already down. Scan code 0x1E with repeat gives 0x401E0001.
    static LPARAM keyParam(int scanCode, bool repeat)
    {
        return static_cast<LPARAM>(1 | (scanCode << 16) | (repeat ? (1 << 30) : 0));
    }

    // Pops until the queue is empty, oldest event first. A second call would find nothing, so
    // tests keep the vector.
    std::vector<EngineInputEvent> drain()
    {
        std::vector<EngineInputEvent> events;
        EngineInputEvent event;
        while (engine->Input_PopEvent(&event))
            events.push_back(event);
        return events;
    }

    HWND window = nullptr;
};

} // namespace

TEST_F(EngineInput, KeyMessagesPostKeyEvents)
{
    send(WM_KEYDOWN, 'A', keyParam(0x1E, false));
    send(WM_KEYDOWN, 'A', keyParam(0x1E, true));  // auto-repeat
    send(WM_KEYUP, 'A', keyParam(0x1E, false));
    send(WM_SYSKEYUP, VK_MENU, keyParam(0x38, false));
    send(WM_SYSKEYDOWN, 'X', keyParam(0x2D, false));
    send(WM_KEYDOWN, VK_LWIN, keyParam(0x5B, false));  // the Windows keys are dropped
    send(WM_KEYDOWN, VK_RWIN, keyParam(0x5C, false));

    const std::vector<EngineInputEvent> events = drain();
    // Seven messages make five events, as the two Windows keys leave none. The assertion also
    // keeps the loop below inside the expected table.
    ASSERT_EQ(events.size(), 5u);
    struct Expected {
        int32_t type, key, repeat;
    } const expected[] = {
        {InputKeyDown, 'A', 0}, {InputKeyDown, 'A', InputRepeat}, {InputKeyUp, 'A', 0},
        {InputKeyUp, VK_MENU, 0}, {InputKeyDown, 'X', 0},
    };
    for (size_t i = 0; i < events.size(); ++i) {
        EXPECT_EQ(events[i].type, expected[i].type) << i;
        EXPECT_EQ(events[i].key, expected[i].key) << i;
        EXPECT_EQ(events[i].flags & InputRepeat, expected[i].repeat) << i;
        EXPECT_EQ(events[i].wheel, 0) << i;
    }
    // The key code is the capital letter, while the character is what the key types without Shift.
    EXPECT_EQ(events[0].character, 'a');
    // Both marks hold at once, because no frame has run to clear them.
    EXPECT_TRUE(engine->Input_WasPressed('A'));
    EXPECT_TRUE(engine->Input_WasReleased('A'));
    EXPECT_FALSE(engine->Input_WasPressed(VK_LWIN));
    // The Windows keys came later but were dropped, so they don't replace X as the last key.
    EXPECT_EQ(engine->Input_LastKey(), 'X');
    EXPECT_EQ(engine->Input_KeyName(engine->Input_LastKey()), std::string("X"));
}

TEST_F(EngineInput, KeyboardEventsCarryTheLastMousePosition)
{
    send(WM_MOUSEMOVE, 0, MAKELPARAM(120, 45));
    send(WM_KEYDOWN, VK_SPACE, keyParam(0x39, false));
    const std::vector<EngineInputEvent> events = drain();
    ASSERT_EQ(events.size(), 2u);
    EXPECT_EQ(events[0].type, InputMouseMove);
    // The key message itself has no position; 120,45 comes from the move before it.
    EXPECT_EQ(events[1].x, 120.0f);
    EXPECT_EQ(events[1].y, 45.0f);
    float x = 0, y = 0;
    engine->Input_GetMouse(&x, &y);
    EXPECT_EQ(x, 120.0f);
    EXPECT_EQ(y, 45.0f);
}

TEST_F(EngineInput, ButtonsCaptureTheMouseAndClampItsPosition)
{
    engine->System_SetBool(HideMouse, false);
    send(WM_MOUSEMOVE, 0, MAKELPARAM(10, 20));
    send(WM_RBUTTONDOWN, MK_RBUTTON, MAKELPARAM(10, 20));
    EXPECT_EQ(GetCapture(), window);
    // Captured moves outside the window arrive with out-of-range positions.
    send(WM_MOUSEMOVE, MK_RBUTTON, MAKELPARAM(-30, -5));
    // On an 800 x 600 screen this is clamped to 799,599, and the move before it to 0,0.
    // Coordinates travel as signed 16-bit words: read as unsigned, -30 would be 65506 and end up
    // at the right edge instead.
    send(WM_MOUSEMOVE, MK_RBUTTON, MAKELPARAM(5000, 3000));
    send(WM_RBUTTONUP, 0, MAKELPARAM(5000, 3000));
    EXPECT_EQ(GetCapture(), nullptr);
    send(WM_LBUTTONDBLCLK, MK_LBUTTON, MAKELPARAM(7, 8));
    send(WM_MBUTTONDOWN, MK_MBUTTON, MAKELPARAM(1, 2));
    send(WM_MBUTTONUP, 0, MAKELPARAM(1, 2));

    const std::vector<EngineInputEvent> events = drain();
    ASSERT_EQ(events.size(), 8u);
    // Button presses report the position in their own message, but releases report the stored one,
    // which moves set. The presses at 7,8 and 1,2 leave it alone, so the last release still says
    // 799,599. A double click arrives as a press with the repeat flag.
    struct Expected {
        int32_t type, key, repeat;
        float x, y;
    } const expected[] = {
        {InputMouseMove, 0, 0, 10, 20},
        {InputButtonDown, kRightButton, 0, 10, 20},
        {InputMouseMove, 0, 0, 0, 0},
        {InputMouseMove, 0, 0, 799, 599},
        {InputButtonUp, kRightButton, 0, 799, 599},  // at the stored position
        {InputButtonDown, kLeftButton, InputRepeat, 7, 8},
        {InputButtonDown, kMiddleButton, 0, 1, 2},
        {InputButtonUp, kMiddleButton, 0, 799, 599},
    };
    for (size_t i = 0; i < events.size(); ++i) {
        EXPECT_EQ(events[i].type, expected[i].type) << i;
        EXPECT_EQ(events[i].key, expected[i].key) << i;
        EXPECT_EQ(events[i].flags & InputRepeat, expected[i].repeat) << i;
        EXPECT_EQ(events[i].x, expected[i].x) << i;
        EXPECT_EQ(events[i].y, expected[i].y) << i;
        EXPECT_EQ(events[i].character, 0) << i;
    }
    EXPECT_TRUE(engine->Input_WasPressed(kLeftButton));  // a double click marks
    EXPECT_TRUE(engine->Input_WasReleased(kRightButton));
    // Buttons share the key numbering, so the last one pressed counts as the last key.
    EXPECT_EQ(engine->Input_LastKey(), kMiddleButton);
}

TEST_F(EngineInput, WheelCountsWholeNotches)
{
    POINT origin{0, 0};
    ClientToScreen(window, &origin);
    // The engine has to turn this back into client coordinates, so the event is expected at 30,40
    // wherever the window stands.
    const LPARAM at = MAKELPARAM(origin.x + 30, origin.y + 40);  // wheel positions are on the screen
    send(WM_MOUSEWHEEL, MAKEWPARAM(0, 120), at);
    send(WM_MOUSEWHEEL, MAKEWPARAM(0, 60), at);
    send(WM_MOUSEWHEEL, MAKEWPARAM(0, static_cast<WORD>(-240)), at);

    const std::vector<EngineInputEvent> events = drain();
    ASSERT_EQ(events.size(), 3u);
    EXPECT_EQ(events[0].wheel, 1);
    EXPECT_EQ(events[1].wheel, 0);
    EXPECT_EQ(events[2].wheel, -2);
    EXPECT_EQ(events[0].type, InputMouseWheel);
    EXPECT_EQ(events[0].key, 0);
    EXPECT_EQ(events[0].x, 30.0f);
    EXPECT_EQ(events[0].y, 40.0f);
    // One notch is 120. The half notch counts as 0 and is not carried over: 1 + 0 - 2 gives -1.
    EXPECT_EQ(engine->Input_GetWheel(), -1);
}

TEST_F(EngineInput, PopOnAnEmptyQueueLeavesTheRecord)
{
    EngineInputEvent event;
    // A marker value: a failed pop must not write to the record.
    event.type = 77;
    EXPECT_FALSE(engine->Input_PopEvent(&event));
    EXPECT_EQ(event.type, 77);
    EXPECT_FALSE(engine->Input_PopEvent(nullptr));
}

TEST_F(EngineInput, QueueStaysBoundedWhenNothingDrainsIt)
{
    // As in the screen saver: messages arrive and no frame loop clears.
    for (size_t i = 0; i < InputFrameState::kQueueLimit + 100; ++i)
        send(WM_MOUSEMOVE, 0, MAKELPARAM(i % 800, 1));
    // The 100 messages beyond the limit leave no events behind. Which ones were dropped is not
    // checked here.
    EXPECT_EQ(drain().size(), InputFrameState::kQueueLimit);
}

TEST_F(EngineInput, CursorFollowsTheHideMouseState)
{
    HCURSOR cross = LoadCursor(nullptr, IDC_CROSS);
    engine->Input_SetCursor(cross);
    // Inactive: the engine's cursor even over the client area.
    send(WM_SETCURSOR, reinterpret_cast<WPARAM>(window), MAKELPARAM(HTCLIENT, WM_MOUSEMOVE));
    EXPECT_EQ(GetCursor(), cross);
}

TEST_F(EngineInput, SetMouseMovesTheSystemCursor)
{
    // Fractions are cut off, not rounded: 25.7 becomes 25. The position is relative to the client
    // area, so the cursor is converted back before comparing.
    engine->Input_SetMouse(25.7f, 35.2f);
    POINT cursor;
    ASSERT_TRUE(GetCursorPos(&cursor));
    ScreenToClient(window, &cursor);
    EXPECT_EQ(cursor.x, 25);
    EXPECT_EQ(cursor.y, 35);
}

// Each pass of the frame loop finds out whether the cursor is over the client
// area before the frame runs; a captured mouse counts as inside wherever it
// is, since its messages still come to the window.
TEST_F(EngineInput, TheFrameKnowsWhetherTheMouseIsInside)
{
    engine->System_SetFunc(FrameFunction, noteMouseInside);
    engine->System_SetBool(HideMouse, false);  // else a release puts the cursor back over the window
    RECT client;
    ASSERT_TRUE(GetClientRect(window, &client));
    POINT centre{client.right / 2, client.bottom / 2};
    ClientToScreen(window, &centre);
    RECT frame;
    ASSERT_TRUE(GetWindowRect(window, &frame));
    // Windows keeps the cursor on the screen, so with the window at the left edge there would be
    // no place beside it to test.
    ASSERT_GT(frame.left, 0) << "the windowed engine is centred on a larger screen";
    const POINT beside{frame.left - 1, centre.y};
    // The order matters: the third case captures the mouse and the fourth releases it at the same
    // cursor position.
    struct Case {
        const char* what;
        POINT cursor;
        bool capture;
        bool inside;
    } const cases[] = {
        {"over the client area", centre, false, true},
        {"beside the window", beside, false, false},
        {"beside the window, captured", beside, true, true},
        {"beside the window, released", beside, false, false},
    };
    for (const Case& c : cases) {
        ASSERT_TRUE(SetCursorPos(c.cursor.x, c.cursor.y)) << c.what;
        if (c.capture)
            send(WM_RBUTTONDOWN, MK_RBUTTON, MAKELPARAM(10, 20));
        else if (GetCapture() == window)
            send(WM_RBUTTONUP, 0, MAKELPARAM(10, 20));
        // Starts as the opposite of the expected answer, so a frame that never ran would fail the
        // check.
        g_mouseInside = !c.inside;
        // Returns after one pass, because noteMouseInside ends the loop; the next case starts it
        // again.
        ASSERT_TRUE(engine->System_Start()) << c.what;
        EXPECT_EQ(g_mouseInside, c.inside) << c.what;
    }
}
