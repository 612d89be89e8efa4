#pragma once

#include "screensaver/engine/sound/records.h"

#include <windows.h>

#include <cstdint>

// What the stand-in audio library answers, set by the tests through
// StandIn_Script() before they drive the engine. StandIn_Reset() restores
// these defaults and clears the call record.
struct StandInScript {
    DWORD version = 0x02030000;
    bool realDeviceFails = false;
    DWORD sampleLoadResult = 0x100;
    bool sampleCreateFails = false;
    DWORD sampleCreateDoneResult = 0x101;
    DWORD streamCreateResult = 0x200;
    DWORD musicLoadResult = 0x300;
    DWORD sampleChannel = 0x400;
    SoundSampleInfo sampleInfo = {22050, 0, 0, 0x4 | 0x20, {}};
    SoundChannelInfo channelInfo = {44100, 2, 0x10, {}};
    uint64_t channelLength = 4000;
    uint64_t channelPosition = 1234;
    uint64_t secondsInBytes = 8888;
    float bytesInSeconds = 1.5f;
    DWORD orderPosition = 0x00070003; // row 7, order 3
    DWORD orders = 12;
    DWORD musicAttribute = 64;
    DWORD channelActive = 1;
    DWORD channelSliding = 1;
};

// Control exports (cdecl, plain names), reached by GetProcAddress.
using StandInResetFunction = void (*)();
using StandInClearCallsFunction = void (*)();
using StandInScriptFunction = StandInScript* (*)();
using StandInCallCountFunction = int (*)();
using StandInCallFunction = const char* (*)(int index);

// Loading the stand-in fails while this variable is set, as if it were
// missing.
constexpr const char* kStandInRefuseVariable = "SOUND_STAND_IN_REFUSE";
