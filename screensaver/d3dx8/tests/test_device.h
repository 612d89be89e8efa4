// One windowed Direct3D 8 device for the whole test program (a device takes
// a while to create under Wine): a plain window, D3DSWAPEFFECT_DISCARD and a
// lockable back buffer.
#pragma once
#include <windows.h>
#include <d3d8.h>

namespace d3dx8_test {

constexpr UINT kBackBufferWidth = 64;
constexpr UINT kBackBufferHeight = 32;

// Null when no device could be made; tests then fail with a message.
IDirect3DDevice8* testDevice();

// Whether the device can make textures of the format (against the desktop format).
bool deviceTakes(D3DFORMAT format, DWORD usage = 0);

D3DCAPS8 deviceCaps();

}  // namespace d3dx8_test
