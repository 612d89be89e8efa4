// Pixel layouts that image files and Direct3D 8 surfaces store, described by
// channel masks so one unpacking routine serves both.
#pragma once
#include <cstddef>
#include <cstdint>

namespace d3dx8 {

// The values are the D3DFORMAT codes of the same layouts, so the Direct3D side
// can convert with a cast; the portable code never needs the Windows headers.
enum class PixelFormat : uint32_t {
  Unknown = 0,
  R8G8B8 = 20,
  A8R8G8B8 = 21,
  X8R8G8B8 = 22,
  R5G6B5 = 23,
  X1R5G5B5 = 24,
  A1R5G5B5 = 25,
  A4R4G4B4 = 26,
  A8 = 28,
  X4R4G4B4 = 30,
  L8 = 50,
  A8L8 = 51,
  Dxt1 = 0x31545844,  // 'DXT1'
  Dxt3 = 0x33545844,  // 'DXT3'
  Dxt5 = 0x35545844,  // 'DXT5'
};

// Where the channels of one uncompressed pixel sit in its little-endian word.
// A luminance layout has the same mask in red, green and blue.
struct ChannelMasks {
  uint32_t bitsPerPixel;
  uint32_t red, green, blue, alpha;
};

// The masks of an uncompressed format; false for compressed or unknown ones.
bool masksOf(PixelFormat format, ChannelMasks& masks);

// The known format with exactly these masks, or Unknown.
PixelFormat formatWithMasks(const ChannelMasks& masks);

bool isBlockCompressed(PixelFormat format);
bool hasAlpha(PixelFormat format);

// Bytes per pixel of an uncompressed format (0 for others).
uint32_t bytesPerPixel(PixelFormat format);

// Reads one pixel of the given layout and widens it to 0xAARRGGBB; a layout
// without alpha gives opaque pixels.
uint32_t unpackToArgb(const ChannelMasks& masks, const uint8_t* pixel);

}  // namespace d3dx8

namespace d3dx8 {

// The opposite of unpackToArgb: narrows 0xAARRGGBB into the layout; a
// luminance layout takes the weighted grey of red, green and blue.
void packFromArgb(const ChannelMasks& masks, uint32_t argb, uint8_t* pixel);

}  // namespace d3dx8
