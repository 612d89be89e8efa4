// The Windows host of the application: identity and data folder, start-up
// in a parent window, and the window procedure that feeds the engine and
// forwards input to the parent.
#include "screensaver/engine/engine_host_startup.h"
#include "screensaver/engine/qtm.h"
#include "screensaver/pr/dx8_renderer.h"
#include "screensaver/wf/host/application_win32.h"
#include "screensaver/wf/desktop/shell_folder.h"
#include "screensaver/wf/desktop/win_tab_keyboard_hook.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// One message with both parameters, so a test can tell that forwarding left them unchanged.
struct Received {
    UINT message;
    WPARAM wParam;
    LPARAM lParam;
};

// Global because the window procedure is a plain function that knows nothing of the running test.
// It only grows by itself, so tests clear it just before the step they look at.
std::vector<Received> g_parentReceived;

// Records the input messages the parent window is sent and consumes them
// (the default handling of Alt would open a menu loop).
LRESULT CALLBACK recordingParentProcedure(HWND window, UINT message, WPARAM wParam, LPARAM lParam)
{
    // The two ranges take in more than plain keys and clicks: the WM_SYSKEY messages lie in the
    // keyboard range, and the wheel lies in the mouse range.
    if ((message >= WM_KEYFIRST && message <= WM_KEYLAST) || (message >= WM_MOUSEFIRST && message <= WM_MOUSELAST)) {
        g_parentReceived.push_back({message, wParam, lParam});
        return 0;
    }
    return DefWindowProcA(window, message, wParam, lParam);
}

constexpr const char* kParentClass = "HostParentForTests";

// A top-level window standing for the screen saver window.
class ParentWindow {
public:
    ParentWindow(int width, int height)
    {
        WNDCLASSA windowClass = {};
        windowClass.lpfnWndProc = recordingParentProcedure;
        windowClass.hInstance = GetModuleHandleA(nullptr);
        windowClass.lpszClassName = kParentClass;
        RegisterClassA(&windowClass);
        handle = CreateWindowExA(0, kParentClass, "parent", WS_POPUP | WS_VISIBLE, 10, 10, width, height, nullptr,
                                 nullptr, windowClass.hInstance, nullptr);
        // Showing a new window can already bring it input, so the record starts empty only after
        // creation.
        g_parentReceived.clear();
    }
    ~ParentWindow()
    {
        // The window goes first: Windows does not unregister a class while a window of it exists.
        // Destroying the parent also destroys child windows that are still in it.
        DestroyWindow(handle);
        UnregisterClassA(kParentClass, GetModuleHandleA(nullptr));
    }
    // A copy would destroy the same window a second time.
    ParentWindow(const ParentWindow&) = delete;
    ParentWindow& operator=(const ParentWindow&) = delete;

    HWND handle = nullptr;
};

// Handles what is left (WM_QUIT of a destroyed window, repaints), so the
// next test starts with an empty queue.
void drainMessages()
{
    MSG message;
    // PeekMessageA also returns true for WM_QUIT, where GetMessageA would answer 0 and end the
    // loop early. Dispatching matters for WM_PAINT, which stays pending until the window procedure
    // has validated the area.
    while (PeekMessageA(&message, nullptr, 0, 0, PM_REMOVE))
        DispatchMessageA(&message);
}

// Answers no to the question that the window procedure puts to the host before closing; the plain
// host answers yes.
class RefusingHost : public wf::ApplicationWin32 {
public:
    bool mayClose() override { return false; }
};

// --- lifecycle and identity ------------------------------------------------

TEST(ApplicationHost, ConstructionRegistersTheHostWithItsHookAndDefaults)
{
    // The registration is shared by the whole process, so a host left over from another test would
    // spoil the checks below. The inner block then shows that the destructor takes the
    // registration back.
    ASSERT_EQ(wf::ApplicationWin32::registeredHost(), nullptr);
    {
        wf::ApplicationWin32 host;
        EXPECT_EQ(wf::ApplicationWin32::registeredHost(), &host);
        EXPECT_TRUE(host.hasKeyboardHook());
        EXPECT_EQ(host.module(), GetModuleHandleA(nullptr));
        EXPECT_EQ(host.windowHandle(), nullptr);
        EXPECT_EQ(host.flags, 0u);
        EXPECT_EQ(host.name, "Application");
        // The title is the name, a space and the suffix. The suffix is empty here, which leaves
        // the space at the end; with "preview" it becomes "Application preview".
        EXPECT_EQ(host.windowTitle(), "Application ");
        EXPECT_EQ(host.dataFolder, "");
        EXPECT_EQ(host.requestedWidth, 800);
        EXPECT_EQ(host.requestedHeight, 600);
        EXPECT_EQ(host.desktopWidth, 0);
        EXPECT_EQ(host.desktopHeight, 0);
        EXPECT_FALSE(host.renderer);
        EXPECT_EQ(host.scaleX, 1.0f);
        EXPECT_EQ(host.scaleY, 1.0f);
        EXPECT_TRUE(host.mayClose());
    }
    EXPECT_EQ(wf::ApplicationWin32::registeredHost(), nullptr);
}

bool isFolder(const std::string& path)
{
    // INVALID_FILE_ATTRIBUTES has all bits set, the directory bit included, so without the first
    // comparison a missing path would pass for a folder.
    const DWORD attributes = GetFileAttributesA(path.c_str());
    return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY) != 0;
}

TEST(ApplicationHost, IdentityMakesTheDataFolderUnderRoamingApplicationData)
{
    std::string roaming;
    ASSERT_TRUE(wf::roamingAppDataFolder(roaming));
    // A colon cannot stand in a folder name and becomes a space, so "Tide: The" turns into "Tide
    // The" with two spaces. An empty product falls back to the host's name. The expected path ends
    // in a backslash, ready for a file name to be appended.
    const struct {
        const char* company;
        const char* product;
        const char* name;
        std::string expected;
    } cases[] = {
        {"Larkspire", "Driftmoor_LanternTide_GE", "Application",
         roaming + "\\Larkspire\\Driftmoor_LanternTide_GE\\"},
        {"Larkspire", "Tide: The Return: Part 2", "Application", roaming + "\\Larkspire\\Tide  The Return  Part 2\\"},
        {"HostTests", "", "Named App", roaming + "\\HostTests\\Named App\\"},
    };
    for (const auto& c : cases) {
        wf::ApplicationWin32 host;
        // Set before setIdentity, which reads the name when the product is empty.
        host.name = c.name;
        host.setIdentity(c.company, c.product);
        EXPECT_EQ(host.dataFolder, c.expected);
        EXPECT_TRUE(isFolder(c.expected)) << c.expected;
    }
}

// A folder that cannot be made leaves the data folder empty, so the
// application keeps its settings and log in its own folder instead of
// losing them.
TEST(ApplicationHost, IdentityWithAFolderThatCannotBeMadeLeavesTheDataFolderEmpty)
{
    wf::ApplicationWin32 host;
    // Windows allows neither | nor < and > in file names, and unlike the colon they are not
    // replaced. The first call fails at the company's folder, the second at the product's.
    host.setIdentity("Bad|Company", "Product");
    EXPECT_EQ(host.dataFolder, "");
    host.setIdentity("Larkspire", "Bad<Product>");
    EXPECT_EQ(host.dataFolder, "");
}

// Builds the lParam of a key message: the repeat count 1 in the low 16 bits and the scan code from
// bit 16 up, so 0x1E gives 0x001E0001. Bit 30, the key's previous state, stays 0 as on a first
// press.
constexpr LPARAM keyParam(int scanCode)
{
    return static_cast<LPARAM>(1 | (scanCode << 16));
}

// --- start-up in a parent window -------------------------------------------

class HostStart : public ::testing::Test {
protected:
    void SetUp() override
    {
        engine = QTM::create();
    }
    void TearDown() override
    {
        engine->Release();
        // The release above has to be the last one: a reference that a test body left behind keeps
        // the engine alive and shows up here.
        EXPECT_EQ(EngineHostStartup().engine(), nullptr);
        drainMessages();
    }

    QTM* engine = nullptr;
};

TEST_F(HostStart, StartsAsAChildOfTheParentWindowAndBindsTheRenderer)
{
    ParentWindow parent(152, 112);
    engine->System_SetHwnd(qtm_state::ParentWindow, parent.handle);
    engine->System_SetInt(qtm_state::ScreenWidth, 152);
    engine->System_SetInt(qtm_state::ScreenHeight, 112);
    wf::ApplicationWin32 host;
    host.requestedWidth = 152;
    host.requestedHeight = 112;
    host.titleSuffix = "preview";

    ASSERT_TRUE(host.startSystem()) << engine->System_GetErrorText();
    const HWND window = host.windowHandle();
    ASSERT_NE(window, nullptr);
    EXPECT_EQ(engine->System_GetHwnd(qtm_state::EngineWindow), window);
    EXPECT_EQ(GetParent(window), parent.handle);
    EXPECT_NE(GetWindowLongA(window, GWL_STYLE) & WS_CHILD, 0);
    EXPECT_TRUE(IsWindowVisible(window));
    EXPECT_TRUE(engine->System_GetBool(qtm_state::Windowed));
    char title[64] = {};
    GetWindowTextA(window, title, sizeof title);
    EXPECT_STREQ(title, "Application preview");
    POINT origin{0, 0};
    MapWindowPoints(window, parent.handle, &origin, 1);
    EXPECT_EQ(origin.x, 0);
    EXPECT_EQ(origin.y, 0);

    // A child window has no frame: it covers exactly the parent's client
    // area, which stays the screen and the logical screen, unscaled.
    RECT placed = {};
    GetWindowRect(window, &placed);
    MapWindowPoints(HWND_DESKTOP, parent.handle, reinterpret_cast<POINT*>(&placed), 2);
    EXPECT_EQ(placed.right, 152);
    EXPECT_EQ(placed.bottom, 112);
    EXPECT_EQ(engine->System_GetInt(qtm_state::ScreenWidth), 152);
    EXPECT_EQ(engine->System_GetInt(qtm_state::ScreenHeight), 112);
    EXPECT_EQ(host.requestedWidth, 152);
    EXPECT_EQ(host.requestedHeight, 112);
    EXPECT_EQ(host.flags, 0u);
    EXPECT_FLOAT_EQ(host.scaleX, 1.0f);
    EXPECT_FLOAT_EQ(host.scaleY, 1.0f);

    // The renderer binds to the device the start opened.
    ASSERT_TRUE(host.createRenderer());
    ASSERT_TRUE(host.renderer);
    ASSERT_NE(pr::DX8Renderer::instance(), nullptr);
    EXPECT_EQ(static_cast<ph::RefCounter*>(pr::DX8Renderer::instance()), host.renderer.get());
    EXPECT_EQ(pr::DX8Renderer::instance()->device(), EngineHostStartup().direct3DDevice());
    host.renderer.reset();
    EXPECT_EQ(pr::DX8Renderer::instance(), nullptr);
    engine->System_Finish();
}

TEST_F(HostStart, NoRendererWithoutADevice)
{
    wf::ApplicationWin32 host;
    // startSystem has not run, so there is no device to bind to; the failure must leave neither a
    // pointer in the host nor an instance behind.
    EXPECT_FALSE(host.createRenderer());
    EXPECT_FALSE(host.renderer);
    EXPECT_EQ(pr::DX8Renderer::instance(), nullptr);
}

TEST_F(HostStart, FailsWithoutAWindowWhenTheClassCannotBeRegistered)
{
    // Occupies the engine's class name in this module. A second registration under the same name
    // fails, which is what startSystem runs into below.
    WNDCLASSA taken = {};
    taken.lpfnWndProc = DefWindowProcA;
    taken.hInstance = GetModuleHandleA(nullptr);
    taken.lpszClassName = EngineHostStartup::kWindowClassName;
    ASSERT_NE(RegisterClassA(&taken), 0);

    ParentWindow parent(152, 112);
    engine->System_SetHwnd(qtm_state::ParentWindow, parent.handle);
    wf::ApplicationWin32 host;
    EXPECT_FALSE(host.startSystem());
    EXPECT_EQ(host.windowHandle(), nullptr);
    EXPECT_EQ(engine->System_GetHwnd(qtm_state::EngineWindow), nullptr);
    // Gives the name back, as later tests register the same class themselves.
    UnregisterClassA(EngineHostStartup::kWindowClassName, GetModuleHandleA(nullptr));
}

// --- the Win+Tab hook -----------------------------------------------------

// Outside a full-screen, active engine every key event goes on to the next
// hook (whose answer, outside a real hook chain, is 0); the hook itself
// answers 1 only when it takes Win+Tab.
TEST(WinTabKeyboardHook, PassesOnWhatItDoesNotTake)
{
    // A low-level keyboard hook gets a pointer to this record in its lParam. The same Win-less Tab
    // press is used with and without an engine.
    KBDLLHOOKSTRUCT tab = {};
    tab.vkCode = VK_TAB;
    const LPARAM tabEvent = reinterpret_cast<LPARAM>(&tab);
    EXPECT_EQ(wf::winTabKeyboardHook(HC_ACTION, WM_KEYDOWN, tabEvent), 0) << "no engine";

    QTM* engine = QTM::create();
    ASSERT_FALSE(EngineHostStartup().isActive());
    EXPECT_EQ(wf::winTabKeyboardHook(HC_ACTION, WM_KEYDOWN, tabEvent), 0) << "engine not running";
    // With no record to point to, the hook must pass the event on without reading through lParam.
    EXPECT_EQ(wf::winTabKeyboardHook(HC_ACTION, WM_KEYDOWN, 0), 0) << "no event record";
    EXPECT_EQ(wf::winTabKeyboardHook(HC_ACTION, WM_KEYUP, tabEvent), 0) << "key up";
    EXPECT_FALSE(engine->System_GetBool(qtm_state::Windowed)) << "no toggle happened";
    engine->Release();
}

// --- the window procedure --------------------------------------------------

// The host's window as a child of a recording parent, made the engine's
// window, as the start-up leaves it.
class HostWindow : public HostStart {
protected:
    void SetUp() override
    {
        // Creates the engine, which the lines below use. The parent window is a member and exists
        // already before SetUp runs.
        HostStart::SetUp();
        engine->System_SetHwnd(qtm_state::ParentWindow, parent.handle);
        // The class has to be registered before the window is created, and the window has to exist
        // before the engine adopts it and starts its input.
        ASSERT_TRUE(EngineHostStartup().registerWindowClass(wf::applicationWindowProcedure));
        window = CreateWindowExA(0, EngineHostStartup::kWindowClassName, "host", WS_CHILD | WS_VISIBLE, 0, 0, 152,
                                 112, parent.handle, nullptr, GetModuleHandleA(nullptr), nullptr);
        ASSERT_NE(window, nullptr);
        EngineHostStartup().adoptWindow(window);
        EngineHostStartup().startInput();
        // Creating the window and starting input can leave events and messages behind. Both
        // records are emptied so that the tests count from zero.
        drain();
        g_parentReceived.clear();
    }
    void TearDown() override
    {
        // Shuts the system down while the engine still exists; the base class then releases it.
        // The parent window lasts until the fixture itself is destroyed, after TearDown.
        engine->System_Finish();
        HostStart::TearDown();
    }

    // The window belongs to the test's own thread, so SendMessageA calls its procedure directly,
    // and events and forwarded messages can be checked as soon as it returns.
    LRESULT send(UINT message, WPARAM wParam, LPARAM lParam) { return SendMessageA(window, message, wParam, lParam); }

    std::vector<EngineInputEvent> drain()
    {
        std::vector<EngineInputEvent> events;
        EngineInputEvent event;
        while (engine->Input_PopEvent(&event))
            events.push_back(event);
        return events;
    }

    ParentWindow parent{320, 240};
    HWND window = nullptr;
};

TEST_F(HostWindow, InputIsPostedToTheEngineAndForwardedToTheParent)
{
    // The rows run in order on one window, and presses are followed by their releases. The Windows
    // keys and Alt+Tab reach the parent but make no engine event. A double click arrives as a
    // further press that carries InputRepeat.
    struct Case {
        const char* what;
        UINT message;
        WPARAM wParam;
        LPARAM lParam;
        int32_t eventType; // 0: no event
        int32_t key;
        int32_t repeat;
    } const cases[] = {
        {"key down", WM_KEYDOWN, 'A', keyParam(0x1E), InputKeyDown, 'A', 0},
        {"left Windows key", WM_KEYDOWN, VK_LWIN, keyParam(0x5B), 0, 0, 0},
        {"right Windows key", WM_KEYDOWN, VK_RWIN, keyParam(0x5C), 0, 0, 0},
        {"key up", WM_KEYUP, 'A', keyParam(0x1E), InputKeyUp, 'A', 0},
        {"system key up", WM_SYSKEYUP, VK_MENU, keyParam(0x38), InputKeyUp, VK_MENU, 0},
        {"system key down", WM_SYSKEYDOWN, 'X', keyParam(0x2D), InputKeyDown, 'X', 0},
        {"Alt+Tab", WM_SYSKEYDOWN, VK_TAB, keyParam(0x0F), 0, 0, 0},
        {"left button", WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(10, 20), InputButtonDown, kLeftButton, 0},
        {"left button up", WM_LBUTTONUP, 0, MAKELPARAM(10, 20), InputButtonUp, kLeftButton, 0},
        {"right button", WM_RBUTTONDOWN, MK_RBUTTON, MAKELPARAM(11, 21), InputButtonDown, kRightButton, 0},
        {"right button up", WM_RBUTTONUP, 0, MAKELPARAM(11, 21), InputButtonUp, kRightButton, 0},
        {"middle double click", WM_MBUTTONDBLCLK, MK_MBUTTON, MAKELPARAM(12, 22), InputButtonDown, kMiddleButton,
         InputRepeat},
        {"middle button up", WM_MBUTTONUP, 0, MAKELPARAM(12, 22), InputButtonUp, kMiddleButton, 0},
        {"left double click", WM_LBUTTONDBLCLK, MK_LBUTTON, MAKELPARAM(13, 23), InputButtonDown, kLeftButton,
         InputRepeat},
        {"left button up again", WM_LBUTTONUP, 0, MAKELPARAM(13, 23), InputButtonUp, kLeftButton, 0},
        {"wheel", WM_MOUSEWHEEL, MAKEWPARAM(0, WHEEL_DELTA), MAKELPARAM(30, 40), InputMouseWheel, 0, 0},
        {"mouse move", WM_MOUSEMOVE, 0, MAKELPARAM(33, 44), InputMouseMove, 0, 0},
    };
    for (const Case& c : cases) {
        g_parentReceived.clear();
        EXPECT_EQ(send(c.message, c.wParam, c.lParam), 0) << c.what;
        // Exactly one copy must arrive. The check is fatal because the next lines read element 0.
        ASSERT_EQ(g_parentReceived.size(), 1u) << c.what;
        EXPECT_EQ(g_parentReceived[0].message, c.message) << c.what;
        EXPECT_EQ(g_parentReceived[0].wParam, c.wParam) << c.what;
        EXPECT_EQ(g_parentReceived[0].lParam, c.lParam) << c.what;

        // Emptying the queue in each row keeps an event from being counted in the next one.
        const std::vector<EngineInputEvent> events = drain();
        if (c.eventType == 0) {
            EXPECT_TRUE(events.empty()) << c.what;
            continue;
        }
        ASSERT_EQ(events.size(), 1u) << c.what;
        EXPECT_EQ(events[0].type, c.eventType) << c.what;
        EXPECT_EQ(events[0].key, c.key) << c.what;
        // Only the repeat bit is compared; other flags of the event are left out of the check.
        EXPECT_EQ(events[0].flags & InputRepeat, c.repeat) << c.what;
    }
}

TEST_F(HostWindow, AButtonGivesTheWindowTheKeyboardFocus)
{
    // Puts the focus elsewhere first, so that finding it on the host window afterwards is the work
    // of the button press.
    SetFocus(parent.handle);
    send(WM_RBUTTONDOWN, MK_RBUTTON, MAKELPARAM(5, 5));
    EXPECT_EQ(GetFocus(), window);
    send(WM_RBUTTONUP, 0, MAKELPARAM(5, 5));
}

TEST_F(HostWindow, AMoveToTheLastPostedPlaceIsForwardedButNotPosted)
{
    send(WM_MOUSEMOVE, 0, MAKELPARAM(70, 50));
    ASSERT_EQ(drain().size(), 1u);
    g_parentReceived.clear();

    // Windows can send a mouse move although the mouse has stood still. Such a move makes no
    // engine event, but the parent still gets it; one pixel further, at 71, 50, an event is posted
    // again.
    send(WM_MOUSEMOVE, 0, MAKELPARAM(70, 50));
    EXPECT_TRUE(drain().empty());
    EXPECT_EQ(g_parentReceived.size(), 1u);

    send(WM_MOUSEMOVE, 0, MAKELPARAM(71, 50));
    EXPECT_EQ(drain().size(), 1u);
}

// Forwarding follows the engine's parent-window state, not the window's
// place among windows: a host window that is a child of a recording window
// but has no engine parent window set posts input and forwards nothing.
TEST_F(HostStart, WithoutAnEngineParentWindowNothingIsForwarded)
{
    ParentWindow parent(200, 200);
    // Only the engine's state is empty; the window created below is still a real child of the
    // recording window.
    ASSERT_EQ(engine->System_GetHwnd(qtm_state::ParentWindow), nullptr);
    ASSERT_TRUE(EngineHostStartup().registerWindowClass(wf::applicationWindowProcedure));
    const HWND window = CreateWindowExA(0, EngineHostStartup::kWindowClassName, "host", WS_CHILD | WS_VISIBLE, 0, 0,
                                        160, 120, parent.handle, nullptr, GetModuleHandleA(nullptr), nullptr);
    ASSERT_NE(window, nullptr);
    ASSERT_EQ(GetParent(window), parent.handle);
    EngineHostStartup().adoptWindow(window);
    EngineHostStartup().startInput();
    g_parentReceived.clear();

    EXPECT_EQ(SendMessageA(window, WM_KEYDOWN, 'B', keyParam(0x30)), 0);
    EXPECT_EQ(SendMessageA(window, WM_MOUSEMOVE, 0, MAKELPARAM(90, 91)), 0);
    EXPECT_TRUE(g_parentReceived.empty());
    int events = 0;
    EngineInputEvent event;
    while (engine->Input_PopEvent(&event))
        ++events;
    // One event for the key and one for the move: input is posted as usual, only the forwarding is
    // missing.
    EXPECT_EQ(events, 2);
    engine->System_Finish();
}

TEST_F(HostWindow, DialogCodeAsksForArrowsAndTab)
{
    // Without this answer, dialog handling in the parent would keep the arrows and Tab for moving
    // the focus between controls.
    EXPECT_EQ(send(WM_GETDLGCODE, 0, 0), DLGC_WANTARROWS | DLGC_WANTTAB);
    EXPECT_TRUE(g_parentReceived.empty());
}

TEST_F(HostWindow, SystemMenuCloseAsksTheHost)
{
    {
        RefusingHost refusing;
        EXPECT_EQ(send(WM_SYSCOMMAND, SC_CLOSE, 0), 0);
        EXPECT_TRUE(IsWindow(window)) << "closed although the host refused";
    }
    wf::ApplicationWin32 allowing;
    send(WM_SYSCOMMAND, SC_CLOSE, 0);
    EXPECT_FALSE(IsWindow(window));
    EXPECT_FALSE(EngineHostStartup().isActive());
    // The loop belongs to the parent: a child's destruction does not end it.
    MSG quit;
    EXPECT_FALSE(PeekMessageA(&quit, nullptr, WM_QUIT, WM_QUIT, PM_REMOVE)) << "a child's WM_DESTROY posted quit";
}

} // namespace
