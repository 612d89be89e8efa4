// A stand-in d3d8.dll that records what a program presents, for tests that
// cannot trust the X display (Wine keeps Direct3D drawing in a child window
// off it). Placed beside the program and loaded first with
// WINEDLLOVERRIDES="d3d8=n,b", it loads the system's d3d8.dll by its full
// path, forwards Direct3DCreate8 (noting the SDK version asked for) and
// patches three slots of the objects it hands out:
//   IDirect3D8::CreateDevice, IDirect3DDevice8::Reset  ask for a lockable
//       back buffer (D3DPRESENTFLAG_LOCKABLE_BACKBUFFER); the caller's
//       parameters are otherwise passed unchanged and its flags restored;
//   IDirect3DDevice8::Present  reads the back buffer before presenting and
//       appends one record to the log (frame_record.h has the format).
// Configuration (environment, Windows paths such as Z:\tmp\probe.log):
//   FRAME_PROBE_LOG                 the log file, appended to; no log without it
//   FRAME_PROBE_FRAMES_DIR          when set, whole frames are saved there as
//                                   frame-NNNNNN.bmp (NNNNNN: present count)
//   FRAME_PROBE_FRAME_INTERVAL_MS   least time between two saved frames
//                                   (default 1000; 0 saves every present)
//   FRAME_PROBE_MAX_FRAMES          most frames saved (default 200), which
//                                   bounds the disk a long run can take
//   FRAME_PROBE_COUNTERS_MS         when set, the process's private commit
//                                   and handle count are noted at a present
//                                   at most this often (for long runs)
//   FRAME_PROBE_REFUSE_DEVICE       when "1", CreateDevice fails with
//                                   D3DERR_NOTAVAILABLE, as on a machine
//                                   without a 3D driver (noted, never passed on)
//   FRAME_PROBE_FAULT_AFTER_PRESENTS  when set to N, the present after the
//                                   first N writes through a bad pointer
//                                   inside Present (an access violation, as
//                                   a faulty driver raises), noted first
// Test code only: nothing shipped links or carries it.
#define CINTERFACE
#include <windows.h>

#include <d3d8.h>

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "testing/frame_probe/frame_record.h"
#include "testing/win/com_slot_override.h"
#include "testing/win/process_counters.h"

namespace {

using CreateFunction = IDirect3D8*(WINAPI*)(UINT);
using CreateDeviceFunction = HRESULT(WINAPI*)(IDirect3D8*, UINT, D3DDEVTYPE, HWND, DWORD, D3DPRESENT_PARAMETERS*,
                                              IDirect3DDevice8**);
using ResetFunction = HRESULT(WINAPI*)(IDirect3DDevice8*, D3DPRESENT_PARAMETERS*);
using PresentFunction = HRESULT(WINAPI*)(IDirect3DDevice8*, const RECT*, const RECT*, HWND, const RGNDATA*);

CreateDeviceFunction systemCreateDevice = nullptr;
ResetFunction systemReset = nullptr;
PresentFunction systemPresent = nullptr;

frame_probe::FrameRecorder* recorder = nullptr;

std::string environment(const char* name)
{
    char value[MAX_PATH * 2] = "";
    const DWORD length = GetEnvironmentVariableA(name, value, sizeof(value));
    return length > 0 && length < sizeof(value) ? std::string(value, length) : std::string();
}

unsigned environmentNumber(const char* name, unsigned fallback)
{
    const std::string text = environment(name);
    return text.empty() ? fallback : static_cast<unsigned>(std::strtoul(text.c_str(), nullptr, 10));
}

frame_probe::FrameRecorder& theRecorder()
{
    if (!recorder) {
        frame_probe::FrameRecorder::Settings settings;
        settings.logPath = environment("FRAME_PROBE_LOG");
        settings.framesDirectory = environment("FRAME_PROBE_FRAMES_DIR");
        settings.frameIntervalMs = environmentNumber("FRAME_PROBE_FRAME_INTERVAL_MS", 1000);
        settings.maxFrames = environmentNumber("FRAME_PROBE_MAX_FRAMES", 200);
        settings.countersIntervalMs = environmentNumber("FRAME_PROBE_COUNTERS_MS", 0);
        recorder = new frame_probe::FrameRecorder(settings);
    }
    return *recorder;
}

// Objects of one class share their table, so one patch covers every object;
// it stays for the life of the process, as the probe does.
template <typename Function>
void patchSlot(void* object, std::size_t slot, Function hook, Function& original)
{
    if (ComSlotOverride::current(object, slot) == reinterpret_cast<void*>(hook))
        return;
    original = (new ComSlotOverride(object, slot, reinterpret_cast<void*>(hook)))->original<Function>();
}

HRESULT WINAPI probeReset(IDirect3DDevice8* device, D3DPRESENT_PARAMETERS* parameters)
{
    if (!parameters)
        return systemReset(device, parameters);
    const DWORD flags = parameters->Flags;
    parameters->Flags |= D3DPRESENTFLAG_LOCKABLE_BACKBUFFER;
    const HRESULT result = systemReset(device, parameters);
    parameters->Flags = flags;
    theRecorder().note("reset " + std::to_string(parameters->BackBufferWidth) + "x" +
                       std::to_string(parameters->BackBufferHeight) + " result=" +
                       std::to_string(static_cast<long>(result)));
    return result;
}

// An address no program maps; read through a volatile so that the compiler
// emits the store as written rather than a trap of its own.
volatile std::uintptr_t faultAddress = 0x10;

void faultAfterPresents()
{
    static const std::string limit = environment("FRAME_PROBE_FAULT_AFTER_PRESENTS");
    static unsigned presents = 0;
    if (limit.empty() || presents++ < std::strtoul(limit.c_str(), nullptr, 10))
        return;
    theRecorder().note("fault at present " + std::to_string(presents));
    *reinterpret_cast<volatile int*>(faultAddress) = 1;
}

HRESULT WINAPI probePresent(IDirect3DDevice8* device, const RECT* source, const RECT* destination, HWND window,
                            const RGNDATA* dirty)
{
    faultAfterPresents();
    IDirect3DSurface8* backBuffer = nullptr;
    if (SUCCEEDED(device->lpVtbl->GetBackBuffer(device, 0, D3DBACKBUFFER_TYPE_MONO, &backBuffer)) && backBuffer) {
        D3DSURFACE_DESC description = {};
        backBuffer->lpVtbl->GetDesc(backBuffer, &description);
        D3DLOCKED_RECT locked = {};
        frame_probe::BackBuffer view;
        view.width = description.Width;
        view.height = description.Height;
        view.format = static_cast<unsigned>(description.Format);
        if (SUCCEEDED(backBuffer->lpVtbl->LockRect(backBuffer, &locked, nullptr, D3DLOCK_READONLY))) {
            view.bits = static_cast<const unsigned char*>(locked.pBits);
            view.pitch = locked.Pitch;
            theRecorder().record(view);
            backBuffer->lpVtbl->UnlockRect(backBuffer);
        } else {
            theRecorder().record(view);
        }
        backBuffer->lpVtbl->Release(backBuffer);
    } else {
        theRecorder().note("present without a back buffer");
    }
    if (theRecorder().countersDue())
        theRecorder().noteCounters(process_counters::privateCommit(), process_counters::handleCount());
    return systemPresent(device, source, destination, window, dirty);
}

HRESULT WINAPI probeCreateDevice(IDirect3D8* direct3d, UINT adapter, D3DDEVTYPE type, HWND focus, DWORD behaviour,
                                 D3DPRESENT_PARAMETERS* parameters, IDirect3DDevice8** device)
{
    if (environment("FRAME_PROBE_REFUSE_DEVICE") == "1") {
        if (device)
            *device = nullptr;
        theRecorder().note("device refused");
        return D3DERR_NOTAVAILABLE;
    }
    if (!parameters)
        return systemCreateDevice(direct3d, adapter, type, focus, behaviour, parameters, device);
    const DWORD flags = parameters->Flags;
    parameters->Flags |= D3DPRESENTFLAG_LOCKABLE_BACKBUFFER;
    const HRESULT result = systemCreateDevice(direct3d, adapter, type, focus, behaviour, parameters, device);
    parameters->Flags = flags;
    // The local time, as the program's own log stamps its lines: which of
    // them came after the device can be told.
    SYSTEMTIME now;
    GetLocalTime(&now);
    char at[16];
    std::snprintf(at, sizeof at, "%02u:%02u:%02u.%03u", now.wHour, now.wMinute, now.wSecond, now.wMilliseconds);
    theRecorder().note("device " + std::to_string(parameters->BackBufferWidth) + "x" +
                       std::to_string(parameters->BackBufferHeight) + " windowed=" +
                       std::to_string(parameters->Windowed ? 1 : 0) + " result=" +
                       std::to_string(static_cast<long>(result)) + " at=" + at);
    if (SUCCEEDED(result) && device && *device) {
        patchSlot(*device, offsetof(IDirect3DDevice8Vtbl, Present) / sizeof(void*), &probePresent, systemPresent);
        patchSlot(*device, offsetof(IDirect3DDevice8Vtbl, Reset) / sizeof(void*), &probeReset, systemReset);
    }
    return result;
}

CreateFunction systemDirect3DCreate8()
{
    // Kept loaded for the life of the process, like the program's own copy.
    static HMODULE system = [] {
        char folder[MAX_PATH] = "";
        const UINT length = GetSystemDirectoryA(folder, MAX_PATH);
        if (length == 0 || length >= MAX_PATH)
            return static_cast<HMODULE>(nullptr);
        const std::string path = std::string(folder) + "\\d3d8.dll";
        HMODULE module = LoadLibraryA(path.c_str());
        theRecorder().note(std::string(module ? "forwarding to " : "cannot load ") + path);
        return module;
    }();
    if (!system)
        return nullptr;
    return reinterpret_cast<CreateFunction>(reinterpret_cast<void*>(GetProcAddress(system, "Direct3DCreate8")));
}

} // namespace

extern "C" __declspec(dllexport) IDirect3D8* WINAPI Direct3DCreate8(UINT sdkVersion)
{
    // The version the program asked for: tests check it.
    theRecorder().note("Direct3DCreate8 sdk=" + std::to_string(sdkVersion));
    const CreateFunction create = systemDirect3DCreate8();
    IDirect3D8* direct3d = create ? create(sdkVersion) : nullptr;
    if (direct3d) {
        patchSlot(direct3d, offsetof(IDirect3D8Vtbl, CreateDevice) / sizeof(void*), &probeCreateDevice,
                  systemCreateDevice);
    }
    return direct3d;
}
