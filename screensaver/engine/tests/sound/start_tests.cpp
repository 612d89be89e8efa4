#include "screensaver/engine/tests/sound/fixture.h"

#include <gmock/gmock.h>

#include <functional>

using namespace qtm_state;
using ::testing::ElementsAre;
using ::testing::HasSubstr;
using ::testing::Not;

namespace {

// Every sound operation with its answer when no library is loaded; none of
// them may reach the library.
void expectEverySoundOperationEmpty(QTM* engine)
{
    const char data[16] = {};
    // Music_GetPosition must leave its out-parameters alone when it fails, so they start at values
    // that are compared again after the calls.
    int32_t order = 5, row = 6;
    // Each answer is turned into a double that has to be 0. Where the empty answer is -1 the entry
    // adds 1, so Music_GetAmplify passes with -1 + 1 = 0, while handles and bools pass with a
    // plain 0 or false.
    const std::vector<std::pair<const char*, std::function<double()>>> results = {
        {"Effect_Load", [&] { return engine->Effect_Load(data, sizeof data); }},
        {"Effect_Play", [&] { return engine->Effect_Play(1); }},
        {"Effect_PlayTuned", [&] { return engine->Effect_PlayTuned(1, 50, 0, 1.0f, true); }},
        {"Music_Load", [&] { return engine->Music_Load(data, sizeof data); }},
        {"Music_Play", [&] { return engine->Music_Play(1, true, 50, -1, -1); }},
        {"Music_GetAmplify", [&] { return engine->Music_GetAmplify(1) + 1; }},
        {"Music_GetOrderCount", [&] { return engine->Music_GetOrderCount(1) + 1; }},
        {"Music_GetPosition", [&] { return engine->Music_GetPosition(1, &order, &row); }},
        {"Music_GetInstrumentVolume", [&] { return engine->Music_GetInstrumentVolume(1, 2) + 1; }},
        {"Music_GetChannelVolume", [&] { return engine->Music_GetChannelVolume(1, 2) + 1; }},
        {"Stream_Load", [&] { return engine->Stream_Load(data, sizeof data); }},
        {"Stream_Play", [&] { return engine->Stream_Play(1, false, 50); }},
        {"Channel_IsPlaying", [&] { return engine->Channel_IsPlaying(1); }},
        {"Channel_GetLength", [&] { return engine->Channel_GetLength(1) + 1.0f; }},
        {"Channel_GetPosition", [&] { return engine->Channel_GetPosition(1) + 1.0f; }},
        {"Channel_IsSliding", [&] { return engine->Channel_IsSliding(1); }},
    };
    for (const auto& result : results)
        EXPECT_EQ(result.second(), 0.0) << result.first;
    EXPECT_EQ(order, 5);
    EXPECT_EQ(row, 6);
    // These return nothing to compare. Here they only have to come back without a library; a
    // caller with a call record checks afterwards that nothing was added to it.
    engine->Effect_Unload(1);
    engine->Music_Unload(1);
    engine->Music_SetAmplify(1, 2);
    engine->Music_SetPosition(1, 2, 3);
    engine->Music_SetInstrumentVolume(1, 2, 3);
    engine->Music_SetChannelVolume(1, 2, 3);
    engine->Stream_Unload(1);
    engine->Channel_SetPan(1, 2);
    engine->Channel_SetVolume(1, 2);
    engine->Channel_SetPitch(1, 2.0f);
    engine->Channel_Pause(1);
    engine->Channel_Resume(1);
    engine->Channel_Stop(1);
    engine->Channel_PauseAll();
    engine->Channel_ResumeAll();
    engine->Channel_StopAll();
    engine->Channel_SetPosition(1, 2.0f);
    engine->Channel_Slide(1, 1.0f, 2, 3, 4.0f);
}

} // namespace

// The stand-in refuses to load while the variable is set: to the engine the
// library is simply not there.
class SoundWithoutLibrary : public EngineWithWindow {
protected:
    void SetUp() override
    {
        ASSERT_EQ(GetModuleHandleA("bass.dll"), nullptr);
        SetEnvironmentVariableA(kStandInRefuseVariable, "1");
        EngineWithWindow::SetUp();
        engine->System_SetString(LogFile, windowsPath("engine.log").c_str());
    }
    void TearDown() override
    {
        EngineWithWindow::TearDown();
        SetEnvironmentVariableA(kStandInRefuseVariable, nullptr);
    }
};

TEST_F(SoundWithoutLibrary, StartFailsAndEveryOperationAnswersEmpty)
{
    createWindow();
    switchSoundOn();
    EXPECT_STREQ(engine->System_GetErrorText(), "Can't load BASS.DLL");
    EXPECT_THAT(folder.read("engine.log"), HasSubstr("Can't load BASS.DLL"));
    expectEverySoundOperationEmpty(engine);
}

TEST_F(SoundWithoutLibrary, SoundOffNeedsNoLibrary)
{
    // The engine starts whole without the library.
    engine->System_SetBool(Windowed, true);
    initiateWithoutSound();
    EXPECT_THAT(engine->System_GetErrorText(), Not(HasSubstr("BASS")));
    EXPECT_THAT(folder.read("engine.log"), HasSubstr("Init done."));
    expectEverySoundOperationEmpty(engine);
}

TEST_F(SoundTest, StartsOnTheRealDeviceWithTheGlobalVolumes)
{
    createWindow();
    engine->System_SetInt(EffectVolume, 80);
    engine->System_SetInt(MusicVolume, 60);
    engine->System_SetInt(StreamVolume, 40);
    clearCalls();
    switchSoundOn();
    EXPECT_THAT(calls(), ElementsAre("BASS_GetVersion()",
                                     initOnRealDevice(),
                                     "BASS_GetDeviceDescription(1)", "BASS_SetConfig(4,80)", "BASS_SetConfig(6,60)",
                                     "BASS_SetConfig(5,40)"));
    const std::string log = folder.read("engine.log");
    EXPECT_THAT(log, HasSubstr("Sound Device: Stand-in device"));
    EXPECT_THAT(log, HasSubstr("Sample rate: 22050"));
    EXPECT_STREQ(engine->System_GetErrorText(), "");

    // Switching it on again changes nothing; the sample rate is fixed meanwhile.
    clearCalls();
    engine->System_SetBool(UseSound, true);
    engine->System_SetInt(SampleRate, 8000);
    EXPECT_EQ(engine->System_GetInt(SampleRate), 22050);
    EXPECT_THAT(calls(), ElementsAre());

    engine->System_Finish();
    EXPECT_THAT(calls(), ElementsAre("BASS_Stop()", "BASS_Free()"));
    expectEverySoundOperationEmpty(engine);
    EXPECT_EQ(calls().size(), 2u);
}

TEST_F(SoundTest, VolumesChangeTheLibraryAtOnceWhileLoaded)
{
    engine->System_SetInt(EffectVolume, 10);
    startSound();
    const std::vector<std::pair<int, const char*>> volumes = {
        {EffectVolume, "BASS_SetConfig(4,30)"}, {MusicVolume, "BASS_SetConfig(6,30)"},
        {StreamVolume, "BASS_SetConfig(5,30)"}};
    for (const auto& volume : volumes) {
        // The exact match on a single call relies on an empty record at this point: startSound()
        // leaves one, and each pass clears it for the next.
        engine->System_SetInt(volume.first, 30);
        // Only the volume that changed goes to the library.
        EXPECT_THAT(calls(), ElementsAre(volume.second)) << volume.first;
        clearCalls();
    }
}

TEST_F(SoundTest, WrongVersionIsLetGoAndNeverCalledAgain)
{
    script().version = 0x02020000;
    createWindow();
    switchSoundOn();
    EXPECT_STREQ(engine->System_GetErrorText(), "Incorrect BASS.DLL version");
    EXPECT_THAT(folder.read("engine.log"), HasSubstr("Incorrect BASS.DLL version"));
    expectEverySoundOperationEmpty(engine);
    engine->System_Finish();
    EXPECT_THAT(calls(), ElementsAre("BASS_GetVersion()"));
}

TEST_F(SoundTest, NoDeviceFallsBackToTheSilentDevice)
{
    script().realDeviceFails = true;
    createWindow();
    switchSoundOn();
    EXPECT_THAT(calls(), ElementsAre("BASS_GetVersion()", initOn(-1), initOn(0), "BASS_SetConfig(4,100)",
                                     "BASS_SetConfig(6,100)", "BASS_SetConfig(5,100)"));
    EXPECT_STREQ(engine->System_GetErrorText(), "BASS Init failed, using no sound");
    clearCalls();

    const char data[64] = {1, 2, 3};
    EXPECT_EQ(engine->Effect_Load(data, sizeof data), 1u);
    EXPECT_EQ(engine->Stream_Load(data, sizeof data), 1u);
    EXPECT_THAT(calls(), ElementsAre());
    // Music still loads, and the dummy effect still plays on the silent device.
    EXPECT_EQ(engine->Music_Load(data, sizeof data), 0x300u);
    EXPECT_EQ(engine->Effect_Play(1), 0x400u);
    EXPECT_THAT(calls(), ElementsAre("BASS_MusicLoad(1," + text(data) + ",0,64,0x420200,0)",
                                     "BASS_SampleGetChannel(1,0)", "BASS_ChannelPlay(1024,1)"));
}

TEST_F(SoundTest, UseSoundSwitchesSoundWhileTheWindowExists)
{
    // Without a window the state only records the wish.
    engine->System_SetBool(UseSound, false);
    engine->System_SetBool(UseSound, true);
    EXPECT_THAT(calls(), ElementsAre());

    createWindow();
    // Nothing is loaded yet, so switching off has nothing to stop and the record stays empty.
    engine->System_SetBool(UseSound, false);
    EXPECT_THAT(calls(), ElementsAre());
    engine->System_SetBool(UseSound, true);
    EXPECT_THAT(calls(), ElementsAre("BASS_GetVersion()",
                                     initOnRealDevice(),
                                     "BASS_GetDeviceDescription(1)", "BASS_SetConfig(4,100)",
                                     "BASS_SetConfig(6,100)", "BASS_SetConfig(5,100)"));
    clearCalls();
    engine->System_SetBool(UseSound, false);
    EXPECT_THAT(calls(), ElementsAre("BASS_Stop()", "BASS_Free()"));
    EXPECT_EQ(engine->Effect_Play(7), 0u);
}

TEST_F(SoundTest, ReleasingTheEngineStopsSound)
{
    startSound();
    engine->Release();
    engine = QTM::create();
    impl = QTM_Impl::instance();
    EXPECT_THAT(calls(), ElementsAre("BASS_Stop()", "BASS_Free()"));
}
