/*
 * Exercises the DLL through its exports, on real windows owned by the test thread. A typical test
 * creates a window that makes itself active, has the fixture subclass it, sends messages, and
 * compares what the window recorded with what the interceptor keeps back or adds. The DLL's state
 * is process-wide, so the fixture clears the callback and the cursor before a test and releases
 * the subclassing after it. The crash test starts this same executable again, and main sends that
 * child down its own branch before GoogleTest begins.
 */
#include "framehook/tests/framehook_api.h"
#include "framehook/tests/test_window.h"
#include "testing/win/module_exports.h"

#include <gtest/gtest.h>

#include <string>
#include <thread>

namespace {

// These are the two sides of the interceptor's caption test: WS_OVERLAPPEDWINDOW contains the
// WS_CAPTION bits, WS_POPUP does not.
constexpr DWORD kCaptionless = WS_POPUP | WS_VISIBLE;
constexpr DWORD kCaptioned = WS_OVERLAPPEDWINDOW | WS_VISIBLE;
constexpr char kCrashChildFlag[] = "--crash-child";

FramehookApi& api()
{
    // Loaded on first use and kept for the whole run. The result of load is dropped here; SetUp
    // notices a DLL that did not load by its null module.
    static FramehookApi loaded = [] {
        FramehookApi a;
        a.load();
        return a;
    }();
    return loaded;
}

int g_fullScreenCalls = 0;
void fullScreenCallback() { ++g_fullScreenCalls; }

WNDPROC currentProcedure(HWND window)
{
    return reinterpret_cast<WNDPROC>(GetWindowLongPtrA(window, GWLP_WNDPROC));
}

class Interceptor : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(api().module) << "framehook.dll did not load";
        g_fullScreenCalls = 0;
        api().setFullScreenCallback(nullptr);
        api().setCursor(nullptr);
    }
    // A test's local windows are destroyed before this runs, so release may be handed a dead
    // window, or null after the test's own release. SetWindowLongPtrA then just fails, and the
    // stored state is cleared either way.
    void TearDown() override { api().release(); }

    // Makes `window` active and subclasses it.
    void install(TestWindow& window)
    {
        // init takes whichever window is active, so make sure it is this one before subclassing.
        ASSERT_EQ(GetActiveWindow(), window.handle());
        ASSERT_TRUE(api().init());
        window.received.clear();
    }
};

TEST(FramehookExports, ExactlyTheSevenExportsUnderTheirHostNames)
{
    // Binds the shared pointers once more, because api() does not keep the result of its first
    // load.
    ASSERT_TRUE(api().load()) << "an export is missing";
    EXPECT_EQ(moduleExportNames(api().module), FramehookApi::expectedExportNames());
}

TEST_F(Interceptor, InitFailsWithoutAnActiveWindow)
{
    // A fresh thread owns no windows, so it has no active window either.
    bool result = true;
    // The result starts as true, so only the answer from init can make the check pass. The join
    // ensures it is written before it is read.
    std::thread([&] { result = api().init(); }).join();
    EXPECT_FALSE(result);
}

TEST_F(Interceptor, AltEnterGoesToTheCallbackAndNeverToThePreviousProcedure)
{
    // Without a callback the key is still kept from the window: that case expects 0 calls, yet the
    // same empty record.
    struct Case { const char* name; bool withCallback; int expectedCalls; };
    for (const Case& c : {Case{"with callback", true, 2}, Case{"without callback", false, 0}}) {
        SCOPED_TRACE(c.name);
        TestWindow window(kCaptionless);
        install(window);
        g_fullScreenCalls = 0;
        api().setFullScreenCallback(c.withCallback ? reinterpret_cast<void*>(&fullScreenCallback) : nullptr);

        // Two key-down messages, as auto-repeat sends them: one call each.
        SendMessageA(window.handle(), WM_SYSKEYDOWN, VK_RETURN, 0x20000001);
        // 0x60000001 is 0x20000001 plus bit 30, which marks a key that was already down.
        SendMessageA(window.handle(), WM_SYSKEYDOWN, VK_RETURN, 0x60000001);

        EXPECT_EQ(g_fullScreenCalls, c.expectedCalls);
        EXPECT_TRUE(window.messagesOf(WM_SYSKEYDOWN).empty());
        // Released while the window still exists, so the next case starts with nothing installed.
        api().release();
    }
}

TEST_F(Interceptor, OtherAltKeysReachThePreviousProcedureUnchanged)
{
    TestWindow window(kCaptionless);
    install(window);
    api().setFullScreenCallback(reinterpret_cast<void*>(&fullScreenCallback));

    // In 0x203E0001, bit 29 is the Alt flag, 0x3E the scan code and the low word a repeat count of
    // 1.
    SendMessageA(window.handle(), WM_SYSKEYDOWN, VK_F4, 0x203E0001);
    SendMessageA(window.handle(), WM_SYSKEYDOWN, 'X', 0x202D0001);
    // The full wParam is compared: 13 in the high bits is not Alt+Enter.
    SendMessageA(window.handle(), WM_SYSKEYDOWN, static_cast<WPARAM>(0x1000D), 0x20000001);

    auto seen = window.messagesOf(WM_SYSKEYDOWN);
    // Asserted rather than expected, because the lines below index three entries.
    ASSERT_EQ(seen.size(), 3u);
    EXPECT_EQ(seen[0].wParam, static_cast<WPARAM>(VK_F4));
    EXPECT_EQ(seen[0].lParam, 0x203E0001);
    EXPECT_EQ(seen[1].wParam, static_cast<WPARAM>('X'));
    EXPECT_EQ(seen[2].wParam, static_cast<WPARAM>(0x1000D));
    EXPECT_EQ(g_fullScreenCalls, 0);
}

TEST_F(Interceptor, CursorMessageShowsTheChosenCursorAndStopsThere)
{
    TestWindow window(kCaptioned);
    install(window);
    HCURSOR arrow = LoadCursorA(nullptr, IDC_ARROW);
    HCURSOR gameCursor = LoadCursorA(nullptr, IDC_CROSS);
    EXPECT_EQ(api().getDefaultCursor(), arrow);

    struct Case { const char* name; HCURSOR chosen; HCURSOR shown; LPARAM hitTest; };
    for (const Case& c : {Case{"game cursor", gameCursor, gameCursor, HTCLIENT},
                          Case{"game cursor over the frame", gameCursor, gameCursor, HTCAPTION},
                          Case{"back to the arrow", nullptr, arrow, HTCLIENT}}) {
        SCOPED_TRACE(c.name);
        api().setCursor(c.chosen);
        // Removes the cursor first, so one left over from the previous case cannot pass for one
        // set by this message.
        SetCursor(nullptr);
        LRESULT result = SendMessageA(window.handle(), WM_SETCURSOR,
                                      reinterpret_cast<WPARAM>(window.handle()), MAKELPARAM(c.hitTest, WM_MOUSEMOVE));
        EXPECT_EQ(result, 0);
        EXPECT_EQ(GetCursor(), c.shown);
    }
    EXPECT_TRUE(window.messagesOf(WM_SETCURSOR).empty());
}

// Position of the first message of either kind: which one the previous procedure saw first.
UINT firstOf(const TestWindow& window, UINT a, UINT b)
{
    for (const auto& m : window.received)
        if (m.message == a || m.message == b)
            return m.message;
    return 0;
}

TEST_F(Interceptor, DeactivationOfACaptionlessWindowLosesTheFocusFirst)
{
    struct Case { const char* name; DWORD style; WPARAM wParam; bool killFocusFirst; };
    // MAKEWPARAM(WA_INACTIVE, 1) is 0x10000: the whole value is not zero but its low word is, so
    // this case holds only if the interceptor looks at the low word alone.
    const Case cases[] = {
        {"captionless, inactive", kCaptionless, WA_INACTIVE, true},
        {"captionless, inactive and minimized", kCaptionless, MAKEWPARAM(WA_INACTIVE, 1), true},
        {"captionless, activated", kCaptionless, WA_ACTIVE, false},
        {"captioned, inactive", kCaptioned, WA_INACTIVE, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TestWindow window(c.style);
        install(window);
        SendMessageA(window.handle(), WM_ACTIVATE, c.wParam, 0);

        ASSERT_EQ(window.messagesOf(WM_ACTIVATE).size(), 1u) << "WM_ACTIVATE is always passed on";
        EXPECT_EQ(window.messagesOf(WM_ACTIVATE)[0].wParam, c.wParam);
        EXPECT_EQ(window.messagesOf(WM_KILLFOCUS).size(), c.killFocusFirst ? 1u : 0u);
        if (c.killFocusFirst) {
            // The interceptor sends WM_KILLFOCUS while it handles WM_ACTIVATE and before passing
            // that on, so the nested message is recorded first.
            EXPECT_EQ(window.received.front().message, static_cast<UINT>(WM_KILLFOCUS));
            EXPECT_EQ(window.received.front().wParam, 0u);
        }
        api().release();
    }
}

TEST_F(Interceptor, RealDeactivationByAnotherWindow)
{
    // On a real switch Windows sends WM_ACTIVATE ahead of its own WM_KILLFOCUS. Seeing the focus
    // loss first therefore shows that the interceptor sent it.
    struct Case { const char* name; DWORD style; UINT expectedFirst; };
    for (const Case& c : {Case{"captionless", kCaptionless, WM_KILLFOCUS},
                          Case{"captioned", kCaptioned, WM_ACTIVATE}}) {
        SCOPED_TRACE(c.name);
        TestWindow window(c.style);
        install(window);
        TestWindow other(kCaptioned);  // becomes active, deactivating `window`
        TestWindow::pumpMessages();
        EXPECT_EQ(GetActiveWindow(), other.handle());
        EXPECT_EQ(firstOf(window, WM_KILLFOCUS, WM_ACTIVATE), c.expectedFirst);
        api().release();
    }
}

TEST_F(Interceptor, ReleaseRestoresThePreviousProcedure)
{
    TestWindow window(kCaptionless);
    WNDPROC original = currentProcedure(window.handle());
    install(window);
    EXPECT_NE(currentProcedure(window.handle()), original);

    api().release();
    EXPECT_EQ(currentProcedure(window.handle()), original);
    // Set after the release, so a count of 0 means the callback was not reached, not that there
    // was none.
    api().setFullScreenCallback(reinterpret_cast<void*>(&fullScreenCallback));
    SendMessageA(window.handle(), WM_SYSKEYDOWN, VK_RETURN, 0x20000001);
    EXPECT_EQ(g_fullScreenCalls, 0);
    EXPECT_EQ(window.messagesOf(WM_SYSKEYDOWN).size(), 1u);
}

TEST_F(Interceptor, SecondInitKeepsTheFirstPreviousProcedure)
{
    TestWindow window(kCaptionless);
    WNDPROC original = currentProcedure(window.handle());
    install(window);
    // The second init puts the original procedure back before subclassing again, which is why one
    // release at the end is enough.
    ASSERT_TRUE(api().init());

    // Were the interceptor its own previous procedure, this would never return.
    SendMessageA(window.handle(), WM_SYSKEYDOWN, 'X', 0x202D0001);
    EXPECT_EQ(window.messagesOf(WM_SYSKEYDOWN).size(), 1u);

    api().release();
    EXPECT_EQ(currentProcedure(window.handle()), original);
}

TEST_F(Interceptor, ReleaseWithoutInitDoesNothing)
{
    TestWindow window(kCaptionless);
    WNDPROC original = currentProcedure(window.handle());
    api().release();
    EXPECT_EQ(currentProcedure(window.handle()), original);
}

TEST(FramehookCrash, DoCrashEndsTheProcessWithAnAccessViolation)
{
    char self[MAX_PATH];
    GetModuleFileNameA(nullptr, self, MAX_PATH);
    // The quotes keep a path with spaces in one piece, so the child sees exactly two arguments and
    // main recognises the flag.
    std::string commandLine = "\"" + std::string(self) + "\" " + kCrashChildFlag;
    STARTUPINFOA startup{};
    startup.cb = sizeof startup;
    PROCESS_INFORMATION process{};
    ASSERT_TRUE(CreateProcessA(nullptr, commandLine.data(), nullptr, nullptr, FALSE, 0, nullptr,
                               nullptr, &startup, &process));
    ASSERT_EQ(WaitForSingleObject(process.hProcess, 60000), WAIT_OBJECT_0);
    DWORD exitCode = 0;
    GetExitCodeProcess(process.hProcess, &exitCode);
    CloseHandle(process.hThread);
    CloseHandle(process.hProcess);
    // The code of an unhandled exception becomes the exit code of the process, which tells this
    // end apart from the child's own 2 and 3.
    EXPECT_EQ(exitCode, static_cast<DWORD>(EXCEPTION_ACCESS_VIOLATION));
}

} // namespace

int main(int argc, char** argv)
{
    // Tested before GoogleTest starts; otherwise the child would run the tests too and start a
    // child of its own.
    if (argc == 2 && std::string(argv[1]) == kCrashChildFlag) {
        // No error dialog or debugger: let the fault end the process.
        SetErrorMode(SEM_FAILCRITICALERRORS | SEM_NOGPFAULTERRORBOX);
        FramehookApi child;
        if (!child.load())
            return 2;
        child.doCrash();
        // Reached only if doCrash returns, and then the parent's comparison fails.
        return 3;
    }
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
