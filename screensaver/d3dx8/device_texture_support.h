// What a Direct3D 8 device can do with textures, read through the device
// the caller gives us.
#pragma once
#include <windows.h>
#include <d3d8.h>

#include "screensaver/d3dx8/texture_shape.h"

namespace d3dx8 {

TextureLimits readTextureLimits(IDirect3DDevice8* device);

// Whether textures of this format and usage can be created on the device
// (checked against the adapter's current display format).
bool deviceTakesTextureFormat(IDirect3DDevice8* device, DWORD usage, D3DFORMAT format);

}  // namespace d3dx8
