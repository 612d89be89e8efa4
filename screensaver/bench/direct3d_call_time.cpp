#include "screensaver/bench/direct3d_call_time.h"

#include "screensaver/bench/platform_call_time.h"
#include "screensaver/bench/thread_cpu_clock.h"

// The function tables as structures, so that slots are found by name.
#define CINTERFACE
#include <windows.h>

#include <d3d8.h>

#include <cstddef>

#include "testing/win/com_slot_override.h"

namespace {

double g_seconds = 0;
// When the texture locked last was locked (0: none is), and the time between
// the locks and unlocks of textures so far, on the thread's CPU clock.
double g_textureLocked = 0;
double g_textureHeldSeconds = 0;

// The timed slots, each with its own wrapper and the function it replaced.
enum Timed {
    // The values index g_original and select the wrapper.
    BeginScene, EndScene, Clear, DrawPrimitive, DrawIndexedPrimitive, Present,
    SurfaceLock, SurfaceUnlock, TextureLock, TextureUnlock, BufferLock, BufferUnlock, kTimedCount
};
void* g_original[kTimedCount];

template <Timed Which, typename... Arguments>
HRESULT WINAPI timed(void* object, Arguments... arguments)
{
    using Function = HRESULT(WINAPI*)(void*, Arguments...);
    if constexpr (Which == TextureUnlock) {
        if (g_textureLocked != 0)
            g_textureHeldSeconds += threadCpuSeconds() - g_textureLocked;
        g_textureLocked = 0;
    }
    HRESULT result;
    {
        PlatformCallTime time(g_seconds);
        result = reinterpret_cast<Function>(g_original[Which])(object, arguments...);
    }
    if constexpr (Which == TextureLock)
        g_textureLocked = SUCCEEDED(result) ? threadCpuSeconds() : 0;
    return result;
}

} // namespace

Direct3DCallTime::Direct3DCallTime() = default;
Direct3DCallTime::~Direct3DCallTime() = default;

double Direct3DCallTime::seconds()
{
    return g_seconds;
}

double Direct3DCallTime::textureHeldSeconds()
{
    return g_textureHeldSeconds;
}

bool Direct3DCallTime::install(void* object)
{
    auto* device = static_cast<IDirect3DDevice8*>(object);
    IDirect3DSurface8* surface = nullptr;
    IDirect3DTexture8* texture = nullptr;
    IDirect3DVertexBuffer8* buffer = nullptr;
    // Objects of each class, only for their tables.
    const bool made =
        device && SUCCEEDED(device->lpVtbl->GetBackBuffer(device, 0, D3DBACKBUFFER_TYPE_MONO, &surface)) &&
        SUCCEEDED(device->lpVtbl->CreateTexture(device, 1, 1, 1, 0, D3DFMT_A8R8G8B8, D3DPOOL_MANAGED, &texture)) &&
        SUCCEEDED(device->lpVtbl->CreateVertexBuffer(device, 32, D3DUSAGE_WRITEONLY, 0, D3DPOOL_DEFAULT, &buffer));
    if (made) {
        auto time = [this](void* on, std::size_t offset, Timed which, void* replacement) {
            overrides_.push_back(std::make_unique<ComSlotOverride>(on, offset / sizeof(void*), replacement));
            g_original[which] = overrides_.back()->original();
        };
        using Device = IDirect3DDevice8Vtbl;
        time(device, offsetof(Device, BeginScene), BeginScene, reinterpret_cast<void*>(&timed<BeginScene>));
        time(device, offsetof(Device, EndScene), EndScene, reinterpret_cast<void*>(&timed<EndScene>));
        time(device, offsetof(Device, Clear), Clear,
             reinterpret_cast<void*>(&timed<Clear, DWORD, const D3DRECT*, DWORD, D3DCOLOR, float, DWORD>));
        time(device, offsetof(Device, DrawPrimitive), DrawPrimitive,
             reinterpret_cast<void*>(&timed<DrawPrimitive, D3DPRIMITIVETYPE, UINT, UINT>));
        time(device, offsetof(Device, DrawIndexedPrimitive), DrawIndexedPrimitive,
             reinterpret_cast<void*>(&timed<DrawIndexedPrimitive, D3DPRIMITIVETYPE, UINT, UINT, UINT, UINT>));
        time(device, offsetof(Device, Present), Present,
             reinterpret_cast<void*>(&timed<Present, const RECT*, const RECT*, HWND, const RGNDATA*>));
        time(surface, offsetof(IDirect3DSurface8Vtbl, LockRect), SurfaceLock,
             reinterpret_cast<void*>(&timed<SurfaceLock, D3DLOCKED_RECT*, const RECT*, DWORD>));
        time(surface, offsetof(IDirect3DSurface8Vtbl, UnlockRect), SurfaceUnlock,
             reinterpret_cast<void*>(&timed<SurfaceUnlock>));
        time(texture, offsetof(IDirect3DTexture8Vtbl, LockRect), TextureLock,
             reinterpret_cast<void*>(&timed<TextureLock, UINT, D3DLOCKED_RECT*, const RECT*, DWORD>));
        time(texture, offsetof(IDirect3DTexture8Vtbl, UnlockRect), TextureUnlock,
             reinterpret_cast<void*>(&timed<TextureUnlock, UINT>));
        time(buffer, offsetof(IDirect3DVertexBuffer8Vtbl, Lock), BufferLock,
             reinterpret_cast<void*>(&timed<BufferLock, UINT, UINT, BYTE**, DWORD>));
        time(buffer, offsetof(IDirect3DVertexBuffer8Vtbl, Unlock), BufferUnlock,
             reinterpret_cast<void*>(&timed<BufferUnlock>));
    }
    if (surface)
        surface->lpVtbl->Release(surface);
    if (texture)
        texture->lpVtbl->Release(texture);
    if (buffer)
        buffer->lpVtbl->Release(buffer);
    return made;
}
