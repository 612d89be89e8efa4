/*
 * Asks the device what textures it can hold: size and mipmap limits from its caps, and whether it
 * takes a given format for a given usage.
 */
#include "screensaver/d3dx8/device_texture_support.h"

namespace d3dx8 {

TextureLimits readTextureLimits(IDirect3DDevice8* device) {
  TextureLimits limits;
  D3DCAPS8 caps;
  // When the caps cannot be read, the caller gets the default-constructed limits.
  if (FAILED(IDirect3DDevice8_GetDeviceCaps(device, &caps))) return limits;
  // NONPOW2CONDITIONAL only allows such textures with clamp addressing and one
  // level; the engine wraps, so any POW2 device gets power-of-two sizes.
  limits.powerOfTwoOnly = (caps.TextureCaps & D3DPTEXTURECAPS_POW2) != 0;
  limits.squareOnly = (caps.TextureCaps & D3DPTEXTURECAPS_SQUAREONLY) != 0;
  limits.mipmaps = (caps.TextureCaps & D3DPTEXTURECAPS_MIPMAP) != 0;
  limits.maxWidth = caps.MaxTextureWidth;
  limits.maxHeight = caps.MaxTextureHeight;
  return limits;
}

bool deviceTakesTextureFormat(IDirect3DDevice8* device, DWORD usage, D3DFORMAT format) {
  IDirect3D8* direct3d = nullptr;
  // GetDirect3D adds a reference to the object it returns; the release at the end gives it back
  // whether or not the queries between succeed.
  if (FAILED(IDirect3DDevice8_GetDirect3D(device, &direct3d))) return false;
  D3DDEVICE_CREATION_PARAMETERS creation;
  D3DDISPLAYMODE mode;
  bool takes = false;
  if (SUCCEEDED(IDirect3DDevice8_GetCreationParameters(device, &creation)) &&
      SUCCEEDED(IDirect3DDevice8_GetDisplayMode(device, &mode))) {
    // Asked for the device's own adapter and type against the current display format, since the
    // answer can differ with each of them.
    takes = SUCCEEDED(IDirect3D8_CheckDeviceFormat(direct3d, creation.AdapterOrdinal,
                                                   creation.DeviceType, mode.Format, usage,
                                                   D3DRTYPE_TEXTURE, format));
  }
  IDirect3D8_Release(direct3d);
  return takes;
}

}  // namespace d3dx8
