// The entry layer seen from outside, as the system sees a screen saver: the
// probe saver is started with the system's switches, its window is found by
// class and process, input is sent to it and its exit is awaited.
#include <windows.h>

#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>
#include <sstream>
#include <string>

namespace {

// Must equal the class name the entry layer registers, since waitForWindow finds the saver by it.
constexpr const char* kSaverClass = "WindowsScreenSaverClass";
constexpr DWORD kStartMilliseconds = 20000;
constexpr DWORD kExitMilliseconds = 20000;
// How long a saver must stay up to count as not closed.
constexpr DWORD kStaysOpenMilliseconds = 1000;

// Cuts the running test's own path at its last backslash, because the probe saver is started from
// the same folder.
std::string programFolder()
{
    char path[MAX_PATH] = {};
    GetModuleFileNameA(nullptr, path, MAX_PATH);
    std::string folder = path;
    return folder.substr(0, folder.find_last_of('\\'));
}

// Pumps this thread's messages: a saver in preview is a child of a window
// of this thread, and its creation waits for this thread to answer.
void pumpMessages()
{
    MSG message;
    // Besides taking posted messages, PeekMessageA lets messages sent by other threads run, which
    // is what a child window being created in another process waits for.
    while (PeekMessageA(&message, nullptr, 0, 0, PM_REMOVE)) {
        TranslateMessage(&message);
        DispatchMessageA(&message);
    }
}

void pumpFor(DWORD milliseconds)
{
    const DWORD start = GetTickCount();
    // The unsigned difference stays right even when the tick count wraps around to 0 between the
    // two readings.
    while (GetTickCount() - start < milliseconds) {
        // Sleeps until a message arrives or 20 ms pass, so messages are answered promptly without
        // a busy loop and the end time is overrun only slightly.
        MsgWaitForMultipleObjects(0, nullptr, FALSE, 20, QS_ALLINPUT);
        pumpMessages();
    }
}

// Owns one run of the probe saver, from its start to the closing of its handles. Tests must check
// started() before using the other methods. Copying is disabled because two objects would close
// the same handles.
class SaverProcess {
public:
    explicit SaverProcess(const std::string& arguments)
    {
        const std::string program = programFolder() + "\\scrnsave_probe_saver.exe";
        // The quoted program path comes first, so a folder with blanks stays one argument and the
        // saver's WinMain receives only what follows it. The string is not const because
        // CreateProcessA takes a writable buffer.
        std::string commandLine = "\"" + program + "\" " + arguments;
        STARTUPINFOA startup = {};
        startup.cb = sizeof startup;
        started_ = CreateProcessA(program.c_str(), &commandLine[0], nullptr, nullptr, FALSE, 0, nullptr, nullptr,
                                  &startup, &process_) != FALSE;
    }

    ~SaverProcess()
    {
        if (!started_)
            return;
        // A failed assertion leaves a test early, and a full-screen saver would then stay on top
        // of everything; one that is still running is ended here.
        if (WaitForSingleObject(process_.hProcess, 0) == WAIT_TIMEOUT)
            TerminateProcess(process_.hProcess, 99);
        CloseHandle(process_.hThread);
        CloseHandle(process_.hProcess);
    }

    SaverProcess(const SaverProcess&) = delete;
    SaverProcess& operator=(const SaverProcess&) = delete;

    bool started() const { return started_; }

    // Waits while pumping; false when it is still running at the end.
    bool waitForExit(DWORD milliseconds, DWORD& exitCode)
    {
        const DWORD start = GetTickCount();
        for (;;) {
            // Worked out anew on each turn, because every message wakes the wait early; restarting
            // with the full time would let steady messages postpone the deadline forever.
            const DWORD waited = GetTickCount() - start;
            if (waited >= milliseconds)
                return false;
            const DWORD result =
                MsgWaitForMultipleObjects(1, &process_.hProcess, FALSE, milliseconds - waited, QS_ALLINPUT);
            // The process is the only handle, so WAIT_OBJECT_0 means it has exited; waking for
            // messages gives the next value and leads to the pump below.
            if (result == WAIT_OBJECT_0) {
                GetExitCodeProcess(process_.hProcess, &exitCode);
                return true;
            }
            pumpMessages();
        }
    }

    bool running() { return WaitForSingleObject(process_.hProcess, 0) == WAIT_TIMEOUT; }

    // The saver's top-level window (full screen), or its child of `box`.
    HWND waitForWindow(HWND box = nullptr)
    {
        const DWORD start = GetTickCount();
        while (GetTickCount() - start < kStartMilliseconds) {
            HWND window = nullptr;
            // Each search continues behind the window found last, so windows of the same class
            // that belong to other processes are passed over. A null box searches the top-level
            // windows.
            while ((window = FindWindowExA(box, window, kSaverClass, nullptr)) != nullptr) {
                DWORD owner = 0;
                GetWindowThreadProcessId(window, &owner);
                if (owner == process_.dwProcessId && IsWindowVisible(window))
                    return window;
            }
            // A saver that has exited will not show a window any more, so the test fails at once
            // instead of after 20 seconds.
            if (!running())
                return nullptr;
            // Pumps rather than sleeps: a preview's creation would stall if the thread that owns
            // its box did not answer.
            pumpFor(50);
        }
        return nullptr;
    }

private:
    bool started_ = false;
    PROCESS_INFORMATION process_ = {};
};

std::string windowText(HWND window)
{
    char text[64] = {};
    GetWindowTextA(window, text, sizeof text);
    return text;
}

TEST(ScreenSaverEntry, FullScreenCoversTheVirtualScreenAndEndsOnAKey)
{
    SaverProcess saver("/s");
    ASSERT_TRUE(saver.started());
    const HWND window = saver.waitForWindow();
    ASSERT_NE(window, nullptr);

    // The layer creates the window with the title "Screen Saver", so any other text must have been
    // set later by the program.
    EXPECT_EQ(windowText(window), "probe saver") << "the program's procedure saw WM_CREATE";
    RECT rect;
    ASSERT_TRUE(GetWindowRect(window, &rect));
    // Compared with the system's values rather than with 0, since the virtual screen starts at
    // negative coordinates when a monitor lies left of or above the primary one.
    EXPECT_EQ(rect.left, GetSystemMetrics(SM_XVIRTUALSCREEN));
    EXPECT_EQ(rect.top, GetSystemMetrics(SM_YVIRTUALSCREEN));
    EXPECT_EQ(rect.right - rect.left, GetSystemMetrics(SM_CXVIRTUALSCREEN));
    EXPECT_EQ(rect.bottom - rect.top, GetSystemMetrics(SM_CYVIRTUALSCREEN));
    EXPECT_NE(GetWindowLongA(window, GWL_EXSTYLE) & WS_EX_TOPMOST, 0);
    EXPECT_NE(GetWindowLongA(window, GWL_STYLE) & WS_POPUP, 0u);

    PostMessageA(window, WM_KEYDOWN, 'A', 0x001E0001);
    // Starts with a value no row expects, so an exit code that was never written cannot pass for
    // 0.
    DWORD exitCode = 99;
    ASSERT_TRUE(saver.waitForExit(kExitMilliseconds, exitCode));
    EXPECT_EQ(exitCode, 0u);
}

TEST(ScreenSaverEntry, FullScreenEndsOnEachKindOfActivity)
{
    struct Case {
        const char* what;
        UINT message;
        WPARAM wParam;
        LPARAM lParam;
    } const cases[] = {
        {"key", WM_KEYDOWN, VK_SPACE, 0x00390001},
        {"system key", WM_SYSKEYDOWN, VK_MENU, 0x20380001},
        {"left button", WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(10, 10)},
        {"right button", WM_RBUTTONDOWN, MK_RBUTTON, MAKELPARAM(10, 10)},
        {"middle button", WM_MBUTTONDOWN, MK_MBUTTON, MAKELPARAM(10, 10)},
        {"deactivated", WM_ACTIVATE, WA_INACTIVE, 0},
        {"application deactivated", WM_ACTIVATEAPP, FALSE, 0},
    };
    for (const Case& c : cases) {
        // Each row gets a new process, because a message that works ends the saver it was posted
        // to.
        SaverProcess saver("-S");
        ASSERT_TRUE(saver.started()) << c.what;
        const HWND window = saver.waitForWindow();
        ASSERT_NE(window, nullptr) << c.what;
        PostMessageA(window, c.message, c.wParam, c.lParam);
        DWORD exitCode = 99;
        EXPECT_TRUE(saver.waitForExit(kExitMilliseconds, exitCode)) << c.what;
        // A run that could not make its window would return 1, so 0 also tells a normal end from a
        // failed start.
        EXPECT_EQ(exitCode, 0u) << c.what;
    }
}

// The first position the saver sees is its reference: small moves around it
// keep it up, a move beyond the threshold ends it.
TEST(ScreenSaverEntry, FullScreenEndsOnlyWhenTheMouseMovesFar)
{
    // Placed before the start, so that a move reported by Windows when the window appears agrees
    // with the reference posted below.
    SetCursorPos(200, 200);
    SaverProcess saver("/s");
    ASSERT_TRUE(saver.started());
    const HWND window = saver.waitForWindow();
    ASSERT_NE(window, nullptr);
    // The borderless window starts at the corner of the virtual screen, so client coordinates are
    // screen coordinates minus that corner: with left at -1920, x becomes 200 + 1920 = 2120.
    const int left = GetSystemMetrics(SM_XVIRTUALSCREEN);
    const int top = GetSystemMetrics(SM_YVIRTUALSCREEN);
    // Client coordinates of the cursor's place, which is also where Windows
    // reports the mouse when the window appears.
    const int x = 200 - left;
    const int y = 200 - top;
    PostMessageA(window, WM_MOUSEMOVE, 0, MAKELPARAM(x, y));
    // Off by 2 and 3 pixels, both within the limit of 4 that holds for each axis separately.
    PostMessageA(window, WM_MOUSEMOVE, 0, MAKELPARAM(x + 2, y - 3));
    pumpFor(kStaysOpenMilliseconds);
    // Stops the test here, since the far move below would prove nothing about a saver that is
    // already gone.
    ASSERT_TRUE(saver.running()) << "a small move closed the saver";

    PostMessageA(window, WM_MOUSEMOVE, 0, MAKELPARAM(x + 60, y + 40));
    DWORD exitCode = 99;
    EXPECT_TRUE(saver.waitForExit(kExitMilliseconds, exitCode));
    EXPECT_EQ(exitCode, 0u);
}

// Input that really goes through the system: a key pressed while the saver
// has the keyboard.
TEST(ScreenSaverEntry, FullScreenEndsOnASyntheticKeyPress)
{
    SaverProcess saver("/s");
    ASSERT_TRUE(saver.started());
    const HWND window = saver.waitForWindow();
    ASSERT_NE(window, nullptr);
    // SendInput names no window; the key goes to whichever one has the keyboard, so the saver must
    // be in the foreground first.
    const DWORD start = GetTickCount();
    while (GetForegroundWindow() != window && GetTickCount() - start < kStartMilliseconds)
        pumpFor(50);
    ASSERT_EQ(GetForegroundWindow(), window);

    // Press and release go in together, so Shift is not left held down for whatever runs next.
    INPUT keys[2] = {};
    keys[0].type = INPUT_KEYBOARD;
    keys[0].ki.wVk = VK_SHIFT;
    keys[1] = keys[0];
    keys[1].ki.dwFlags = KEYEVENTF_KEYUP;
    ASSERT_EQ(SendInput(2, keys, sizeof(INPUT)), 2u);
    DWORD exitCode = 99;
    EXPECT_TRUE(saver.waitForExit(kExitMilliseconds, exitCode));
    EXPECT_EQ(exitCode, 0u);
}

// A window of the test's own thread for a preview to be parented to. It is a pop-up without
// borders, so its client area is exactly kWidth by kHeight, the size the preview is expected to
// fill.
class PreviewBox {
public:
    static constexpr int kWidth = 152;
    static constexpr int kHeight = 112;

    PreviewBox()
    {
        WNDCLASSA windowClass = {};
        windowClass.lpfnWndProc = DefWindowProcA;
        windowClass.hInstance = GetModuleHandleA(nullptr);
        windowClass.hbrBackground = static_cast<HBRUSH>(GetStockObject(WHITE_BRUSH));
        windowClass.lpszClassName = "PreviewBoxForTests";
        RegisterClassA(&windowClass);
        window = CreateWindowExA(0, windowClass.lpszClassName, "preview box", WS_POPUP | WS_VISIBLE, 40, 30, kWidth,
                                 kHeight, nullptr, nullptr, windowClass.hInstance, nullptr);
    }

    ~PreviewBox()
    {
        // The test may have destroyed the window already, hence the IsWindow check. The window has
        // to go before the class, because a class with open windows cannot be unregistered.
        if (window != nullptr && IsWindow(window))
            DestroyWindow(window);
        UnregisterClassA("PreviewBoxForTests", GetModuleHandleA(nullptr));
    }

    // Decimal, because the saver's parser reads only decimal digits.
    std::string handleText() const { return std::to_string(reinterpret_cast<uintptr_t>(window)); }

    HWND window = nullptr;
};

TEST(ScreenSaverEntry, PreviewFillsTheBoxIgnoresInputAndEndsWithTheBox)
{
    PreviewBox box;
    ASSERT_NE(box.window, nullptr);
    SaverProcess saver("/p " + box.handleText());
    ASSERT_TRUE(saver.started());
    // Searches among the children of the box, where a top-level saver would not be found.
    const HWND window = saver.waitForWindow(box.window);
    ASSERT_NE(window, nullptr);

    EXPECT_EQ(windowText(window), "probe saver");
    EXPECT_EQ(GetParent(window), box.window);
    EXPECT_NE(GetWindowLongA(window, GWL_STYLE) & WS_CHILD, 0u);
    RECT client;
    ASSERT_TRUE(GetClientRect(window, &client));
    EXPECT_EQ(client.right - client.left, PreviewBox::kWidth);
    EXPECT_EQ(client.bottom - client.top, PreviewBox::kHeight);
    POINT origin{0, 0};
    // Converts the preview's own corner into the box's coordinates; (0, 0) there means the preview
    // starts at the box's top left.
    MapWindowPoints(window, box.window, &origin, 1);
    EXPECT_EQ(origin.x, 0);
    EXPECT_EQ(origin.y, 0);

    // The two moves lie 139 and 99 pixels apart, so in a full-screen run they would be far enough
    // to close the saver, as would each of the other messages.
    const struct {
        UINT message;
        WPARAM wParam;
        LPARAM lParam;
    } input[] = {
        {WM_MOUSEMOVE, 0, MAKELPARAM(1, 1)},          {WM_MOUSEMOVE, 0, MAKELPARAM(140, 100)},
        {WM_KEYDOWN, VK_SPACE, 0x00390001},           {WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(5, 5)},
        {WM_ACTIVATEAPP, FALSE, 0},                   {WM_ACTIVATE, WA_INACTIVE, 0},
    };
    for (const auto& message : input)
        PostMessageA(window, message.message, message.wParam, message.lParam);
    pumpFor(kStaysOpenMilliseconds);
    ASSERT_TRUE(saver.running()) << "input closed the preview";
    EXPECT_TRUE(IsWindow(window));

    // Destroying the box destroys its children too; if the saver is not told in time, its 250 ms
    // check notices that the box is gone and ends the run.
    DestroyWindow(box.window);
    DWORD exitCode = 99;
    EXPECT_TRUE(saver.waitForExit(kExitMilliseconds, exitCode));
    EXPECT_EQ(exitCode, 0u);
}

// Gives an empty string when the file does not exist, which is what the preview rows expect: their
// runs end before the program's hook is asked.
std::string readMarks(const std::string& path)
{
    std::ifstream file(path);
    std::stringstream text;
    text << file.rdbuf();
    return text.str();
}

// Arguments that make no window: configuration (the program's hook is
// asked, no dialog appears, since there is no template) and previews
// without a usable box.
TEST(ScreenSaverEntry, RunsWithoutAWindowForConfigurationAndBadPreviews)
{
    char folder[MAX_PATH] = {};
    GetTempPathA(MAX_PATH, folder);
    const std::string marks = std::string(folder) + "probe_saver_marks.txt";
    // The savers are started with a null environment argument and so inherit this variable from
    // the test.
    SetEnvironmentVariableA("PROBE_SAVER_MARK", marks.c_str());

    PreviewBox notABox;
    DestroyWindow(notABox.window); // a number that once named a window
    const std::string staleHandle = notABox.handleText();
    // Cleared only after its number was taken; the destructor then skips a handle value that
    // Windows may have given to another window.
    notABox.window = nullptr;

    // "/p" and "/p zero" fail in the parser, while the stale number parses and is refused by the
    // IsWindow check in WinMain; both ways return 1. "/C:0" is configuration without an owner.
    struct Case {
        std::string arguments;
        DWORD exitCode;
        const char* marks;
    } const cases[] = {
        {"/c", 0, "register\n"},
        {"", 0, "register\n"},
        {"/C:0", 0, "register\n"},
        {"/p", 1, ""},
        {"/p zero", 1, ""},
        {"/p " + staleHandle, 1, ""},
    };
    for (const Case& c : cases) {
        // Removed before each run, so marks left by the previous row cannot satisfy this one.
        DeleteFileA(marks.c_str());
        SaverProcess saver(c.arguments);
        ASSERT_TRUE(saver.started()) << c.arguments;
        DWORD exitCode = 99;
        // The marks are read only after the process has ended, when it can write no more of them.
        ASSERT_TRUE(saver.waitForExit(kExitMilliseconds, exitCode)) << c.arguments;
        EXPECT_EQ(exitCode, c.exitCode) << c.arguments;
        EXPECT_EQ(readMarks(marks), c.marks) << c.arguments;
    }
    // Unset again so that processes started later by this test program do not inherit it.
    SetEnvironmentVariableA("PROBE_SAVER_MARK", nullptr);
    DeleteFileA(marks.c_str());
}

} // namespace
