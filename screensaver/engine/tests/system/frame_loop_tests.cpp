#include "screensaver/engine/system/power_status_value.h"
#include "screensaver/engine/tests/engine_fixture.h"

#include <vector>

#include <mmsystem.h>

using namespace qtm_state;

namespace {

// Callbacks take no context, so they record into these.
int g_frames = 0;
int g_renders = 0;
// The frame number at which countFrame() ends the loop. It is compared with g_frames, so a test
// that starts the loop again has to reset that counter first.
int g_framesToRun = 0;
uint32_t g_clockAtStart = 0;
std::vector<std::pair<uint32_t, int32_t>> g_fpsSeen;  // (ms since the clock restarted, fps)
std::vector<std::string> g_calls;
bool g_allowToggle = true;
bool g_allowExit = true;

// Returning true ends the loop. Each call also notes the engine's frames per second with the time
// since the start; the unsigned subtraction stays right when the millisecond clock wraps.
bool countFrame()
{
    ++g_frames;
    g_fpsSeen.emplace_back(timeGetTime() - g_clockAtStart, QTM_Impl::instance()->Timer_Fps());
    return g_frames >= g_framesToRun;
}

bool countRender()
{
    ++g_renders;
    return false;
}

// Its answer decides whether the toggle goes ahead: false stops it before afterToggle() is
// reached.
bool beforeToggle()
{
    g_calls.push_back("before");
    return g_allowToggle;
}

bool afterToggle()
{
    g_calls.push_back("after");
    return true;
}

bool exitRequest()
{
    g_calls.push_back("exit");
    return g_allowExit;
}

class FrameLoop : public EngineTest {
protected:
    void SetUp() override
    {
        EngineTest::SetUp();
        // The globals outlive a test, so leftovers from the previous one would spoil the counts.
        g_frames = g_renders = 0;
        // High enough that the count does not end the loop by accident; a test that wants it to
        // end lowers the number or uses another way out.
        g_framesToRun = 1000000;
        g_fpsSeen.clear();
        g_calls.clear();
        g_allowToggle = g_allowExit = true;
        engine->System_SetFunc(FrameFunction, countFrame);
        engine->System_SetFunc(RenderFunction, countRender);
    }

    // A windowed engine in a window a host made, its clock at 0.
    void startWindowed()
    {
        engine->System_SetBool(Windowed, true);
        makeWindowAsAHost();
        g_clockAtStart = timeGetTime();
        host().restartFrameClock();
    }

    HWND makeParent()
    {
        parent = makeHostWindow("FrameLoopParent", 400, 300);
        return parent;
    }

    void TearDown() override
    {
        // The engine goes first, because its window may be a child of the parent destroyed next.
        // In tests without a host window that parent is null.
        engine->System_Finish();
        destroyHostWindow(parent, "FrameLoopParent");
        EngineTest::TearDown();
    }

    HWND parent = nullptr;
};

} // namespace

TEST_F(FrameLoop, StartNeedsAWindowAndAFrameFunction)
{
    engine->System_SetString(LogFile, windowsPath("engine.log").c_str());
    // The fixture has already set a frame function, so this failure can only come from the missing
    // window. Below it is the other way round: the window exists and the function is taken away.
    EXPECT_FALSE(engine->System_Start());
    EXPECT_STREQ(engine->System_GetErrorText(), "System_Start: System_Initiate wasn't called");
    startWindowed();
    engine->System_SetFunc(FrameFunction, nullptr);
    EXPECT_FALSE(engine->System_Start());
    EXPECT_STREQ(engine->System_GetErrorText(), "System_Start: No frame function defined");
    EXPECT_NE(folder.read("engine.log").find("No frame function defined"), std::string::npos);
    EXPECT_EQ(g_frames, 0);
}

TEST_F(FrameLoop, InitiateFailsCleanlyWhenGraphicsCannotStart)
{
    engine->System_SetString(LogFile, windowsPath("engine.log").c_str());
    engine->System_SetString(WindowTitle, "Engine Test");
    // Full screen at a size no display mode has.
    engine->System_SetBool(Windowed, false);
    engine->System_SetInt(ScreenWidth, 123);
    engine->System_SetInt(ScreenHeight, 77);
    EXPECT_FALSE(engine->System_Initiate());
    EXPECT_EQ(engine->System_GetHwnd(EngineWindow), nullptr);
    EXPECT_STREQ(engine->System_GetErrorText(), "Can't find appropriate full screen video mode");
    const std::string log = folder.read("engine.log");
    // A failed start still has to log both its opening lines and its shutdown, with the reason
    // between them.
    for (const char* line : {"QTM Started..", "QTM version: 1.80", "Application: Engine Test", "OS: Windows ",
                             "Memory: ", engine->System_GetErrorText(), "Finishing..", "The End."})
        EXPECT_NE(log.find(line), std::string::npos) << line;
    EXPECT_EQ(log.find("Init done."), std::string::npos);
    // The class went with the window: a host can register it again.
    EXPECT_TRUE(host().registerWindowClass(DefWindowProcA));
    // Undoes the registration made by the check, which would otherwise block the next engine
    // window.
    UnregisterClassA(EngineHostStartup::kWindowClassName, GetModuleHandleA(nullptr));
}

TEST_F(FrameLoop, FrameFunctionEndsTheLoopBeforeRendering)
{
    startWindowed();
    g_framesToRun = 1;
    EXPECT_TRUE(engine->System_Start());
    EXPECT_EQ(g_frames, 1);
    EXPECT_EQ(g_renders, 0);

    g_frames = 0;
    g_framesToRun = 3;
    EXPECT_TRUE(engine->System_Start());
    EXPECT_EQ(g_frames, 3);
    // The frame that returns true is not rendered, so three frames give two renders.
    EXPECT_EQ(g_renders, 2);
    EXPECT_FALSE(host().isActive());  // only active while the loop runs
}

TEST_F(FrameLoop, QuitMessageEndsTheLoop)
{
    startWindowed();
    // The message is queued before the loop starts and has to be handled before the first frame,
    // hence no frame at all.
    PostQuitMessage(0);
    EXPECT_TRUE(engine->System_Start());
    EXPECT_EQ(g_frames, 0);
}

TEST_F(FrameLoop, FramesPerSecondIsZeroDuringTheFirstSecond)
{
    startWindowed();
    engine->System_SetInt(FrameRate, 100);
    g_framesToRun = 130;  // about 1.3 s at 10 ms a frame
    ASSERT_TRUE(engine->System_Start());
    ASSERT_EQ(g_frames, 130);
    // Measured on the millisecond clock: engine time can lag behind it when
    // a stalled frame's delta is replaced.
    bool counted = false;
    // Up to 1000 ms the reading must be 0. Later it may stay 0 until the engine finishes its
    // count, so one positive reading is enough; at 10 ms a frame it should be about 100, with one
    // frame of tolerance.
    for (const auto& [elapsed, fps] : g_fpsSeen) {
        if (elapsed <= 1000) {
            EXPECT_EQ(fps, 0) << elapsed;
        }
        if (fps > 0) {
            counted = true;
            EXPECT_LE(fps, 101);
        }
    }
    EXPECT_TRUE(counted);
}

TEST_F(FrameLoop, ChildWindowRunsOneFramePerCallAndClearsInput)
{
    ASSERT_NE(makeParent(), nullptr);
    engine->System_SetHwnd(ParentWindow, parent);
    initiateWithoutSound();
    EXPECT_TRUE(engine->System_GetBool(Windowed));

    HWND window = engine->System_GetHwnd(EngineWindow);
    EXPECT_EQ(GetParent(window), parent);
    // A posted message stays queued: a child engine pumps nothing.
    PostMessageA(window, WM_KEYDOWN, 'K', 1);
    SendMessageA(window, WM_KEYDOWN, 'J', 1);
    for (int call = 1; call <= 3; ++call) {
        EXPECT_TRUE(engine->System_Start());
        EXPECT_EQ(g_frames, call);
        EXPECT_EQ(g_renders, call);
    }
    EXPECT_FALSE(engine->Input_WasPressed('J'));  // cleared at the end of the call
    EngineInputEvent event;
    EXPECT_FALSE(engine->Input_PopEvent(&event));
    MSG message;
    EXPECT_TRUE(PeekMessageA(&message, window, WM_KEYDOWN, WM_KEYDOWN, PM_NOREMOVE));

    engine->System_SetBool(Windowed, false);
    EXPECT_TRUE(engine->System_GetBool(Windowed));
}

TEST_F(FrameLoop, AltEnterTogglesThroughTheCallbacks)
{
    ASSERT_NE(makeParent(), nullptr);
    engine->System_SetHwnd(ParentWindow, parent);
    initiateWithoutSound();
    engine->System_SetFunc(BeforeToggleFunction, beforeToggle);
    engine->System_SetFunc(AfterToggleFunction, afterToggle);
    HWND window = engine->System_GetHwnd(EngineWindow);
    const LPARAM altEnter = 1 | (0x1C << 16) | (1 << 29);

    EXPECT_EQ(SendMessageA(window, WM_SYSKEYDOWN, VK_RETURN, altEnter), 1);
    EXPECT_EQ(g_calls, (std::vector<std::string>{"before", "after"}));
    EXPECT_TRUE(engine->System_GetBool(Windowed));  // a child window stays windowed

    g_calls.clear();
    g_allowToggle = false;
    EXPECT_EQ(SendMessageA(window, WM_SYSKEYDOWN, VK_RETURN, altEnter), 0);
    EXPECT_EQ(g_calls, (std::vector<std::string>{"before"}));
    EngineInputEvent event;
    EXPECT_FALSE(engine->Input_PopEvent(&event));  // the toggle posts no key event
}

TEST_F(FrameLoop, AltF4ClosesOnlyWhenTheExitFunctionAgrees)
{
    // The engine's own window procedure handles Alt+F4.
    engine->System_SetBool(Windowed, true);
    initiateWithoutSound();
    engine->System_SetFunc(ExitRequestFunction, exitRequest);
    HWND window = engine->System_GetHwnd(EngineWindow);
    g_allowExit = false;
    EXPECT_EQ(SendMessageA(window, WM_SYSKEYDOWN, VK_F4, 1 | (0x3E << 16) | (1 << 29)), 0);
    EXPECT_EQ(SendMessageA(window, WM_SYSCOMMAND, SC_CLOSE, 0), 0);
    EXPECT_TRUE(IsWindow(window));
    EXPECT_EQ(g_calls, (std::vector<std::string>{"exit", "exit"}));

    g_allowExit = true;
    SendMessageA(window, WM_SYSCOMMAND, SC_CLOSE, 0);
    EXPECT_FALSE(IsWindow(window));
    // Its destruction posted the quit message that ends the frame loop.
    MSG message;
    EXPECT_TRUE(PeekMessageA(&message, nullptr, WM_QUIT, WM_QUIT, PM_REMOVE));
}

namespace {

// Starts as a non-null value, so the null expected later can only come from the callback having
// run.
HCURSOR g_cursorInFrame = reinterpret_cast<HCURSOR>(1);

bool checkCursorInFrame()
{
    HWND window = QTM_Impl::instance()->System_GetHwnd(qtm_state::EngineWindow);
    // Windows sends this message when the mouse moves over a window; sending it by hand makes the
    // test independent of the real mouse. It is handled before SendMessageA returns, so
    // GetCursor() already sees the result.
    SendMessageA(window, WM_SETCURSOR, reinterpret_cast<WPARAM>(window), MAKELPARAM(HTCLIENT, WM_MOUSEMOVE));
    g_cursorInFrame = GetCursor();
    return true;
}

} // namespace

TEST_F(FrameLoop, CursorIsHiddenOverTheClientWhileRunning)
{
    startWindowed();
    // With a visible cursor set, a null result means that the engine hid it, not that there was
    // none to show.
    engine->Input_SetCursor(LoadCursor(nullptr, IDC_CROSS));
    engine->System_SetFunc(FrameFunction, checkCursorInFrame);
    ASSERT_TRUE(engine->System_Start());
    EXPECT_EQ(g_cursorInFrame, nullptr);
}

TEST_F(FrameLoop, WindowReturnsToFullScreenASecondAfterActivation)
{
    startWindowed();
    engine->System_SetFunc(BeforeToggleFunction, beforeToggle);
    engine->System_SetFunc(AfterToggleFunction, afterToggle);
    engine->System_SetInt(FrameRate, 50);
    HWND window = engine->System_GetHwnd(EngineWindow);

    // Activation without a pending return arms nothing.
    SendMessageA(window, WM_ACTIVATE, WA_ACTIVE, 0);
    g_framesToRun = 10;
    ASSERT_TRUE(engine->System_Start());
    EXPECT_TRUE(g_calls.empty());

    // After a Win+Tab switch: activation arms the return one second later.
    host().setFullScreenReturnPending(true);
    SendMessageA(window, WM_ACTIVATE, WA_ACTIVE, 0);
    const float armedAt = engine->Timer_Time();
    g_frames = 0;
    // At 50 frames per second a frame takes 20 ms, so 70 frames last 1.4 s and pass the one-second
    // mark.
    g_framesToRun = 70;  // about 1.4 s
    ASSERT_TRUE(engine->System_Start());
    EXPECT_EQ(g_calls, (std::vector<std::string>{"before", "after"}));
    EXPECT_FALSE(engine->System_GetBool(Windowed));
    EXPECT_GT(engine->Timer_Time(), armedAt + 1.0f);

    // Deactivation cancels an armed return.
    engine->System_SetBool(Windowed, true);
    host().setFullScreenReturnPending(true);
    SendMessageA(window, WM_ACTIVATE, WA_ACTIVE, 0);
    SendMessageA(window, WM_ACTIVATE, WA_INACTIVE, 0);
    g_calls.clear();
    g_frames = 0;
    g_framesToRun = 70;
    ASSERT_TRUE(engine->System_Start());
    EXPECT_TRUE(g_calls.empty());
    EXPECT_TRUE(IsIconic(window));
}

TEST_F(FrameLoop, PowerProbeReportsTheSystemsReading)
{
    startWindowed();
    EXPECT_EQ(engine->System_GetInt(PowerStatus), PowerUnknown);  // before the probe starts
    host().startPowerProbe();
    SYSTEM_POWER_STATUS status = {};
    const bool readable = GetSystemPowerStatus(&status) != 0;
    // The expected value comes from a separate reading put through the same conversion, so the
    // test checks that the probe passes the system's state on, not how the value is worked out.
    const int32_t expected =
        powerStatusValue(PowerReading{readable, status.ACLineStatus, status.BatteryFlag, status.BatteryLifePercent});
    // The check only means something when the system gives a reading.
    ASSERT_NE(expected, PowerUnknown) << "no power reading on this system";
    EXPECT_EQ(engine->System_GetInt(PowerStatus), expected);
}
