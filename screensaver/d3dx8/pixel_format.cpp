/*
 * Describes uncompressed pixel formats by bit masks and converts single pixels to and from
 * 0xAARRGGBB with them. One table serves the lookups in both directions, and hasAlpha and
 * bytesPerPixel get their answers through it; block-compressed formats have no row there and are
 * handled apart. A pixel's bytes form a word with the lowest byte first, from which channel takes
 * fields out and into which placeChannel puts them.
 */
#include "screensaver/d3dx8/pixel_format.h"

namespace d3dx8 {
namespace {

struct KnownLayout {
  PixelFormat format;
  ChannelMasks masks;
};

// Each row needs its own set of masks, because formatWithMasks returns the first match. Equal
// non-zero red, green and blue masks mark a luminance format for packFromArgb.
constexpr KnownLayout kLayouts[] = {
    {PixelFormat::A8R8G8B8, {32, 0x00FF0000, 0x0000FF00, 0x000000FF, 0xFF000000}},
    {PixelFormat::X8R8G8B8, {32, 0x00FF0000, 0x0000FF00, 0x000000FF, 0}},
    {PixelFormat::R8G8B8, {24, 0xFF0000, 0x00FF00, 0x0000FF, 0}},
    {PixelFormat::R5G6B5, {16, 0xF800, 0x07E0, 0x001F, 0}},
    {PixelFormat::X1R5G5B5, {16, 0x7C00, 0x03E0, 0x001F, 0}},
    {PixelFormat::A1R5G5B5, {16, 0x7C00, 0x03E0, 0x001F, 0x8000}},
    {PixelFormat::A4R4G4B4, {16, 0x0F00, 0x00F0, 0x000F, 0xF000}},
    {PixelFormat::X4R4G4B4, {16, 0x0F00, 0x00F0, 0x000F, 0}},
    {PixelFormat::A8, {8, 0, 0, 0, 0xFF}},
    {PixelFormat::L8, {8, 0xFF, 0xFF, 0xFF, 0}},
    {PixelFormat::A8L8, {16, 0x00FF, 0x00FF, 0x00FF, 0xFF00}},
};

// Scales the masked field of a pixel to 8 bits, replicating its top bits so
// that a full field becomes 255.
uint32_t channel(uint32_t word, uint32_t mask) {
  // Without this the search for the lowest set bit would never find one.
  if (mask == 0) return 0;
  int shift = 0;
  while (!((mask >> shift) & 1)) ++shift;
  uint32_t field = mask >> shift;
  int bits = 0;
  while (bits < 32 && ((field >> bits) & 1)) ++bits;
  uint32_t value = (word & mask) >> shift;
  if (bits >= 8) return (value >> (bits - 8)) & 0xFF;
  uint32_t result = 0;
  // A 5-bit 16 becomes 1000010000 after two rounds; dropping the two extra bits leaves 10000100,
  // or 132. A 1-bit field gives 0 or 255.
  for (int filled = 0; filled < 8; filled += bits) {
    result = (result << bits) | value;
  }
  // The loop may overshoot 8 bits; keep the top ones.
  int total = ((8 + bits - 1) / bits) * bits;
  return (result >> (total - 8)) & 0xFF;
}

}  // namespace

bool masksOf(PixelFormat format, ChannelMasks& masks) {
  for (const auto& layout : kLayouts) {
    if (layout.format == format) {
      masks = layout.masks;
      return true;
    }
  }
  return false;
}

PixelFormat formatWithMasks(const ChannelMasks& masks) {
  for (const auto& layout : kLayouts) {
    const ChannelMasks& m = layout.masks;
    if (m.bitsPerPixel == masks.bitsPerPixel && m.red == masks.red && m.green == masks.green &&
        m.blue == masks.blue && m.alpha == masks.alpha) {
      return layout.format;
    }
  }
  return PixelFormat::Unknown;
}

bool isBlockCompressed(PixelFormat format) {
  return format == PixelFormat::Dxt1 || format == PixelFormat::Dxt3 || format == PixelFormat::Dxt5;
}

// All three DXT formats count as having alpha, DXT1 for its transparent palette entry; a format
// unknown to both checks has none.
bool hasAlpha(PixelFormat format) {
  ChannelMasks masks;
  if (masksOf(format, masks)) return masks.alpha != 0;
  return isBlockCompressed(format);
}

// Gives 0 for DXT and unknown formats, which have no size per pixel here.
uint32_t bytesPerPixel(PixelFormat format) {
  ChannelMasks masks;
  return masksOf(format, masks) ? masks.bitsPerPixel / 8 : 0;
}

uint32_t unpackToArgb(const ChannelMasks& masks, const uint8_t* pixel) {
  uint32_t word = 0;
  for (uint32_t i = 0; i < masks.bitsPerPixel / 8; ++i) word |= uint32_t(pixel[i]) << (8 * i);
  // A format without alpha is opaque, whereas channel would give 0 for an empty mask.
  uint32_t a = masks.alpha ? channel(word, masks.alpha) : 0xFF;
  return a << 24 | channel(word, masks.red) << 16 | channel(word, masks.green) << 8 |
         channel(word, masks.blue);
}

}  // namespace d3dx8

namespace d3dx8 {
namespace {

uint32_t placeChannel(uint32_t value8, uint32_t mask) {
  if (mask == 0) return 0;
  int shift = 0;
  while (!((mask >> shift) & 1)) ++shift;
  int bits = 0;
  while (bits < 32 - shift && ((mask >> (shift + bits)) & 1)) ++bits;
  // Narrow fields keep the top bits without rounding, so 132 in 5 bits is 16, which channel
  // expands to 132 again.
  const uint32_t field = bits >= 8 ? value8 << (bits - 8) : value8 >> (8 - bits);
  return (field << shift) & mask;
}

}  // namespace

void packFromArgb(const ChannelMasks& masks, uint32_t argb, uint8_t* pixel) {
  const uint32_t a = argb >> 24, r = (argb >> 16) & 0xFF, g = (argb >> 8) & 0xFF, b = argb & 0xFF;
  uint32_t word = placeChannel(a, masks.alpha);
  // Luminance shares one field, so the colours are blended rather than merged bit by bit. The
  // weights add up to 256, which keeps white at 255; pure green gives 149. The zero test keeps
  // alpha-only formats out.
  if (masks.red != 0 && masks.red == masks.green && masks.green == masks.blue) {
    word |= placeChannel((r * 77 + g * 150 + b * 29 + 128) >> 8, masks.red);
  } else {
    word |= placeChannel(r, masks.red) | placeChannel(g, masks.green) | placeChannel(b, masks.blue);
  }
  for (uint32_t i = 0; i < masks.bitsPerPixel / 8; ++i) pixel[i] = uint8_t(word >> (8 * i));
}

}  // namespace d3dx8
