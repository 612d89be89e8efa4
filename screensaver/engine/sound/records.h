#pragma once

#include <windows.h>

#include <cstdint>

// Information records the audio library fills in. Only the leading words
// are read; the rest is room for whatever else the library writes.
struct SoundSampleInfo {
    DWORD frequency; // default frequency
    DWORD volume;
    int32_t pan;
    DWORD flags;
    DWORD rest[28];
};

struct SoundChannelInfo {
    DWORD frequency;
    DWORD channels;
    DWORD flags;
    DWORD rest[29];
};

namespace sound_flag {
constexpr DWORD EightBits = 0x1;
constexpr DWORD Loop = 0x4;
} // namespace sound_flag
