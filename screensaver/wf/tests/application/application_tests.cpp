// The application on the real engine under Wine: construction, the steps of
// initialisation that configure the engine, routing through the console,
// and teardown.
#include "screensaver/engine/qtm.h"
#include "screensaver/engine/engine_host_startup.h"
#include "screensaver/engine/qtm.h"
#include "screensaver/ph/log_line.h"
#include "screensaver/ph/tests/temp_folder.h"
#include "screensaver/wf/application/application.h"
#include "screensaver/wf/application/application_render_side.h"
#include "screensaver/wf/console/console.h"
#include "screensaver/wf/console/console_win32.h"
#include "screensaver/wf/run_loop/input_event.h"
#include "screensaver/wf/application/localisation.h"
#include "screensaver/wf/tests/back_buffer_reader.h"
#include "screensaver/wf/tests/probe_element.h"
#include "screensaver/wf/tests/windows_path.h"

#include <gtest/gtest.h>
#include <windows.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

namespace {

// Reads in binary mode, because the tests compare the settings with their \r\n line ends intact. A
// file that cannot be opened gives an empty string.
std::string readFile(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

// Takes what is waiting in this thread's message queue and throws it away undispatched, so that
// messages left by one test's window are not met by the next test.
void drainMessages()
{
    MSG message;
    while (PeekMessageA(&message, nullptr, 0, 0, PM_REMOVE)) {
    }
}

// The console is one shared instance that outlives each test's application. The fixture therefore
// puts it back to paused, hidden and unlinked after a test, or the next one would start with the
// state the last one left.
class ApplicationTest : public ::testing::Test {
protected:
    void TearDown() override
    {
        // Whatever a test left in the tree of the console goes with it.
        wf::Console& console = wf::Console::instance();
        console.pause();
        console.setVisible(false);
        // A test's application is a local of the test body and is gone by now, while the console
        // may still name it as next responder.
        console.setNextResponder(nullptr);
        drainMessages();
    }
};

// Feeds a key press through the application's delegate entry, as a frame of the loop would, but
// without running the loop. Position, wheel and flags keep their zero defaults, so a key with
// modifiers has to be built by hand.
void sendKey(wf::Application& app, int key, int character)
{
    wf::InputEvent event;
    event.type = wf::InputEvent::kKeyDown;
    event.key = key;
    event.character = character;
    app.handleEvent(*app.runLoop(), event);
}

TEST_F(ApplicationTest, ConstructionHoldsTheEngineAndTeardownGivesItBack)
{
    {
        // Lives in its own block so that the two checks after the block see what the destructor
        // leaves behind.
        wf::Application app;
        EXPECT_EQ(wf::Application::sharedApplication, &app);
        EXPECT_EQ(app.settingsFileName(), "app.ini");
        EXPECT_EQ(app.cursorMode(), 2);
        // Masked, so other flags may be set without failing the check.
        EXPECT_EQ(app.applicationFlags() & wf::Application::kHasFocus, wf::Application::kHasFocus);
        EXPECT_EQ(app.firstResponder(), nullptr);
        ASSERT_NE(app.runLoop(), nullptr);
        EXPECT_EQ(app.runLoop()->delegate(), &app);
        EXPECT_EQ(app.requestedWidth, 800);
        EXPECT_EQ(app.requestedHeight, 600);
        EXPECT_NE(EngineHostStartup().engine(), nullptr);
        EXPECT_EQ(app.engine(), EngineHostStartup().engine());
    }
    EXPECT_EQ(EngineHostStartup().engine(), nullptr) << "the last engine reference went with the application";
    EXPECT_EQ(wf::Application::sharedApplication, nullptr);
}

// The finished flag is set before the update, yet update must still return true and must still
// reach the child.
TEST_F(ApplicationTest, UpdateRunsChildrenAndNeverFinishes)
{
    std::vector<std::string> journal;
    wf::Application app;
    auto* child = new ProbeElement(journal, "child");
    app.addChild(child);
    // Gives back the reference from construction. The tree holds its own, which is why the child
    // can still be read after the update.
    child->release();
    app.setFinished(true);
    EXPECT_TRUE(app.update(0.5f));
    EXPECT_EQ(child->updates, 1);
}

// The test keeps its construction reference, so the child outlives the application that held it.
// The parent link has to be cleared by then, since it would point at a destroyed object.
TEST_F(ApplicationTest, DestructionClearsTheParentLinksOfSurvivingChildren)
{
    std::vector<std::string> journal;
    auto* kept = new ProbeElement(journal, "kept");
    {
        wf::Application app;
        app.addChild(kept);
        EXPECT_EQ(kept->parent(), &app);
    }
    EXPECT_EQ(kept->parent(), nullptr);
    // The application's reference is gone and the test's is the one left; releasing it destroys
    // the probe, which writes its last journal entry.
    EXPECT_EQ(kept->refCount(), 1);
    kept->release();
    EXPECT_EQ(journal.back(), "gone kept");
}

// Follows one full cycle of the console: opened by its key, typed into, a line entered, closed by
// the same key. While open it is the first responder with the application behind it, so keys it
// does not handle move on to the application.
TEST_F(ApplicationTest, TheConsoleKeyTogglesTheConsoleAndItsPlaceInTheChain)
{
    wf::Application app;
    wf::Console& console = wf::Console::instance();
    // The first responder is null after construction. With the console hidden, this call makes it
    // the application.
    app.updateFirstResponder();
    EXPECT_EQ(app.firstResponder(), static_cast<wf::Responder*>(&app));

    sendKey(app, wf::Application::kConsoleKey, '`');
    EXPECT_TRUE(console.visible());
    EXPECT_FALSE(console.paused());
    EXPECT_EQ(app.firstResponder(), static_cast<wf::Responder*>(&console));
    EXPECT_EQ(console.nextResponder(), static_cast<wf::Responder*>(&app));

    // Typed keys land in the console's line; the backquote never does.
    sendKey(app, 'H', 'h');
    sendKey(app, 'I', 'i');
    EXPECT_EQ(console.buffer().inputLine(), "hi");
    // Enter is not handled by the console: the application takes it.
    sendKey(app, 13, 13);
    EXPECT_EQ(console.buffer().history().back(), "hi");

    sendKey(app, wf::Application::kConsoleKey, '`');
    EXPECT_FALSE(console.visible());
    EXPECT_TRUE(console.paused());
    EXPECT_EQ(app.firstResponder(), static_cast<wf::Responder*>(&app));
    // Enter has already emptied the input line, so an X that still reached the console would show
    // up as "x" below.
    sendKey(app, 'X', 'x');
    EXPECT_EQ(console.buffer().inputLine(), "") << "a hidden console gets no keys";
}

// Mode 0 must set the engine's hide flag and mode 2 must clear it again, so the second half also
// shows that hiding can be undone.
TEST_F(ApplicationTest, CursorModeZeroHidesTheMouse)
{
    wf::Application app;
    app.setCursorMode(0);
    EXPECT_EQ(app.cursorMode(), 0);
    EXPECT_TRUE(app.engine()->System_GetBool(qtm_state::HideMouse));
    app.setCursorMode(2);
    EXPECT_FALSE(app.engine()->System_GetBool(qtm_state::HideMouse));
}

// Checks that windowedToggled writes the engine's current mode to the settings file, in both
// directions.
TEST_F(ApplicationTest, ToggleRecordsTheWindowedModeInTheSettings)
{
    TempFolder folder;
    const std::string settings = windowsPath(folder.write("app.ini", "[SYSTEM]\r\nWindowed=0\r\n"));
    wf::Application app;
    // The settings path is given to the engine by hand, because this test never calls startSystem.
    app.engine()->System_SetString(qtm_state::IniFile, settings.c_str());
    // The order matters: the file starts with Windowed=0, so the first pass has to change it to 1
    // and the second has to change it back. A call that wrote nothing would fail the first pass.
    for (int windowed : {1, 0}) {
        app.engine()->System_SetBool(qtm_state::Windowed, windowed == 1);
        EXPECT_FALSE(app.windowedToggled());
        // The default of -1 differs from both expected values, so a missing key cannot pass as a
        // recorded mode.
        EXPECT_EQ(GetPrivateProfileIntA("SYSTEM", "Windowed", -1, settings.c_str()), windowed);
    }
}

// Initialisation configures the engine from the settings before it starts
// the host: these steps hold whether or not a device can be made.
TEST_F(ApplicationTest, InitialisationInstallsTheSettingsOnceAndReadsThem)
{
    // Two starts share one data folder. The first finds it empty and must fill it from the
    // settings in the current folder; the second finds a settings file there and must leave it
    // alone. The result of startSystem is not checked, as the steps tested come before the device.
    TempFolder folder;
    folder.write("app.ini", "[SYSTEM]\r\nWindowed=1\r\nLanguage=FR\r\n");
    const std::string data = windowsPath(folder.path() + "data/");
    CreateDirectoryA(data.c_str(), nullptr);
    char previous[MAX_PATH];
    GetCurrentDirectoryA(MAX_PATH, previous);
    SetCurrentDirectoryA(windowsPath(folder.path()).c_str());
    // Starting puts the data folder in front of this global name, so the plain name is kept to be
    // put back after each start.
    const std::string savedLogName = logFileName;

    {
        wf::Application app;
        app.dataFolder = data;
        app.startSystem();
        EXPECT_EQ(readFile(data + "app.ini"), "[SYSTEM]\r\nWindowed=1\r\nLanguage=FR\r\n");
        EXPECT_EQ(std::string(app.engine()->System_GetString(qtm_state::IniFile)), data + "app.ini");
        EXPECT_TRUE(app.engine()->System_GetBool(qtm_state::Windowed));
        EXPECT_EQ(app.engine()->System_GetInt(qtm_state::FrameRate), qtm_state::FrameRateVerticalSync);
        EXPECT_FALSE(app.engine()->System_GetBool(qtm_state::UseSound));
        EXPECT_NE(app.engine()->System_GetFunc(qtm_state::RenderFunction), nullptr);
        // Fatal on failure, because the next line reads the registry and needs it to exist.
        ASSERT_TRUE(wf::Localisation::exists());
        // The registry is made once a process, so the code read here is that of the start which
        // made it.
        EXPECT_EQ(wf::Localisation::registry().languageCode(), "FR");
        EXPECT_EQ(logFileName, data + savedLogName);
        EXPECT_EQ(app.desktopWidth, GetSystemMetrics(SM_CXSCREEN));
    }

    // The user's copy stays as the user left it.
    {
        // The edited copy says 0 while the file in the current folder still says 1. If the second
        // start copied again, both checks after it would see the 1.
        std::ofstream edited(data + "app.ini", std::ios::binary | std::ios::trunc);
        edited << "[SYSTEM]\r\nWindowed=0\r\n";
    }
    // Without this the second start would prefix a name that already carries the data folder.
    logFileName = savedLogName;
    {
        wf::Application app;
        app.dataFolder = data;
        app.startSystem();
        EXPECT_EQ(readFile(data + "app.ini"), "[SYSTEM]\r\nWindowed=0\r\n");
        EXPECT_FALSE(app.engine()->System_GetBool(qtm_state::Windowed));
    }
    // The log name and the current folder belong to the whole process, so both go back to what the
    // other tests expect.
    logFileName = savedLogName;
    SetCurrentDirectoryA(previous);
}

// Without a render context there is no frame; with one but no device the
// scene cannot open, and the engine reference the frame took must go back:
// otherwise the engine outlives the application.
// The registry is process-wide and made once, so the start without a
// language runs in a fresh process of its own.
TEST_F(ApplicationTest, AnEmptyLanguageLeavesTheLocalisationRegistryUnmade)
{
    ::testing::FLAGS_gtest_death_test_style = "threadsafe";
    // The child process reports through its exit code: 1 if the registry was made, 0 if not, and 0
    // is expected. It leaves with _Exit, which runs no static destructors and need not flush
    // streams, hence the explicit flush before it.
    EXPECT_EXIT(
        {
            TempFolder folder;
            folder.write("app.ini", "[SYSTEM]\r\nWindowed=1\r\nLanguage=\r\n");
            SetCurrentDirectoryA(windowsPath(folder.path()).c_str());
            wf::Application app;
            app.dataFolder = windowsPath(folder.path());
            app.startSystem();
            const bool made = wf::Localisation::exists();
            std::fflush(nullptr);
            std::_Exit(made ? 1 : 0);
        },
        ::testing::ExitedWithCode(0), "");
}

// A failed start leaves the program black: the line that is written at every
// verbosity must say why, with the engine's own reason. The log file is
// opened once a process, so this runs in a fresh process of its own.
TEST_F(ApplicationTest, AFailedStartLogsAnErrorWithTheEnginesReason)
{
    ::testing::FLAGS_gtest_death_test_style = "threadsafe";
    // The child exits with 0 only when the start failed and the log also holds the expected line.
    // The application's block closes before the log is read, and the log is looked up by the
    // global name as it stands after the start, which may have put the data folder in front. The
    // log text goes to stderr so that a failure can be diagnosed from the parent's output.
    EXPECT_EXIT(
        {
            TempFolder folder;
            folder.write("app.ini", "[SYSTEM]\r\nWindowed=1\r\n");
            SetCurrentDirectoryA(windowsPath(folder.path()).c_str());
            // The engine's window class is taken, so the host cannot start.
            WNDCLASSA taken = {};
            taken.lpfnWndProc = DefWindowProcA;
            taken.hInstance = GetModuleHandleA(nullptr);
            taken.lpszClassName = EngineHostStartup::kWindowClassName;
            RegisterClassA(&taken);
            bool started = true;
            {
                wf::Application app;
                app.dataFolder = windowsPath(folder.path());
                started = app.startSystem();
            }
            const std::string log = readFile(logFileName);
            const bool named = log.find("ERROR: system initialization failed: Can't register window class") !=
                               std::string::npos;
            std::fprintf(stderr, "log: %s\n", log.c_str());
            std::fflush(nullptr);
            std::_Exit(!started && named ? 0 : 1);
        },
        ::testing::ExitedWithCode(0), "");
}

// Runs the same two frames without and with a render context, on an application that was never
// started. In both cases the child must not be touched and the engine must be gone once the
// application is.
TEST_F(ApplicationTest, RenderThatCannotOpenTheSceneDrawsNothingAndGivesTheEngineBack)
{
    for (bool withRenderContext : {false, true}) {
        // Declared outside the application's block, because the child writes to it when it is
        // destroyed along with the application.
        std::vector<std::string> journal;
        {
            wf::Application app;
            auto* child = new ProbeElement(journal, "child");
            app.addChild(child);
            child->release();
            if (withRenderContext)
                wf::createRenderContext(1.0f, 1.0f);
            app.render();
            app.render();
            // Checked while the application is still alive: its destruction drops the last
            // reference to the child, which would then add its "gone" entry.
            EXPECT_EQ(journal, std::vector<std::string>{}) << "render context " << withRenderContext;
            EXPECT_EQ(app.childCount(), 1u);
        }
        // A reference kept by either render call would leave the engine in existence here.
        EXPECT_EQ(EngineHostStartup().engine(), nullptr) << "render context " << withRenderContext;
    }
}

// Replaces the clipboard's content with the text, or just empties it when text is null. The
// assertion returns from this helper alone, so the calling test goes on after a failure to open.
void putOnClipboard(const char* text)
{
    ASSERT_TRUE(OpenClipboard(nullptr));
    EmptyClipboard();
    if (text) {
        // Counts the terminating zero, which CF_TEXT needs: "abc" takes 4 bytes.
        const size_t size = std::strlen(text) + 1;
        // The clipboard requires a movable block. Once SetClipboardData succeeds the system owns
        // it, so it is not freed here.
        HGLOBAL block = GlobalAlloc(GMEM_MOVEABLE, size);
        std::memcpy(GlobalLock(block), text, size);
        GlobalUnlock(block);
        SetClipboardData(CF_TEXT, block);
    }
    CloseClipboard();
}

// Pastes twice into the open console, first with text on the clipboard and then with none, and
// expects the second paste to leave the line as it was.
TEST_F(ApplicationTest, CtrlVPastesTheClipboardIntoTheConsole)
{
    wf::Application app;
    wf::Console::setClipboardReader(&wf::readClipboardText);
    wf::Console& console = wf::Console::instance();
    sendKey(app, wf::Application::kConsoleKey, '`');
    // The console is shared between tests, so text typed earlier is removed before the line is
    // compared.
    console.buffer().clearInputLine();

    putOnClipboard("abc");
    std::string text;
    EXPECT_TRUE(wf::readClipboardText(text));
    EXPECT_EQ(text, "abc");

    // Built by hand because sendKey leaves the flags at 0. The character is the control code that
    // Ctrl+V types: 'V' is 0x56, and less 0x40 that gives 0x16, or 22.
    wf::InputEvent paste;
    paste.type = wf::InputEvent::kKeyDown;
    paste.key = 'V';
    paste.character = 22;
    paste.flags = 0x2;
    app.handleEvent(*app.runLoop(), paste);
    EXPECT_EQ(console.buffer().inputLine(), "abc");

    putOnClipboard(nullptr);
    EXPECT_FALSE(wf::readClipboardText(text)) << "no text on the clipboard";
    app.handleEvent(*app.runLoop(), paste);
    // Still one "abc": the failed read added nothing and did not repeat the previous text.
    EXPECT_EQ(console.buffer().inputLine(), "abc");
    console.buffer().clearInputLine();
}

// The console drawn by a started application, read back from the device:
// a translucent dark band across the top with green log lines and the white
// prompt, the picture below it untouched.
TEST_F(ApplicationTest, TheVisibleConsoleIsDrawnOverThePicture)
{
    // Starts a small windowed application, opens the console through its key, adds two log lines
    // and one typed character, renders a frame and judges the picture by sampled pixels and colour
    // counts.
    TempFolder folder;
    folder.write("app.ini", "[SYSTEM]\r\nWindowed=1\r\n");
    char previous[MAX_PATH];
    GetCurrentDirectoryA(MAX_PATH, previous);
    SetCurrentDirectoryA(windowsPath(folder.path()).c_str());
    const std::string savedLogName = logFileName;
    {
        wf::Application app;
        app.dataFolder = windowsPath(folder.path());
        app.requestedWidth = 400;
        app.requestedHeight = 300;
        // Fatal on failure, since the pixel checks below need a device to read from.
        ASSERT_TRUE(app.startSystem()) << "no device: " << app.engine()->System_GetErrorText();
        EXPECT_EQ(app.childAt(app.childCount() - 1), &wf::Console::instance()) << "the console is the last child";

        sendKey(app, wf::Application::kConsoleKey, '`');
        wf::Console::instance().addText("CONSOLE LINE ONE\nCONSOLE LINE TWO");
        sendKey(app, 'A', 'a');
        app.render();

        const BackBuffer picture(EngineHostStartup().direct3DDevice());
        ASSERT_TRUE(picture.valid());
        int r, g, b;
        // Right of any text, inside the band: black seen through 0xAA00000F.
        picture.pixel(picture.width() - 5, 20, r, g, b);
        EXPECT_LE(r, 2);
        EXPECT_LE(g, 2);
        // The band's blue is 0x0F at alpha 0xAA over black: 15 * 170 / 255 = 10, so 8 to 12
        // passes.
        EXPECT_NEAR(b, 0x0F * 0xAA / 255, 2);
        // Below the band the cleared picture shows as it is.
        picture.pixel(picture.width() / 2, picture.height() - 5, r, g, b);
        EXPECT_EQ(r + g + b, 0);

        int green = 0, white = 0;
        // Searches the left half, where the text begins. The two colour tests exclude each other,
        // as green needs red below 60 and white needs it above 150. A blended edge pixel such as
        // 100/200/100 counts as neither.
        for (int32_t y = 0; y < picture.height(); ++y)
            for (int32_t x = 0; x < picture.width() / 2; ++x) {
                picture.pixel(x, y, r, g, b);
                green += (g > 120 && r < 60 && b < 60) ? 1 : 0;
                white += (r > 150 && g > 150 && b > 150) ? 1 : 0;
            }
        // The limits are low on purpose: they show that text of each colour is there without
        // depending on the exact shape of the glyphs.
        EXPECT_GT(green, 20) << "the log lines are drawn in green";
        EXPECT_GT(white, 5) << "the prompt is drawn in white";
    }
    // Put back after the application's block has closed, so the application keeps its log name and
    // folder to the end.
    logFileName = savedLogName;
    SetCurrentDirectoryA(previous);
}

} // namespace
