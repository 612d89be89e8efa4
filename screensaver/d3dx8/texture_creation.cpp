// D3DXCheckTextureRequirements and D3DXCreateTexture.
#include "screensaver/d3dx8/d3dx8.h"
#include "screensaver/d3dx8/device_texture_support.h"
#include "screensaver/d3dx8/texture_shape.h"

namespace {

// Stands in for a width or height that is left to the default or whose pointer is null.
constexpr UINT kDefaultTextureSize = 256;

static_assert(D3DX_DEFAULT == UINT32_MAX, "the default argument has all bits set");

}  // namespace

// Each pointer is both input and output, and each may be null. Sizes and levels are written back
// only after the format is settled, so a D3DERR_NOTAVAILABLE answer leaves the caller's values as
// they were.
HRESULT WINAPI D3DXCheckTextureRequirements(IDirect3DDevice8* pDevice, UINT* pWidth,
                                            UINT* pHeight, UINT* pNumMipLevels, DWORD Usage,
                                            D3DFORMAT* pFormat, D3DPOOL /*Pool*/) {
  if (pDevice == nullptr) return D3DERR_INVALIDCALL;
  // Zero levels asks for the full chain: with nothing given, and limits that allow it, the result
  // is 256 × 256 with 9 levels.
  d3dx8::TextureShape wanted{kDefaultTextureSize, kDefaultTextureSize, 0};
  if (pWidth && !d3dx8::isDefaultArgument(*pWidth)) wanted.width = *pWidth;
  if (pHeight && !d3dx8::isDefaultArgument(*pHeight)) wanted.height = *pHeight;
  if (pNumMipLevels && !d3dx8::isDefaultArgument(*pNumMipLevels)) wanted.levels = *pNumMipLevels;
  const d3dx8::TextureShape shape = d3dx8::fitTextureShape(wanted, d3dx8::readTextureLimits(pDevice));

  if (pFormat) {
    // An unknown format becomes A8R8G8B8 before the device is asked. With no format pointer the
    // device's formats are not checked at all.
    D3DFORMAT format = *pFormat == D3DFMT_UNKNOWN ? D3DFMT_A8R8G8B8 : *pFormat;
    if (!d3dx8::deviceTakesTextureFormat(pDevice, Usage, format)) {
      // The nearest we can offer: 32 bits, with alpha when possible.
      if (d3dx8::deviceTakesTextureFormat(pDevice, Usage, D3DFMT_A8R8G8B8)) {
        format = D3DFMT_A8R8G8B8;
      } else if (d3dx8::deviceTakesTextureFormat(pDevice, Usage, D3DFMT_X8R8G8B8)) {
        format = D3DFMT_X8R8G8B8;
      } else {
        return D3DERR_NOTAVAILABLE;
      }
    }
    *pFormat = format;
  }
  if (pWidth) *pWidth = shape.width;
  if (pHeight) *pHeight = shape.height;
  if (pNumMipLevels) *pNumMipLevels = shape.levels;
  return D3D_OK;
}

// The parameters are passed on by address, so the texture is created with the adjusted size, level
// count and format, not the requested ones. The result pointer is cleared first and stays null
// when the requirements check fails.
HRESULT WINAPI D3DXCreateTexture(IDirect3DDevice8* pDevice, UINT Width, UINT Height,
                                 UINT MipLevels, DWORD Usage, D3DFORMAT Format, D3DPOOL Pool,
                                 IDirect3DTexture8** ppTexture) {
  if (ppTexture != nullptr) *ppTexture = nullptr;
  if (pDevice == nullptr || ppTexture == nullptr) return D3DERR_INVALIDCALL;
  HRESULT result =
      D3DXCheckTextureRequirements(pDevice, &Width, &Height, &MipLevels, Usage, &Format, Pool);
  if (FAILED(result)) return result;
  return IDirect3DDevice8_CreateTexture(pDevice, Width, Height, MipLevels, Usage, Format, Pool,
                                        ppTexture);
}
