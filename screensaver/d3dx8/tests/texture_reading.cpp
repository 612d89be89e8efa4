/*
 * Copies a texture level out of Direct3D row by row, either widened to 32-bit pixels or as raw
 * bytes, and builds DDS files in memory from a layout and a payload. Both readers lock the level
 * read-only, step from row to row by the lock's pitch, which may be longer than the row itself,
 * and unlock before returning. When the level cannot be described or locked they return before
 * filling anything.
 */
#include "screensaver/d3dx8/tests/texture_reading.h"

#include <algorithm>
#include <cstring>

#include "screensaver/d3dx8/pixel_format.h"

namespace d3dx8_test {

d3dx8::ArgbImage readLevel(IDirect3DTexture8* texture, UINT level) {
  d3dx8::ArgbImage image;
  D3DSURFACE_DESC desc;
  d3dx8::ChannelMasks masks;
  // The masks are looked up before the lock, so a format without masks leaves no lock to undo.
  if (FAILED(IDirect3DTexture8_GetLevelDesc(texture, level, &desc)) ||
      !d3dx8::masksOf(static_cast<d3dx8::PixelFormat>(desc.Format), masks)) {
    return image;
  }
  D3DLOCKED_RECT locked;
  if (FAILED(IDirect3DTexture8_LockRect(texture, level, &locked, nullptr, D3DLOCK_READONLY))) {
    return image;
  }
  image.width = desc.Width;
  image.height = desc.Height;
  for (UINT y = 0; y < desc.Height; ++y) {
    const auto* row = static_cast<const uint8_t*>(locked.pBits) + size_t(y) * locked.Pitch;
    for (UINT x = 0; x < desc.Width; ++x) {
      // The offset is in bytes: in a 16-bit format pixel 3 starts at byte 6.
      image.pixels.push_back(d3dx8::unpackToArgb(masks, row + x * masks.bitsPerPixel / 8));
    }
  }
  IDirect3DTexture8_UnlockRect(texture, level);
  return image;
}

// For block formats both counts are in blocks: an 8 × 8 DXT1 level is 2 rows of 16 bytes.
std::vector<uint8_t> readLevelBytes(IDirect3DTexture8* texture, UINT level, size_t rowBytes,
                                    UINT rows) {
  std::vector<uint8_t> bytes;
  D3DLOCKED_RECT locked;
  if (FAILED(IDirect3DTexture8_LockRect(texture, level, &locked, nullptr, D3DLOCK_READONLY))) {
    return bytes;
  }
  for (UINT row = 0; row < rows; ++row) {
    const auto* start = static_cast<const uint8_t*>(locked.pBits) + size_t(row) * locked.Pitch;
    bytes.insert(bytes.end(), start, start + rowBytes);
  }
  IDirect3DTexture8_UnlockRect(texture, level);
  return bytes;
}

std::vector<uint8_t> makeDds(uint32_t width, uint32_t height, const DdsLayout& layout,
                             const std::vector<uint8_t>& payload) {
  // The mark takes 4 bytes and the header 124. Header fields not put below stay 0, the mip level
  // count among them.
  std::vector<uint8_t> file(128 + payload.size(), 0);
  auto put = [&file](size_t offset, uint32_t value) {
    // DDS numbers are little-endian: 0x1007 becomes the bytes 07 10 00 00.
    for (int i = 0; i < 4; ++i) file[offset + i] = uint8_t(value >> (8 * i));
  };
  std::memcpy(file.data(), "DDS ", 4);
  put(4, 124);
  put(8, 0x1007);  // caps, height, width, pixel format
  put(12, height);
  put(16, width);
  put(76, 32);  // the pixel format block
  put(80, layout.pixelFlags);
  put(84, layout.fourCc);
  put(88, layout.bitCount);
  put(92, layout.red);
  put(96, layout.green);
  put(100, layout.blue);
  put(104, layout.alpha);
  put(108, 0x1000);  // a texture
  std::copy(payload.begin(), payload.end(), file.begin() + 128);
  return file;
}

}  // namespace d3dx8_test
