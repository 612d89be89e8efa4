// A stand-in for the audio library: every function the engine looks up,
// with the library's calling convention. Each call is recorded as text
// "Name(arg,...)" so tests can check calls, order and arguments; results
// come from the script.

#include "screensaver/engine/tests/sound/stand_in/stand_in_script.h"

#include <cstdarg>
#include <cstdio>
#include <cstring>
#include <map>
#include <string>
#include <vector>

namespace {

// Read by the exported functions at the moment of each call, so a test can change a result between
// two engine calls.
StandInScript g_script;
std::vector<std::string> g_calls;

// Memory handed to stream creation, with a checksum taken then: when the
// stream is freed the record says whether the memory still holds the data.
struct WatchedData {
    // Points into the engine's or the test's memory and owns nothing; the check works only while
    // that memory can still be read.
    const unsigned char* data;
    size_t length;
    uint32_t checksum;
};
// Keyed by stream handle. The script gives the same handle until it is changed, so a second stream
// created meanwhile replaces the first one's entry.
std::map<DWORD, WatchedData> g_watched;
// Growing the outer vector moves the inner ones without moving their bytes, so pointers already
// handed to the engine stay valid until StandIn_Reset.
std::vector<std::vector<unsigned char>> g_sampleBuffers;

// The 32-bit FNV-1a hash. The order of the bytes counts as well as their values, and empty data
// gives the starting value.
uint32_t checksum(const unsigned char* data, size_t length)
{
    uint32_t sum = 2166136261u;
    for (size_t i = 0; i < length; ++i)
        sum = (sum ^ data[i]) * 16777619u;
    return sum;
}

// Hashes the memory as it is now and compares it with the hash from creation. A stream that is not
// watched gives an empty text, so its record line has no ending.
const char* intactness(DWORD stream)
{
    const auto found = g_watched.find(stream);
    if (found == g_watched.end())
        return "";
    const WatchedData& watched = found->second;
    return checksum(watched.data, watched.length) == watched.checksum ? " data intact" : " data changed";
}

// Takes a printf format, so the arguments must match it in type. A line longer than 511 characters
// is cut, not overrun.
void record(const char* format, ...)
{
    char line[512];
    va_list arguments;
    va_start(arguments, format);
    std::vsnprintf(line, sizeof line, format, arguments);
    va_end(arguments);
    g_calls.emplace_back(line);
}

// Uses the same %p format as the tests' own text helper, so that addresses compare equal as
// strings. Null is spelled out, because what %p prints for it depends on the runtime.
std::string pointer(const void* value)
{
    if (value == nullptr)
        return "null";
    char text[32];
    std::snprintf(text, sizeof text, "%p", value);
    return text;
}

// Gives the argument the exact type that %llu and %llx expect, whatever type uint64_t stands for.
unsigned long long wide(uint64_t value) { return static_cast<unsigned long long>(value); }

} // namespace

// C linkage keeps C++ type information out of the exported names, which are looked up as plain
// text.
#define EXPORT extern "C" __declspec(dllexport)

BOOL WINAPI DllMain(HINSTANCE, DWORD reason, LPVOID)
{
    // With no buffer the call returns the size needed, or 0 when the variable does not exist, so
    // its presence alone decides. Returning FALSE on attach makes LoadLibrary fail, which lets a
    // test act out a library that cannot be loaded.
    if (reason == DLL_PROCESS_ATTACH && GetEnvironmentVariableA(kStandInRefuseVariable, nullptr, 0) != 0)
        return FALSE;
    return TRUE;
}

// Assigns to the script in place, so a pointer from StandIn_Script stays valid. Sample buffers are
// released here, so no pointer to one may be used afterwards.
EXPORT void StandIn_Reset()
{
    g_script = StandInScript{};
    g_calls.clear();
    g_watched.clear();
    g_sampleBuffers.clear();
}

// Leaves the script and the watched memory alone, so a test can clear the record between loading a
// stream and freeing it and still get the data check.
EXPORT void StandIn_ClearCalls() { g_calls.clear(); }

EXPORT StandInScript* StandIn_Script() { return &g_script; }
EXPORT int StandIn_CallCount() { return static_cast<int>(g_calls.size()); }
// An index out of range gives an empty text. The pointer leads into the record and holds until the
// next recorded call or clear, so callers should copy it at once.
EXPORT const char* StandIn_Call(int index)
{
    return index >= 0 && index < StandIn_CallCount() ? g_calls[index].c_str() : "";
}

EXPORT DWORD WINAPI BASS_GetVersion()
{
    record("BASS_GetVersion()");
    return g_script.version;
}

EXPORT const char* WINAPI BASS_GetDeviceDescription(DWORD device)
{
    record("BASS_GetDeviceDescription(%lu)", device);
    return "Stand-in device";
}

EXPORT BOOL WINAPI BASS_Init(int32_t device, DWORD frequency, DWORD flags, HWND window, const GUID* classId)
{
    record("BASS_Init(%d,%lu,%lu,%s,%s)", device, frequency, flags, pointer(window).c_str(),
           pointer(classId).c_str());
    // Device 0 succeeds whatever the script says, so a test can make the real device fail and
    // still let a second attempt on device 0 go through.
    return device == 0 || !g_script.realDeviceFails;
}

EXPORT BOOL WINAPI BASS_Free()
{
    std::string line = "BASS_Free()";
    // Adds one ending for each stream still watched, so two streams left open give "BASS_Free()
    // data intact data intact". The check has to come before the map is cleared.
    for (const auto& watched : g_watched)
        line += intactness(watched.first);
    g_calls.push_back(line);
    g_watched.clear();
    return TRUE;
}

EXPORT BOOL WINAPI BASS_Start()
{
    record("BASS_Start()");
    return TRUE;
}

EXPORT BOOL WINAPI BASS_Pause()
{
    record("BASS_Pause()");
    return TRUE;
}

EXPORT BOOL WINAPI BASS_Stop()
{
    record("BASS_Stop()");
    return TRUE;
}

EXPORT DWORD WINAPI BASS_SetConfig(DWORD option, DWORD value)
{
    record("BASS_SetConfig(%lu,%lu)", option, value);
    // Returns the value just set; nothing is stored, so the record is the one trace of a setting.
    return value;
}

// The offset has 64 bits but the length 32, unlike stream creation, where both have 64. The
// declaration must agree with the engine's, since under the x86 convention the called function
// removes the arguments from the stack.
EXPORT DWORD WINAPI BASS_SampleLoad(BOOL memory, const void* file, uint64_t offset, DWORD length,
                                    DWORD maxPlaybacks, DWORD flags)
{
    record("BASS_SampleLoad(%d,%s,%llu,%lu,%lu,0x%lx)", memory, pointer(file).c_str(), wide(offset), length,
           maxPlaybacks, flags);
    return g_script.sampleLoadResult;
}

EXPORT void* WINAPI BASS_SampleCreate(DWORD length, DWORD frequency, DWORD channels, DWORD maxPlaybacks,
                                      DWORD flags)
{
    record("BASS_SampleCreate(%lu,%lu,%lu,%lu,0x%lx)", length, frequency, channels, maxPlaybacks, flags);
    if (g_script.sampleCreateFails)
        return nullptr;
    // The extra byte keeps the pointer non-null even for length 0; BASS_ChannelGetData takes it
    // off again when it works out the room.
    g_sampleBuffers.emplace_back(length + 1);
    return g_sampleBuffers.back().data();
}

EXPORT DWORD WINAPI BASS_SampleCreateDone()
{
    record("BASS_SampleCreateDone()");
    // A scripted 0 acts out a sample that was filled but could not be completed.
    return g_script.sampleCreateDoneResult;
}

EXPORT BOOL WINAPI BASS_SampleGetInfo(DWORD sample, SoundSampleInfo* info)
{
    record("BASS_SampleGetInfo(%lu)", sample);
    *info = g_script.sampleInfo;
    return TRUE;
}

EXPORT DWORD WINAPI BASS_SampleGetChannel(DWORD sample, BOOL onlyNew)
{
    record("BASS_SampleGetChannel(%lu,%d)", sample, onlyNew);
    return g_script.sampleChannel;
}

EXPORT BOOL WINAPI BASS_SampleFree(DWORD sample)
{
    record("BASS_SampleFree(%lu)", sample);
    return TRUE;
}

EXPORT DWORD WINAPI BASS_MusicLoad(BOOL memory, const void* file, uint64_t offset, DWORD length, DWORD flags,
                                   DWORD frequency)
{
    record("BASS_MusicLoad(%d,%s,%llu,%lu,0x%lx,%lu)", memory, pointer(file).c_str(), wide(offset), length, flags,
           frequency);
    return g_script.musicLoadResult;
}

EXPORT BOOL WINAPI BASS_MusicFree(DWORD music)
{
    record("BASS_MusicFree(%lu)", music);
    return TRUE;
}

EXPORT DWORD WINAPI BASS_MusicGetOrders(DWORD music)
{
    record("BASS_MusicGetOrders(%lu)", music);
    return g_script.orders;
}

EXPORT DWORD WINAPI BASS_MusicGetOrderPosition(DWORD music)
{
    record("BASS_MusicGetOrderPosition(%lu)", music);
    // Order and row packed in one value, as the script holds them; the engine takes them apart.
    return g_script.orderPosition;
}

EXPORT BOOL WINAPI BASS_MusicSetAttribute(DWORD music, DWORD attribute, DWORD value)
{
    record("BASS_MusicSetAttribute(%lu,0x%lx,%lu)", music, attribute, value);
    return TRUE;
}

EXPORT DWORD WINAPI BASS_MusicGetAttribute(DWORD music, DWORD attribute)
{
    record("BASS_MusicGetAttribute(%lu,0x%lx)", music, attribute);
    return g_script.musicAttribute;
}

EXPORT DWORD WINAPI BASS_StreamCreateFile(BOOL memory, const void* file, uint64_t offset, uint64_t length,
                                          DWORD flags)
{
    record("BASS_StreamCreateFile(%d,%s,%llu,%llu,0x%lx)", memory, pointer(file).c_str(), wide(offset), wide(length),
           flags);
    const DWORD stream = g_script.streamCreateResult;
    // Memory is watched only when a stream was really created from it. A failed creation leaves
    // nothing to check, and with the memory flag off the pointer would not lead to the data.
    if (stream != 0 && memory && file != nullptr) {
        const auto* bytes = static_cast<const unsigned char*>(file);
        g_watched[stream] = {bytes, static_cast<size_t>(length), checksum(bytes, static_cast<size_t>(length))};
    }
    return stream;
}

EXPORT BOOL WINAPI BASS_StreamFree(DWORD stream)
{
    // The check has to run before the entry is erased. It reads the memory itself, so whoever owns
    // the data must not release it before this call.
    record("BASS_StreamFree(%lu)%s", stream, intactness(stream));
    g_watched.erase(stream);
    return TRUE;
}

EXPORT BOOL WINAPI BASS_ChannelGetInfo(DWORD channel, SoundChannelInfo* info)
{
    record("BASS_ChannelGetInfo(%lu)", channel);
    *info = g_script.channelInfo;
    return TRUE;
}

// The frequency is the one BASS_ChannelGetInfo reports, so the two agree; volume and pan are
// fixed.
EXPORT BOOL WINAPI BASS_ChannelGetAttributes(DWORD channel, DWORD* frequency, DWORD* volume, int32_t* pan)
{
    record("BASS_ChannelGetAttributes(%lu)", channel);
    *frequency = g_script.channelInfo.frequency;
    *volume = 100;
    *pan = 0;
    return TRUE;
}

EXPORT BOOL WINAPI BASS_ChannelSetAttributes(DWORD channel, int32_t frequency, int32_t volume, int32_t pan)
{
    record("BASS_ChannelSetAttributes(%lu,%d,%d,%d)", channel, frequency, volume, pan);
    return TRUE;
}

EXPORT BOOL WINAPI BASS_ChannelSlideAttributes(DWORD channel, int32_t frequency, int32_t volume, int32_t pan,
                                               DWORD milliseconds)
{
    record("BASS_ChannelSlideAttributes(%lu,%d,%d,%d,%lu)", channel, frequency, volume, pan, milliseconds);
    return TRUE;
}

EXPORT DWORD WINAPI BASS_ChannelIsSliding(DWORD channel)
{
    record("BASS_ChannelIsSliding(%lu)", channel);
    return g_script.channelSliding;
}

EXPORT BOOL WINAPI BASS_ChannelSetFlags(DWORD channel, DWORD flags)
{
    record("BASS_ChannelSetFlags(%lu,0x%lx)", channel, flags);
    return TRUE;
}

// Writes what was asked for, up to the stream's length, into the buffer:
// an engine that asks for more than the sample buffer holds overruns it,
// and the record shows by how much.
EXPORT DWORD WINAPI BASS_ChannelGetData(DWORD channel, void* buffer, DWORD length)
{
    // Stays 0 for a buffer that BASS_SampleCreate did not hand out, so any length above 0 then
    // counts as an overrun.
    size_t room = 0;
    for (const auto& sample : g_sampleBuffers)
        if (sample.data() == buffer)
            room = sample.size() - 1;
    // For a sample created with 2000 bytes the room is 2000, so asking for 4000 is recorded with
    // the ending " overrun", while 2000 passes without one.
    record("BASS_ChannelGetData(%lu,%s,%lu)%s", channel, buffer == nullptr ? "null" : "sample buffer", length,
           length > room ? " overrun" : "");
    const uint64_t written = length < g_script.channelLength ? length : g_script.channelLength;
    // A request that is too long writes nothing, so the mistake shows up as a failed comparison
    // and not as a damaged heap.
    if (length <= room)
        std::memset(buffer, 0x5A, static_cast<size_t>(written));
    return static_cast<DWORD>(written);
}

EXPORT BOOL WINAPI BASS_ChannelPlay(DWORD channel, BOOL restart)
{
    record("BASS_ChannelPlay(%lu,%d)", channel, restart);
    return TRUE;
}

EXPORT BOOL WINAPI BASS_ChannelPause(DWORD channel)
{
    record("BASS_ChannelPause(%lu)", channel);
    return TRUE;
}

EXPORT BOOL WINAPI BASS_ChannelStop(DWORD channel)
{
    record("BASS_ChannelStop(%lu)", channel);
    return TRUE;
}

EXPORT DWORD WINAPI BASS_ChannelIsActive(DWORD channel)
{
    record("BASS_ChannelIsActive(%lu)", channel);
    // Passes on the state as a number, so telling playing from other states is left to the engine.
    return g_script.channelActive;
}

EXPORT uint64_t WINAPI BASS_ChannelGetLength(DWORD channel)
{
    record("BASS_ChannelGetLength(%lu)", channel);
    // The same value limits what BASS_ChannelGetData delivers, so a stream never yields more than
    // the length it states.
    return g_script.channelLength;
}

EXPORT uint64_t WINAPI BASS_ChannelGetPosition(DWORD channel)
{
    record("BASS_ChannelGetPosition(%lu)", channel);
    return g_script.channelPosition;
}

EXPORT BOOL WINAPI BASS_ChannelSetPosition(DWORD channel, uint64_t position)
{
    // Printed in hexadecimal because music positions are packed: 0x80070003 shows row 7 and order
    // 3 directly, and a byte position of 8888 appears as 0x22b8.
    record("BASS_ChannelSetPosition(%lu,0x%llx)", channel, wide(position));
    return TRUE;
}

// The result is the script's fixed number and is not worked out from the seconds; a test sees the
// seconds in the record and the result in the call that uses it.
EXPORT uint64_t WINAPI BASS_ChannelSeconds2Bytes(DWORD channel, float seconds)
{
    record("BASS_ChannelSeconds2Bytes(%lu,%g)", channel, static_cast<double>(seconds));
    return g_script.secondsInBytes;
}

EXPORT float WINAPI BASS_ChannelBytes2Seconds(DWORD channel, uint64_t position)
{
    record("BASS_ChannelBytes2Seconds(%lu,%llu)", channel, wide(position));
    // Fixed as well, so positions 4000 and 1234 both come back as the same number of seconds, and
    // the record shows which one was asked for.
    return g_script.bytesInSeconds;
}
