/*
 * Checks the engine object through its public interface: the table slots of selected operations,
 * the lifetime of the shared object, and what the state setters accept and the getters answer. The
 * slot and lifetime tests work without a fixture. The state tests get a new engine from EngineTest
 * and release it afterwards, so a state set in one test does not reach the next. Two of them start
 * the engine with a real window but no sound, and finish it themselves.
 */
#include "screensaver/engine/tests/engine_fixture.h"

#include <cstring>

using namespace qtm_state;

namespace {

// Slot of a virtual operation as the Itanium C++ ABI (GCC and mingw)
// encodes it in a pointer to member: 1 + byte offset into the table.
template <typename Member>
size_t slotOf(Member member)
{
    // The second word is the adjustment of the this pointer. With another layout the copy below
    // would read the wrong bytes, so the build stops here instead.
    static_assert(sizeof(member) == 2 * sizeof(uintptr_t), "pointer to member has two words");
    uintptr_t words[2];
    std::memcpy(words, &member, sizeof words);
    // With 4-byte pointers, slot 3 lies at byte offset 12 and is encoded as 13: (13 - 1) / 4 = 3.
    return (words[0] - 1) / sizeof(void*);
}

bool alwaysTrue() { return true; }
bool alwaysFalse() { return false; }

} // namespace

// A compiled caller reaches a virtual operation by its index, so inserting, removing or reordering
// one shifts those after it. Checking points along the table, often where one group ends and the
// next begins (Timer_Fps at 37, Effect_Load at 38), shows roughly where a shift started.
TEST(QtmInterface, OperationsSitInTheirSlots)
{
    EXPECT_EQ(slotOf(&QTM::Release), 0u);
    EXPECT_EQ(slotOf(&QTM::System_Initiate), 1u);
    EXPECT_EQ(slotOf(&QTM::System_Start), 3u);
    EXPECT_EQ(slotOf(&QTM::System_WriteLog), 5u);
    EXPECT_EQ(slotOf(&QTM::System_SetBool), 8u);
    EXPECT_EQ(slotOf(&QTM::System_GetString), 17u);
    EXPECT_EQ(slotOf(&QTM::Resource_Read), 18u);
    EXPECT_EQ(slotOf(&QTM::Resource_FindFolder), 25u);
    EXPECT_EQ(slotOf(&QTM::Ini_ReadString), 31u);
    EXPECT_EQ(slotOf(&QTM::Random_SetSeed), 32u);
    EXPECT_EQ(slotOf(&QTM::Timer_Fps), 37u);
    EXPECT_EQ(slotOf(&QTM::Effect_Load), 38u);
    EXPECT_EQ(slotOf(&QTM::Music_GetChannelVolume), 53u);
    EXPECT_EQ(slotOf(&QTM::Stream_Play), 56u);
    EXPECT_EQ(slotOf(&QTM::Channel_IsSliding), 71u);
    EXPECT_EQ(slotOf(&QTM::Input_GetMouse), 72u);
    EXPECT_EQ(slotOf(&QTM::Input_PopEvent), 82u);
    EXPECT_EQ(slotOf(&QTM::Input_SetCursor), 83u);
    EXPECT_EQ(slotOf(&QTM::Gfx_BeginScene), 84u);
    EXPECT_EQ(slotOf(&QTM::Gfx_Reserved4), 89u);
    EXPECT_EQ(slotOf(&QTM::Gfx_Clear), 90u);
    EXPECT_EQ(slotOf(&QTM::Gfx_DrawQuadAlt), 94u);
    EXPECT_EQ(slotOf(&QTM::Gfx_DrawQuad), 95u);
    EXPECT_EQ(slotOf(&QTM::Gfx_Reserved10), 100u);
    EXPECT_EQ(slotOf(&QTM::Gfx_BeginBatch), 101u);
    EXPECT_EQ(slotOf(&QTM::Gfx_CommitBatch), 104u);
    EXPECT_EQ(slotOf(&QTM::Gfx_SetViewTransform), 106u);
    EXPECT_EQ(slotOf(&QTM::Target_Texture), 109u);
    EXPECT_EQ(slotOf(&QTM::Texture_Unlock), 116u);
}

// While an engine exists, create answers the same object and counts one more holder, so each
// create needs its own Release. Reading through the second pointer the width set through the first
// shows that the object survived the first Release unchanged.
TEST(QtmLifetime, ReleaseCountsEveryHolder)
{
    QTM* first = QTM::create();
    QTM* second = QTM::create();
    EXPECT_EQ(first, second);
    first->System_SetInt(ScreenWidth, 1024);
    first->Release();
    ASSERT_NE(QTM_Impl::instance(), nullptr);  // the second holder keeps it
    EXPECT_EQ(second->System_GetInt(ScreenWidth), 1024);
    second->Release();
    EXPECT_EQ(QTM_Impl::instance(), nullptr);

    QTM* fresh = QTM::create();
    EXPECT_EQ(fresh->System_GetInt(ScreenWidth), 800);  // a new object with initial values
    fresh->Release();
}

using EngineStates = EngineTest;

// Reads the states before anything is set. Paths that were never given answer null, whereas the
// error text is an empty string, so callers can print it without a check.
TEST_F(EngineStates, InitialValues)
{
    EXPECT_FALSE(engine->System_GetBool(Windowed));
    EXPECT_FALSE(engine->System_GetBool(DepthBuffer));
    EXPECT_TRUE(engine->System_GetBool(TextureFilter));
    EXPECT_TRUE(engine->System_GetBool(UseSound));
    EXPECT_FALSE(engine->System_GetBool(KeepRunningInactive));
    EXPECT_TRUE(engine->System_GetBool(HideMouse));
    EXPECT_FALSE(engine->System_GetBool(ClampTextures));
    EXPECT_EQ(engine->System_GetInt(ScreenWidth), 800);
    EXPECT_EQ(engine->System_GetInt(ScreenHeight), 600);
    EXPECT_EQ(engine->System_GetInt(ColourDepth), 32);
    EXPECT_EQ(engine->System_GetInt(SampleRate), 44100);
    EXPECT_EQ(engine->System_GetInt(EffectVolume), 100);
    EXPECT_EQ(engine->System_GetInt(FrameRate), 0);
    // System_Initiate starts the power probe and has not run here, so there is no reading yet.
    EXPECT_EQ(engine->System_GetInt(PowerStatus), PowerUnknown);
    EXPECT_STREQ(engine->System_GetString(WindowTitle), "QTM");
    EXPECT_EQ(engine->System_GetString(IniFile), nullptr);
    EXPECT_EQ(engine->System_GetString(LogFile), nullptr);
    EXPECT_EQ(engine->System_GetHwnd(EngineWindow), nullptr);
    EXPECT_STREQ(engine->System_GetErrorText(), "");

    // The folder of the running test program, with its trailing backslash.
    char modulePath[MAX_PATH];
    GetModuleFileNameA(nullptr, modulePath, MAX_PATH);
    std::string folder = modulePath;
    // Keeps everything up to the last backslash: C:\tests\run.exe becomes C:\tests\.
    folder.resize(folder.rfind('\\') + 1);
    // The right-hand side is a std::string, so this compares the text and not two pointers.
    EXPECT_EQ(engine->System_GetString(ApplicationFolder), folder);
    EXPECT_EQ(engine->Resource_FullPath(nullptr), folder);
}

TEST_F(EngineStates, RoundTrips)
{
    const int boolStates[] = {Windowed, DepthBuffer, TextureFilter, UseSound, KeepRunningInactive, HideMouse,
                              ClampTextures};
    for (int state : boolStates) {
        // Flipping the current value works for states that start on as well as off; writing true
        // to TextureFilter would pass even if nothing were stored.
        const bool flipped = !engine->System_GetBool(state);
        engine->System_SetBool(state, flipped);
        EXPECT_EQ(engine->System_GetBool(state), flipped) << state;
    }
    const int intStates[] = {ScreenWidth, ScreenHeight, ColourDepth, SampleRate, EffectVolume, MusicVolume,
                             StreamVolume, FrameRate};
    for (int state : intStates) {
        // The value depends on the identifier, so a getter that answered with an earlier state's
        // storage would fail.
        engine->System_SetInt(state, 1000 + state);
        EXPECT_EQ(engine->System_GetInt(state), 1000 + state) << state;
    }
    const int readableFunctions[] = {FrameFunction, RenderFunction, FocusLostFunction, FocusGainedFunction,
                                     ExitRequestFunction};
    for (int state : readableFunctions) {
        engine->System_SetFunc(state, alwaysTrue);
        EXPECT_EQ(engine->System_GetFunc(state), &alwaysTrue) << state;
    }
    // Stored, but their getter answers null.
    const int writeOnlyFunctions[] = {GraphicsRestoredFunction, AfterToggleFunction, BeforeToggleFunction};
    for (int state : writeOnlyFunctions) {
        engine->System_SetFunc(state, alwaysTrue);
        EXPECT_EQ(engine->System_GetFunc(state), nullptr) << state;
    }
    // The pacing switch is write-only in the same way: its getter answers false even after it was
    // turned on.
    engine->System_SetBool(FramePacingEnabled, true);
    EXPECT_FALSE(engine->System_GetBool(FramePacingEnabled));

    HWND desktop = GetDesktopWindow();
    // Accepted because the engine has no window yet; ParentWindowOnlyBeforeTheWindowExists covers
    // the other case.
    engine->System_SetHwnd(ParentWindow, desktop);
    EXPECT_EQ(engine->System_GetHwnd(ParentWindow), desktop);
    engine->System_SetString(IconName, "APPICON");
    EXPECT_STREQ(engine->System_GetString(IconName), "APPICON");
    engine->System_SetString(WindowTitle, "Lantern");
    EXPECT_STREQ(engine->System_GetString(WindowTitle), "Lantern");
}

// An identifier that a setter or getter does not know must do no harm: nothing is stored, and the
// answer is false, 0 or null according to the type.
TEST_F(EngineStates, UnknownIdentifiersAreIgnored)
{
    const int unknown[] = {0, 7, 31, 50, 54, 100, -1};
    for (int state : unknown) {
        engine->System_SetBool(state, true);
        engine->System_SetInt(state, 5);
        engine->System_SetFunc(state, alwaysTrue);
        engine->System_SetString(state, "x");
        engine->System_SetHwnd(state, GetDesktopWindow());
        EXPECT_FALSE(engine->System_GetBool(state)) << state;
        EXPECT_EQ(engine->System_GetInt(state), 0) << state;
        EXPECT_EQ(engine->System_GetFunc(state), nullptr) << state;
        EXPECT_EQ(engine->System_GetString(state), nullptr) << state;
        EXPECT_EQ(engine->System_GetHwnd(state), nullptr) << state;
    }
    // Read-only states.
    engine->System_SetInt(PowerStatus, 50);
    EXPECT_EQ(engine->System_GetInt(PowerStatus), PowerUnknown);
    engine->System_SetHwnd(EngineWindow, GetDesktopWindow());
    EXPECT_EQ(engine->System_GetHwnd(EngineWindow), nullptr);
}

TEST_F(EngineStates, ParentWindowOnlyBeforeTheWindowExists)
{
    engine->System_SetBool(Windowed, true);
    initiateWithoutSound();
    // The start above created the window without a parent, so a parent given now must be dropped
    // and the getter still answers null.
    engine->System_SetHwnd(ParentWindow, GetDesktopWindow());
    EXPECT_EQ(engine->System_GetHwnd(ParentWindow), nullptr);
    engine->System_Finish();
}

TEST_F(EngineStates, TextStatesNeverOverrun)
{
    const std::string longTitle(400, 't');
    engine->System_SetString(WindowTitle, longTitle.c_str());
    // Of the 400 characters the first 255 remain; a title is only shown, so cutting it is
    // acceptable.
    EXPECT_EQ(std::string(engine->System_GetString(WindowTitle)), longTitle.substr(0, 255));

    // Paths are refused rather than cut: a cut path names another file.
    engine->System_SetString(IniFile, windowsPath("settings.ini").c_str());
    ASSERT_NE(engine->System_GetString(IniFile), nullptr);
    // The name alone, with its 300 characters, exceeds MAX_PATH (260), however short the temporary
    // folder is.
    const std::string longPath = windowsPath(std::string(300, 'p') + ".ini");
    engine->System_SetString(IniFile, longPath.c_str());
    // The refused path also clears the earlier one, so settings.ini does not stay in use
    // unnoticed.
    EXPECT_EQ(engine->System_GetString(IniFile), nullptr);

    const std::string folderBefore = engine->System_GetString(ApplicationFolder);
    // Unlike the ini path, the folder keeps its previous value when refused, since relative paths
    // are completed from it. Null is refused in the same way.
    engine->System_SetString(ApplicationFolder, longPath.c_str());
    EXPECT_EQ(engine->System_GetString(ApplicationFolder), folderBefore);
    engine->System_SetString(ApplicationFolder, nullptr);
    EXPECT_EQ(engine->System_GetString(ApplicationFolder), folderBefore);
}

TEST_F(EngineStates, PathStatesAreFullPaths)
{
    engine->System_SetString(ApplicationFolder, windowsPath().c_str());
    // Completed from the folder set just before, so the order of these two calls matters. The
    // forward slash comes back as a backslash.
    engine->System_SetString(IniFile, "conf/game.ini");
    EXPECT_EQ(std::string(engine->System_GetString(IniFile)), windowsPath("conf\\game.ini"));
    engine->System_SetString(IniFile, nullptr);
    EXPECT_EQ(engine->System_GetString(IniFile), nullptr);
}

TEST_F(EngineStates, LogFileIsCreatedEmptyAndWritten)
{
    // Content from before makes the emptying visible; a file merely opened for appending would
    // still hold it.
    folder.write("engine.log", "old content");
    engine->System_SetString(LogFile, windowsPath("engine.log").c_str());
    ASSERT_NE(engine->System_GetString(LogFile), nullptr);
    // Read before the first entry is written, which shows that setting the name empties the file
    // by itself.
    EXPECT_EQ(folder.read("engine.log"), "");
    engine->System_WriteLog("value %d and %s", 42, "text");
    engine->System_WriteLog("second");
    // Text mode: the log reads as a Windows text file.
    EXPECT_EQ(folder.read("engine.log"), "value 42 and text\r\nsecond\r\n");

    // A file that cannot be created turns logging off.
    engine->System_SetString(LogFile, windowsPath("no-such-folder\\engine.log").c_str());
    EXPECT_EQ(engine->System_GetString(LogFile), nullptr);
    engine->System_WriteLog("nowhere");
}

TEST_F(EngineStates, FrameRateGivesTheFixedPeriod)
{
    // With a parent window every System_Start is one frame, taken once the
    // period has passed: its delta shows the period.
    WNDCLASSA hostClass = {};
    hostClass.lpfnWndProc = DefWindowProcA;
    hostClass.hInstance = GetModuleHandleA(nullptr);
    hostClass.lpszClassName = "EngineTestParent";
    RegisterClassA(&hostClass);
    HWND parent = CreateWindowExA(0, "EngineTestParent", "", WS_POPUP | WS_VISIBLE, 0, 0, 320, 240, nullptr,
                                  nullptr, hostClass.hInstance, nullptr);
    ASSERT_NE(parent, nullptr);
    // Has to come before the start, as a parent is ignored once the engine's window exists.
    engine->System_SetHwnd(ParentWindow, parent);
    initiateWithoutSound();
    engine->System_SetFunc(FrameFunction, alwaysFalse);

    engine->System_SetInt(FrameRate, 60);
    for (int frame = 0; frame < 3; ++frame) {
        ASSERT_TRUE(engine->System_Start());
        // A rate of 60 gives 1000 / 60 = 16 ms after truncation, hence 0.016 s and not 0.0167. The
        // upper limit is loose, to allow for a slow machine.
        EXPECT_GE(engine->Timer_FrameDelta(), 0.016f);
        EXPECT_LT(engine->Timer_FrameDelta(), 0.2f);
    }
    // Changed while running: the next frame must already wait 1000 / 10 = 100 ms.
    engine->System_SetInt(FrameRate, 10);
    ASSERT_TRUE(engine->System_Start());
    EXPECT_GE(engine->Timer_FrameDelta(), 0.1f);

    // Finishes first, because destroying the parent would take the engine's child window with it.
    engine->System_Finish();
    DestroyWindow(parent);
    UnregisterClassA("EngineTestParent", hostClass.hInstance);
}
