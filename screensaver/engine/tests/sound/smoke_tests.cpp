#include "screensaver/engine/tests/sound/fixture.h"

#include <gmock/gmock.h>

using ::testing::ElementsAre;

// One run that the x86 build can afford: sound starts only when the engine
// finds every function under the plain name the library exports, and calls
// with 64-bit and floating-point arguments and results must arrive intact
// through the library's calling convention (an argument list of the wrong
// size there corrupts the caller's stack).
TEST_F(SoundTest, StartsAndCallsThroughEveryKindOfArgument)
{
    createWindow();
    clearCalls();
    switchSoundOn();
    EXPECT_THAT(calls(), ElementsAre("BASS_GetVersion()",
                                     initOnRealDevice(),
                                     "BASS_GetDeviceDescription(1)", "BASS_SetConfig(4,100)",
                                     "BASS_SetConfig(6,100)", "BASS_SetConfig(5,100)"));
    clearCalls();

    const char data[64] = {1, 2, 3};
    EXPECT_EQ(engine->Stream_Load(data, sizeof data), 0x200u);
    EXPECT_EQ(engine->Channel_GetPosition(9), 1.5f);
    engine->Channel_SetPosition(9, 2.5f);
    engine->Channel_Slide(9, 1.5f, 40, -10, 2.0f);
    engine->Stream_Unload(0x200);
    EXPECT_THAT(calls(), ElementsAre("BASS_StreamCreateFile(1," + text(data) + ",0,64,0x0)",
                                     "BASS_ChannelGetPosition(9)", "BASS_ChannelBytes2Seconds(9,1234)",
                                     "BASS_ChannelSeconds2Bytes(9,2.5)", "BASS_ChannelSetPosition(9,0x22b8)",
                                     "BASS_ChannelGetInfo(9)", "BASS_ChannelSlideAttributes(9,88200,40,-10,1500)",
                                     "BASS_StreamFree(512) data intact"));
    clearCalls();

    engine->System_Finish();
    EXPECT_THAT(calls(), ElementsAre("BASS_Stop()", "BASS_Free()"));
}
