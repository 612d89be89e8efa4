/*
 * Unpacks 4 × 4 DXT blocks in up to two passes over the same 16 texels: the colour pass assigns
 * whole pixels, then for DXT3 and DXT5 an alpha pass replaces just the top byte, so it has to come
 * second. decodeDxtImage checks the format, the dimensions and the byte count before it touches
 * the output image, then walks the blocks row by row. Nothing is kept from one block to the next.
 */
#include "screensaver/d3dx8/dxt_blocks.h"

namespace d3dx8 {
namespace {

uint32_t read16(const uint8_t* p) { return uint32_t(p[0]) | uint32_t(p[1]) << 8; }

// Repeats each field's top bits in the low ones so that a full field reaches 255: red 31 gives 248
// | 7 = 255, red 16 gives 128 | 4 = 132.
void expand565(uint32_t c, uint32_t rgb[3]) {
  const uint32_t r = (c >> 11) & 0x1F, g = (c >> 5) & 0x3F, b = c & 0x1F;
  rgb[0] = r << 3 | r >> 2;
  rgb[1] = g << 2 | g >> 4;
  rgb[2] = b << 3 | b >> 2;
}

uint32_t argb(uint32_t a, const uint32_t rgb[3]) {
  return a << 24 | rgb[0] << 16 | rgb[1] << 8 | rgb[2];
}

// The colour half shared by all three formats. Only DXT1 knows the
// three-colour mode with a transparent fourth entry.
void decodeColours(const uint8_t* block, bool dxt1, uint32_t texels[16]) {
  const uint32_t c0 = read16(block), c1 = read16(block + 2);
  uint32_t e0[3], e1[3];
  expand565(c0, e0);
  expand565(c1, e1);
  uint32_t palette[4];
  palette[0] = argb(0xFF, e0);
  palette[1] = argb(0xFF, e1);
  uint32_t mixed[3];
  // The raw 16-bit values are compared, and equal ones take the three-colour branch. With c0 =
  // 0xF800 and c1 = 0x001F, entries 2 and 3 are (170, 0, 85) and (85, 0, 170); swapped, entry 2 is
  // (127, 0, 127) and entry 3 transparent.
  if (!dxt1 || c0 > c1) {
    for (int i = 0; i < 3; ++i) mixed[i] = (2 * e0[i] + e1[i]) / 3;
    palette[2] = argb(0xFF, mixed);
    for (int i = 0; i < 3; ++i) mixed[i] = (e0[i] + 2 * e1[i]) / 3;
    palette[3] = argb(0xFF, mixed);
  } else {
    for (int i = 0; i < 3; ++i) mixed[i] = (e0[i] + e1[i]) / 2;
    palette[2] = argb(0xFF, mixed);
    palette[3] = 0;
  }
  const uint32_t indices = uint32_t(block[4]) | uint32_t(block[5]) << 8 |
                           uint32_t(block[6]) << 16 | uint32_t(block[7]) << 24;
  for (int i = 0; i < 16; ++i) texels[i] = palette[(indices >> (2 * i)) & 3];
}

void setAlpha(uint32_t& texel, uint32_t alpha) { texel = (texel & 0x00FFFFFF) | alpha << 24; }

void decodeExplicitAlpha(const uint8_t* block, uint32_t texels[16]) {
  for (int i = 0; i < 16; ++i) {
    // The low nibble belongs to the left texel of each pair; times 17, 15 becomes 255.
    const uint32_t nibble = (block[i / 2] >> (4 * (i % 2))) & 0xF;
    setAlpha(texels[i], nibble * 17);
  }
}

void decodeInterpolatedAlpha(const uint8_t* block, uint32_t texels[16]) {
  const uint32_t a0 = block[0], a1 = block[1];
  uint32_t palette[8] = {a0, a1};
  // For a0 = 200 and a1 = 60, entry 2 is (6 · 200 + 60) / 7 = 180. The other order has four blends
  // and gives up two entries to exact 0 and 255.
  if (a0 > a1) {
    for (uint32_t i = 1; i < 7; ++i) palette[i + 1] = ((7 - i) * a0 + i * a1) / 7;
  } else {
    for (uint32_t i = 1; i < 5; ++i) palette[i + 1] = ((5 - i) * a0 + i * a1) / 5;
    palette[6] = 0;
    palette[7] = 255;
  }
  // Sixteen 3-bit indices take 48 bits and some straddle two bytes, so they are joined before any
  // is read.
  uint64_t indices = 0;
  for (int i = 0; i < 6; ++i) indices |= uint64_t(block[2 + i]) << (8 * i);
  for (int i = 0; i < 16; ++i) setAlpha(texels[i], palette[(indices >> (3 * i)) & 7]);
}

}  // namespace

size_t dxtBlockSize(PixelFormat format) {
  return format == PixelFormat::Dxt1 ? 8 : 16;
}

void decodeDxtBlock(PixelFormat format, const uint8_t* block, uint32_t texels[16]) {
  switch (format) {
    case PixelFormat::Dxt1:
      decodeColours(block, true, texels);
      break;
    case PixelFormat::Dxt3:
      decodeColours(block + 8, false, texels);
      decodeExplicitAlpha(block, texels);
      break;
    // Any other format is read as DXT5, so the caller must rule out uncompressed ones first, as
    // decodeDxtImage does.
    default:
      decodeColours(block + 8, false, texels);
      decodeInterpolatedAlpha(block, texels);
      break;
  }
}

bool decodeDxtImage(PixelFormat format, const uint8_t* blocks, size_t size, uint32_t width,
                    uint32_t height, ArgbImage& image) {
  if (!isBlockCompressed(format) || !imageSizeAcceptable(width, height)) return false;
  const uint32_t blocksWide = (width + 3) / 4, blocksHigh = (height + 3) / 4;
  const size_t blockSize = dxtBlockSize(format);
  // Dividing avoids a multiplication by blockSize that could overflow, and a partial block at the
  // end does not count.
  if (size / blockSize < size_t(blocksWide) * blocksHigh) return false;
  image.width = width;
  image.height = height;
  image.pixels.assign(size_t(width) * height, 0);
  uint32_t texels[16];
  for (uint32_t by = 0; by < blocksHigh; ++by) {
    for (uint32_t bx = 0; bx < blocksWide; ++bx) {
      decodeDxtBlock(format, blocks + (size_t(by) * blocksWide + bx) * blockSize, texels);
      // Blocks on the right and bottom edges may hang over the picture.
      for (uint32_t ty = 0; ty < 4 && by * 4 + ty < height; ++ty) {
        for (uint32_t tx = 0; tx < 4 && bx * 4 + tx < width; ++tx) {
          image.pixels[size_t(by * 4 + ty) * width + bx * 4 + tx] = texels[ty * 4 + tx];
        }
      }
    }
  }
  return true;
}

}  // namespace d3dx8
