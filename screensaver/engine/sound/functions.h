/*
 * Holds the engine's route into the audio library: a table of function pointers and the one global
 * instance that the sound code calls through. lookUpAll in sound/library.cpp derives the exported
 * names from the member names, so renaming a member here changes what is looked up. Until sound
 * start has filled the table its pointers are null, which is why callers test isSoundLoaded()
 * before they use it.
 */
#pragma once

#include "screensaver/engine/sound/records.h"

#include <windows.h>

#include <cstdint>

// The audio library's functions, looked up by name in "bass.dll" when sound
// starts; the library is never linked, so this table is all the engine has.
struct SoundFunctions {
    using Handle = DWORD;
    using Bytes = uint64_t;

    // Looked up and called before the other members, because the high word of its result decides
    // whether the rest of the table is filled at all.
    DWORD(WINAPI* GetVersion)();
    const char*(WINAPI* GetDeviceDescription)(DWORD device);
    // As with the other members, the signature must match the library exactly: the looked-up
    // address is cast without a check, and under WINAPI on 32-bit Windows the callee removes the
    // arguments from the stack.
    BOOL(WINAPI* Init)(int32_t device, DWORD frequency, DWORD flags, HWND window, const GUID* classId);
    BOOL(WINAPI* Free)();
    BOOL(WINAPI* Start)();
    BOOL(WINAPI* Pause)();
    BOOL(WINAPI* Stop)();
    DWORD(WINAPI* SetConfig)(DWORD option, DWORD value);
    Handle(WINAPI* SampleLoad)(BOOL memory, const void* file, Bytes offset, DWORD length, DWORD maxPlaybacks,
                               DWORD flags);
    void*(WINAPI* SampleCreate)(DWORD length, DWORD frequency, DWORD channels, DWORD maxPlaybacks, DWORD flags);
    Handle(WINAPI* SampleCreateDone)();
    BOOL(WINAPI* SampleGetInfo)(Handle sample, SoundSampleInfo* info);
    Handle(WINAPI* SampleGetChannel)(Handle sample, BOOL onlyNew);
    BOOL(WINAPI* SampleFree)(Handle sample);
    Handle(WINAPI* MusicLoad)(BOOL memory, const void* file, Bytes offset, DWORD length, DWORD flags,
                              DWORD frequency);
    BOOL(WINAPI* MusicFree)(Handle music);
    DWORD(WINAPI* MusicGetOrders)(Handle music);
    // Two numbers in one result: the order in the low word and the row in the high word, so
    // 0x00100002 is order 2, row 16. All bits set means no position.
    DWORD(WINAPI* MusicGetOrderPosition)(Handle music);
    BOOL(WINAPI* MusicSetAttribute)(Handle music, DWORD attribute, DWORD value);
    DWORD(WINAPI* MusicGetAttribute)(Handle music, DWORD attribute);
    Handle(WINAPI* StreamCreateFile)(BOOL memory, const void* file, Bytes offset, Bytes length, DWORD flags);
    BOOL(WINAPI* StreamFree)(Handle stream);
    BOOL(WINAPI* ChannelGetInfo)(Handle channel, SoundChannelInfo* info);
    BOOL(WINAPI* ChannelGetAttributes)(Handle channel, DWORD* frequency, DWORD* volume, int32_t* pan);
    BOOL(WINAPI* ChannelSetAttributes)(Handle channel, int32_t frequency, int32_t volume, int32_t pan);
    BOOL(WINAPI* ChannelSlideAttributes)(Handle channel, int32_t frequency, int32_t volume, int32_t pan,
                                         DWORD milliseconds);
    DWORD(WINAPI* ChannelIsSliding)(Handle channel);
    BOOL(WINAPI* ChannelSetFlags)(Handle channel, DWORD flags);
    DWORD(WINAPI* ChannelGetData)(Handle channel, void* buffer, DWORD length);
    BOOL(WINAPI* ChannelPlay)(Handle channel, BOOL restart);
    BOOL(WINAPI* ChannelPause)(Handle channel);
    BOOL(WINAPI* ChannelStop)(Handle channel);
    DWORD(WINAPI* ChannelIsActive)(Handle channel);
    Bytes(WINAPI* ChannelGetLength)(Handle channel);
    Bytes(WINAPI* ChannelGetPosition)(Handle channel);
    BOOL(WINAPI* ChannelSetPosition)(Handle channel, Bytes position);
    Bytes(WINAPI* ChannelSeconds2Bytes)(Handle channel, float seconds);
    float(WINAPI* ChannelBytes2Seconds)(Handle channel, Bytes position);
};

// Process-wide, filled by sound start and emptied by sound stop.
extern SoundFunctions g_sound;
