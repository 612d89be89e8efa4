/*
 * Checks the exact calls that the engine's sound methods make to the audio library. A scripted
 * library records each call as text, with its arguments, and returns fixed handles and values that
 * a test can change through script(). Each test starts sound first, which leaves the record empty,
 * then runs an operation and compares the whole record, so that an extra, missing or misplaced
 * call fails. The record has to be cleared between operations. Handles appear there in decimal:
 * 0x200 is returned but recorded as 512.
 */
#include "screensaver/engine/tests/sound/fixture.h"

#include <gmock/gmock.h>

#include <functional>

using namespace qtm_state;
using ::testing::ElementsAre;
using ::testing::ElementsAreArray;

TEST_F(SoundTest, EffectLoadsAsASampleFromMemoryOrResource)
{
    startSound();
    const char data[100] = {'R', 'I', 'F', 'F'};
    EXPECT_EQ(engine->Effect_Load(data, sizeof data), 0x100u);
    // The caller's own pointer and length are passed on, so data in memory is not copied first.
    EXPECT_THAT(calls(), ElementsAre("BASS_SampleLoad(1," + text(data) + ",0,100,4,0x10000)"));
    clearCalls();

    folder.write("blip.wav", std::string(300, 'x'));
    // A size of 0 means that the first argument is a resource name and not data.
    EXPECT_EQ(engine->Effect_Load(windowsPath("blip.wav").c_str(), 0), 0x100u);
    ASSERT_EQ(calls().size(), 1u);
    // The pointer is the engine's own buffer, whose address the test cannot know, so only the rest
    // of the call is compared.
    EXPECT_THAT(calls()[0], ::testing::EndsWith(",0,300,4,0x10000)"));
    clearCalls();

    EXPECT_EQ(engine->Effect_Load(windowsPath("missing.wav").c_str(), 0), 0u);
    // A resource that cannot be read fails before the library is asked for anything.
    EXPECT_THAT(calls(), ElementsAre());
}

// Data the library cannot take as a sample is decoded through a stream; the
// sample buffer is sized from the stream's length, halved for mono and for
// data that is not 8-bit, and the stream never writes past it.
TEST_F(SoundTest, EffectDecodePathSizesTheSampleBuffer)
{
    struct Case {
        DWORD channels;
        DWORD flags;
        const char* sampleCreate;
        const char* getData;
    };
    // The stream's length is 4000 here. Flag 0x1 marks 8-bit data: stereo 8-bit keeps 4000, mono
    // or wider samples halve it to 2000, and both together give 1000. The channel count passed on
    // is 2 in every case, and the read is limited to the same number as the buffer.
    const Case cases[] = {
        {2, 0x1, "BASS_SampleCreate(4000,44100,2,4,0x10001)", "BASS_ChannelGetData(512,sample buffer,4000)"},
        {1, 0x1, "BASS_SampleCreate(2000,44100,2,4,0x10001)", "BASS_ChannelGetData(512,sample buffer,2000)"},
        {2, 0x0, "BASS_SampleCreate(2000,44100,2,4,0x10000)", "BASS_ChannelGetData(512,sample buffer,2000)"},
        {1, 0x0, "BASS_SampleCreate(1000,44100,2,4,0x10000)", "BASS_ChannelGetData(512,sample buffer,1000)"},
    };
    startSound();
    // The library refuses the data as a sample, which is what sends the engine down the decoding
    // path.
    script().sampleLoadResult = 0;
    const char data[50] = {'O', 'g', 'g'};
    for (const Case& c : cases) {
        script().channelInfo = {44100, c.channels, c.flags, {}};
        // 0x101 is the handle of the completed sample buffer; 0x100 would mean that the direct
        // load had been used.
        EXPECT_EQ(engine->Effect_Load(data, sizeof data), 0x101u);
        // The stream is freed last, after the sample is complete, and the source data must still
        // be valid at that moment.
        EXPECT_THAT(calls(), ElementsAre("BASS_SampleLoad(1," + text(data) + ",0,50,4,0x10000)",
                                         "BASS_StreamCreateFile(1," + text(data) + ",0,50,0x200000)",
                                         "BASS_ChannelGetLength(512)", "BASS_ChannelGetInfo(512)", c.sampleCreate,
                                         c.getData, "BASS_SampleCreateDone()", "BASS_StreamFree(512) data intact"))
            << c.channels << " channels, flags " << c.flags;
        clearCalls();
    }
}

TEST_F(SoundTest, EffectDecodeFailures)
{
    struct Case {
        const char* name;
        std::function<void(StandInScript&)> script;
        const char* errorText;
        const char* lastCall;
    };
    // The first case has no stream to free, so the record ends at the failed creation. In the
    // other two a stream is open already, and freeing it must be the last call although the load
    // failed.
    const Case cases[] = {
        {"no stream", [](StandInScript& s) { s.streamCreateResult = 0; }, "", "BASS_StreamCreateFile"},
        {"no buffer", [](StandInScript& s) { s.sampleCreateFails = true; },
         "Can't create sound effect: Not enough memory", "BASS_StreamFree(512)"},
        {"not completed", [](StandInScript& s) { s.sampleCreateDoneResult = 0; }, "Can't create sound effect",
         "BASS_StreamFree(512)"},
    };
    startSound();
    const char data[50] = {};
    for (const Case& c : cases) {
        // Starts each case from a fresh script, so that the failure set up by the previous one
        // does not carry over. The case's own change comes last, on top of the refused sample.
        script() = StandInScript{};
        script().sampleLoadResult = 0;
        c.script(script());
        engine->System_SetString(LogFile, windowsPath("engine.log").c_str());
        EXPECT_EQ(engine->Effect_Load(data, sizeof data), 0u) << c.name;
        EXPECT_THAT(calls().back(), ::testing::StartsWith(c.lastCall)) << c.name;
        // An empty text means that the case makes no claim about the error, not that the error
        // must be empty.
        if (*c.errorText != '\0') {
            EXPECT_STREQ(engine->System_GetErrorText(), c.errorText) << c.name;
        }
        clearCalls();
    }
}

TEST_F(SoundTest, EffectPlaysPlainAndTuned)
{
    startSound();
    // Plain playing needs only a channel for the sample, and the handle returned is that
    // channel's, 0x400, not the sample's.
    EXPECT_EQ(engine->Effect_Play(256), 0x400u);
    EXPECT_THAT(calls(), ElementsAre("BASS_SampleGetChannel(256,0)", "BASS_ChannelPlay(1024,1)"));
    for (bool loop : {true, false}) {
        clearCalls();
        // Pitch is a factor on the sample's own frequency: 22050 times 1.5 gives 33075. Volume and
        // pan pass through unchanged.
        EXPECT_EQ(engine->Effect_PlayTuned(256, 70, -20, 1.5f, loop), 0x400u);
        // Looping adds 0x4 to flags of 0x20. Attributes and flags are set before the channel
        // starts, so that no sound is heard with the old ones.
        EXPECT_THAT(calls(), ElementsAre("BASS_SampleGetInfo(256)", "BASS_SampleGetChannel(256,0)",
                                         "BASS_ChannelSetAttributes(1024,33075,70,-20)",
                                         loop ? "BASS_ChannelSetFlags(1024,0x24)" : "BASS_ChannelSetFlags(1024,0x20)",
                                         "BASS_ChannelPlay(1024,1)"));
    }
    clearCalls();
    engine->Effect_Unload(256);
    EXPECT_THAT(calls(), ElementsAre("BASS_SampleFree(256)"));
}

TEST_F(SoundTest, MusicLoadPassesTheLengthAndReportsFailure)
{
    startSound();
    const char data[80] = {};
    EXPECT_EQ(engine->Music_Load(data, sizeof data), 0x300u);
    EXPECT_THAT(calls(), ElementsAre("BASS_MusicLoad(1," + text(data) + ",0,80,0x420200,0)"));
    // A null handle from the library becomes a result of 0 together with an error text.
    script().musicLoadResult = 0;
    EXPECT_EQ(engine->Music_Load(data, sizeof data), 0u);
    EXPECT_STREQ(engine->System_GetErrorText(), "Can't load music");
}

// The current position is order 3, row 7; −1 keeps either part of it.
TEST_F(SoundTest, MusicPlayStartsFromTheGivenOrCurrentPosition)
{
    struct Case {
        int32_t order, row;
        bool loop;
        const char* position;
        const char* flags;
    };
    // The row sits in the upper 16 bits with the top bit set, the order in the lower 16. Order 5
    // with row -1 keeps the current row 7 and gives 0x80070005; row 0x7FFF becomes 0xffff once the
    // top bit is added. Looping turns flags 0x10 into 0x14.
    const Case cases[] = {
        {-1, -1, true, "BASS_ChannelSetPosition(768,0x80070003)", "BASS_ChannelSetFlags(768,0x14)"},
        {5, -1, false, "BASS_ChannelSetPosition(768,0x80070005)", "BASS_ChannelSetFlags(768,0x10)"},
        {-1, 2, false, "BASS_ChannelSetPosition(768,0x80020003)", "BASS_ChannelSetFlags(768,0x10)"},
        {0x1234, 0x7FFF, true, "BASS_ChannelSetPosition(768,0xffff1234)", "BASS_ChannelSetFlags(768,0x14)"},
    };
    startSound();
    for (const Case& c : cases) {
        EXPECT_EQ(engine->Music_Play(768, c.loop, 90, c.order, c.row), 768u);
        // The current position is read even when both parts are given. Position, attributes and
        // flags all come before the play call, whose last argument of 0 keeps it from restarting
        // the music.
        EXPECT_THAT(calls(), ElementsAre("BASS_MusicGetOrderPosition(768)", c.position, "BASS_ChannelGetInfo(768)",
                                         "BASS_ChannelSetAttributes(768,44100,90,0)", c.flags,
                                         "BASS_ChannelPlay(768,0)"))
            << c.order << "/" << c.row;
        clearCalls();
    }
}

TEST_F(SoundTest, MusicAttributesAndPositions)
{
    // Operations without a result return 0 from their lambda, so that one table can hold both
    // kinds.
    struct Case {
        std::function<int32_t(QTM*)> operation;
        const char* call;
        int32_t result;
    };
    // Channel and instrument numbers are added to a base: channel 5 becomes 0x105 and instrument 3
    // becomes 0x203. Setting a position packs row and order as Music_Play does, so order 4 and row
    // 9 give 0x80090004.
    const Case cases[] = {
        {[](QTM* e) { e->Music_Unload(768); return 0; }, "BASS_MusicFree(768)", 0},
        {[](QTM* e) { e->Music_SetAmplify(768, 50); return 0; }, "BASS_MusicSetAttribute(768,0x0,50)", 0},
        {[](QTM* e) { return e->Music_GetAmplify(768); }, "BASS_MusicGetAttribute(768,0x0)", 64},
        {[](QTM* e) { return e->Music_GetOrderCount(768); }, "BASS_MusicGetOrders(768)", 12},
        {[](QTM* e) { e->Music_SetPosition(768, 4, 9); return 0; }, "BASS_ChannelSetPosition(768,0x80090004)", 0},
        {[](QTM* e) { e->Music_SetInstrumentVolume(768, 3, 20); return 0; },
         "BASS_MusicSetAttribute(768,0x203,20)", 0},
        {[](QTM* e) { return e->Music_GetInstrumentVolume(768, 3); }, "BASS_MusicGetAttribute(768,0x203)", 64},
        {[](QTM* e) { e->Music_SetChannelVolume(768, 5, 30); return 0; }, "BASS_MusicSetAttribute(768,0x105,30)",
         0},
        {[](QTM* e) { return e->Music_GetChannelVolume(768, 5); }, "BASS_MusicGetAttribute(768,0x105)", 64},
    };
    startSound();
    for (const Case& c : cases) {
        EXPECT_EQ(c.operation(engine), c.result) << c.call;
        EXPECT_THAT(calls(), ElementsAre(c.call));
        clearCalls();
    }

    int32_t order = 0, row = 0;
    // Here the packed position is taken apart again, order from the lower half and row from the
    // upper.
    EXPECT_TRUE(engine->Music_GetPosition(768, &order, &row));
    EXPECT_EQ(order, 3);
    EXPECT_EQ(row, 7);
    // All bits set is the library's error value. It must not be split into an order and a row, and
    // the caller's variables keep what they held.
    script().orderPosition = 0xFFFFFFFFu;
    EXPECT_FALSE(engine->Music_GetPosition(768, &order, &row));
    EXPECT_EQ(order, 3);
}

// A stream read from a resource plays from the engine's copy, which must
// live until the stream is freed; caller memory stays the caller's.
TEST_F(SoundTest, StreamKeepsResourceDataUntilUnloaded)
{
    // The bytes vary along the buffer, so damaged contents do not pass for the original.
    std::string bytes(4096, '\0');
    for (size_t i = 0; i < bytes.size(); ++i)
        bytes[i] = static_cast<char>(i * 7 + 1);
    folder.write("theme.ogg", bytes);
    startSound();

    const QTM_Stream stream = engine->Stream_Load(windowsPath("theme.ogg").c_str(), 0);
    EXPECT_EQ(stream, 0x200u);
    EXPECT_EQ(engine->Stream_Play(stream, true, 75), 0x200u);
    const std::vector<std::string> loadAndPlay = calls();
    // Stops here on a wrong count, since the lines below index into the record.
    ASSERT_EQ(loadAndPlay.size(), 5u);
    EXPECT_THAT(loadAndPlay[0], ::testing::EndsWith(",0,4096,0x0)"));
    // The first call holds the address of the engine's copy and is compared by its end only; the
    // others can be matched whole. Unlike music, a stream is played with 1 as the last argument.
    EXPECT_THAT(std::vector<std::string>(loadAndPlay.begin() + 1, loadAndPlay.end()),
                ElementsAre("BASS_ChannelGetInfo(512)", "BASS_ChannelSetAttributes(512,44100,75,0)",
                            "BASS_ChannelSetFlags(512,0x14)", "BASS_ChannelPlay(512,1)"));
    clearCalls();
    engine->Stream_Unload(stream);
    // The record says whether the data was still whole when the stream was freed, so the engine
    // may release its copy only after this call.
    EXPECT_THAT(calls(), ElementsAre("BASS_StreamFree(512) data intact"));
    clearCalls();

    // Kept until sound stops, too.
    ASSERT_EQ(engine->Stream_Load(windowsPath("theme.ogg").c_str(), 0), 0x200u);
    // Sound ends with the stream still loaded. The copy has to outlast BASS_Free, the last library
    // call, as the stream may use it until then.
    engine->System_Finish();
    EXPECT_EQ(calls().back(), "BASS_Free() data intact");

    // Caller memory: unloading frees the stream and leaves the memory alone
    // (a second release of it would corrupt the heap).
    startSound();
    // A separate copy owned by the test, so that the comparison at the end has an original to go
    // by.
    std::vector<char> own(bytes.begin(), bytes.end());
    ASSERT_EQ(engine->Stream_Load(own.data(), static_cast<uint32_t>(own.size())), 0x200u);
    engine->Stream_Unload(0x200);
    EXPECT_EQ(calls().back(), "BASS_StreamFree(512) data intact");
    EXPECT_EQ(std::string(own.begin(), own.end()), bytes);
}

TEST_F(SoundTest, StreamThatCannotLoad)
{
    folder.write("bad.ogg", "junk");
    startSound();
    // The resource itself reads well; the refusal comes from the library, so the message speaks of
    // the stream and not of the resource.
    script().streamCreateResult = 0;
    EXPECT_EQ(engine->Stream_Load(windowsPath("bad.ogg").c_str(), 0), 0u);
    EXPECT_STREQ(engine->System_GetErrorText(), "Can't load stream");
}

TEST_F(SoundTest, ChannelOperationsCallTheLibrary)
{
    struct Case {
        const char* name;
        std::function<double(QTM*)> operation;
        std::vector<std::string> calls;
        double result;
    };
    // In the attribute calls -1 leaves frequency or volume as it is, and -101, just outside the
    // range of pan, leaves the pan. Pitch is a factor on the channel's 44100: 0.5 gives 22050 and
    // 2 gives 88200, while a negative pitch in a slide becomes -1. Slide times turn from seconds
    // into milliseconds, 0.25 into 250. Stopping all channels is followed by a start, because the
    // library's output would otherwise stay off for later sounds.
    const Case cases[] = {
        {"pan", [](QTM* e) { e->Channel_SetPan(9, -30); return 0.0; }, {"BASS_ChannelSetAttributes(9,-1,-1,-30)"}, 0},
        {"volume", [](QTM* e) { e->Channel_SetVolume(9, 50); return 0.0; },
         {"BASS_ChannelSetAttributes(9,-1,50,-101)"}, 0},
        {"pitch", [](QTM* e) { e->Channel_SetPitch(9, 0.5f); return 0.0; },
         {"BASS_ChannelGetInfo(9)", "BASS_ChannelSetAttributes(9,22050,-1,-101)"}, 0},
        {"pause", [](QTM* e) { e->Channel_Pause(9); return 0.0; }, {"BASS_ChannelPause(9)"}, 0},
        {"resume", [](QTM* e) { e->Channel_Resume(9); return 0.0; }, {"BASS_ChannelPlay(9,0)"}, 0},
        {"stop", [](QTM* e) { e->Channel_Stop(9); return 0.0; }, {"BASS_ChannelStop(9)"}, 0},
        {"pause all", [](QTM* e) { e->Channel_PauseAll(); return 0.0; }, {"BASS_Pause()"}, 0},
        {"resume all", [](QTM* e) { e->Channel_ResumeAll(); return 0.0; }, {"BASS_Start()"}, 0},
        {"stop all", [](QTM* e) { e->Channel_StopAll(); return 0.0; }, {"BASS_Stop()", "BASS_Start()"}, 0},
        {"playing", [](QTM* e) { return double(e->Channel_IsPlaying(9)); }, {"BASS_ChannelIsActive(9)"}, 1},
        {"length", [](QTM* e) { return double(e->Channel_GetLength(9)); },
         {"BASS_ChannelGetLength(9)", "BASS_ChannelBytes2Seconds(9,4000)"}, 1.5},
        {"position", [](QTM* e) { return double(e->Channel_GetPosition(9)); },
         {"BASS_ChannelGetPosition(9)", "BASS_ChannelBytes2Seconds(9,1234)"}, 1.5},
        {"set position", [](QTM* e) { e->Channel_SetPosition(9, 2.5f); return 0.0; },
         {"BASS_ChannelSeconds2Bytes(9,2.5)", "BASS_ChannelSetPosition(9,0x22b8)"}, 0},
        {"slide keeping pitch", [](QTM* e) { e->Channel_Slide(9, 0.25f, 40, -10, -1.0f); return 0.0; },
         {"BASS_ChannelGetInfo(9)", "BASS_ChannelSlideAttributes(9,-1,40,-10,250)"}, 0},
        {"slide with pitch", [](QTM* e) { e->Channel_Slide(9, 1.5f, 40, -10, 2.0f); return 0.0; },
         {"BASS_ChannelGetInfo(9)", "BASS_ChannelSlideAttributes(9,88200,40,-10,1500)"}, 0},
        {"sliding", [](QTM* e) { return double(e->Channel_IsSliding(9)); }, {"BASS_ChannelIsSliding(9)"}, 1},
    };
    startSound();
    for (const Case& c : cases) {
        // Comparing doubles exactly is fine here, as 0, 1 and 1.5 have exact binary forms.
        EXPECT_EQ(c.operation(engine), c.result) << c.name;
        EXPECT_THAT(calls(), ElementsAreArray(c.calls)) << c.name;
        clearCalls();
    }

    // Only state 1 is playing; any other activity is not.
    script().channelActive = 2;
    // Sliding is a plain yes or no, so 0 is its only negative answer, while activity has several
    // states besides playing.
    script().channelSliding = 0;
    EXPECT_FALSE(engine->Channel_IsPlaying(9));
    EXPECT_FALSE(engine->Channel_IsSliding(9));
}
