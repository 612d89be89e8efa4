// D3DXSaveSurfaceToFile, BMP only: read the surface back as 32-bit pixels and
// write them with the portable BMP writer.
#include <cstdio>

#include "screensaver/d3dx8/bmp_writer.h"
#include "screensaver/d3dx8/d3dx8.h"
#include "screensaver/d3dx8/pixel_format.h"

namespace {

// A surface that refuses to lock (a back buffer created without the lockable
// flag, a render target) is copied to a lockable image surface first.
HRESULT copyToImageSurface(IDirect3DSurface8* surface, const D3DSURFACE_DESC& desc,
                           IDirect3DSurface8** copy) {
  IDirect3DDevice8* device = nullptr;
  // GetDevice adds a reference to the device, so each path after this one has to reach the Release
  // below.
  if (FAILED(IDirect3DSurface8_GetDevice(surface, &device))) return D3DERR_INVALIDCALL;
  HRESULT result =
      IDirect3DDevice8_CreateImageSurface(device, desc.Width, desc.Height, desc.Format, copy);
  if (SUCCEEDED(result)) {
    // No rectangles and a count of 0 copy the whole surface. The copy has the same size and
    // format, so the caller's rectangle and masks fit it unchanged.
    result = IDirect3DDevice8_CopyRects(device, surface, nullptr, 0, *copy, nullptr);
    if (FAILED(result)) {
      IDirect3DSurface8_Release(*copy);
      *copy = nullptr;
    }
  }
  IDirect3DDevice8_Release(device);
  return result;
}

// Fills `image` so that the rectangle's top left pixel becomes (0, 0). The rectangle must be
// non-empty and inside the surface. A failed lock returns before `image` is touched, so the caller
// can try again with another surface.
HRESULT readPixels(IDirect3DSurface8* surface, const RECT& rect, const d3dx8::ChannelMasks& masks,
                   d3dx8::ArgbImage& image) {
  D3DLOCKED_RECT locked;
  HRESULT result = IDirect3DSurface8_LockRect(surface, &locked, &rect, D3DLOCK_READONLY);
  if (FAILED(result)) return result;
  image.width = rect.right - rect.left;
  image.height = rect.bottom - rect.top;
  image.pixels.resize(size_t(image.width) * image.height);
  const uint32_t step = masks.bitsPerPixel / 8;
  for (uint32_t y = 0; y < image.height; ++y) {
    // pBits already points at the rectangle's corner, so x and y count from 0. Lines are Pitch
    // bytes apart, which can be more than width * step: three 24-bit pixels take 9 bytes, but the
    // next line may start at 12.
    const uint8_t* line = static_cast<const uint8_t*>(locked.pBits) + size_t(y) * locked.Pitch;
    for (uint32_t x = 0; x < image.width; ++x) {
      image.pixels[size_t(y) * image.width + x] = d3dx8::unpackToArgb(masks, line + x * step);
    }
  }
  IDirect3DSurface8_UnlockRect(surface);
  return D3D_OK;
}

}  // namespace

HRESULT WINAPI D3DXSaveSurfaceToFile(LPCSTR pDestFile, D3DXIMAGE_FILEFORMAT DestFormat,
                                     IDirect3DSurface8* pSrcSurface,
                                     const PALETTEENTRY* /*pSrcPalette*/, const RECT* pSrcRect) {
  if (pDestFile == nullptr || pSrcSurface == nullptr || DestFormat != D3DXIFF_BMP) {
    return D3DERR_INVALIDCALL;
  }
  D3DSURFACE_DESC desc;
  if (FAILED(IDirect3DSurface8_GetDesc(pSrcSurface, &desc))) return D3DERR_INVALIDCALL;
  const auto format = static_cast<d3dx8::PixelFormat>(desc.Format);
  d3dx8::ChannelMasks masks;
  if (!d3dx8::masksOf(format, masks)) return D3DERR_INVALIDCALL;

  RECT rect = {0, 0, LONG(desc.Width), LONG(desc.Height)};
  if (pSrcRect != nullptr) {
    rect = *pSrcRect;
    // Right and bottom are exclusive: on a surface 640 wide, 0 to 640 is the full width, while 640
    // to 640 is empty and refused.
    if (rect.left < 0 || rect.top < 0 || rect.left >= rect.right || rect.top >= rect.bottom ||
        rect.right > LONG(desc.Width) || rect.bottom > LONG(desc.Height)) {
      return D3DERR_INVALIDCALL;
    }
  }

  d3dx8::ArgbImage image;
  HRESULT result = readPixels(pSrcSurface, rect, masks, image);
  if (FAILED(result)) {
    IDirect3DSurface8* copy = nullptr;
    result = copyToImageSurface(pSrcSurface, desc, &copy);
    if (FAILED(result)) return result;
    result = readPixels(copy, rect, masks, image);
    // Released before the result is checked, so a failed read does not leak the copy.
    IDirect3DSurface8_Release(copy);
    if (FAILED(result)) return result;
  }

  const std::vector<uint8_t> bmp = d3dx8::encodeBmp(image, masks.alpha != 0);
  // Opening with "wb" empties an existing file, so this waits until the pixels are read and
  // encoded.
  std::FILE* file = std::fopen(pDestFile, "wb");
  if (file == nullptr) return D3DERR_INVALIDCALL;
  const bool written = std::fwrite(bmp.data(), 1, bmp.size(), file) == bmp.size();
  // fclose writes out what is still buffered, so a full disk may show only here. It runs even
  // after a short write, which also closes the file before it is removed.
  const bool closed = std::fclose(file) == 0;
  if (!written || !closed) {
    std::remove(pDestFile);
    return D3DERR_INVALIDCALL;
  }
  return D3D_OK;
}
