/*
 * Serialises an ArgbImage into a complete BMP file in memory: both headers first, then the rows
 * from last to first, with every multi-byte field written low byte first through put16 and put32.
 */
#include "screensaver/d3dx8/bmp_writer.h"

namespace d3dx8 {
namespace {

void put16(std::vector<uint8_t>& out, uint32_t v) {
  out.push_back(uint8_t(v));
  out.push_back(uint8_t(v >> 8));
}

void put32(std::vector<uint8_t>& out, uint32_t v) {
  put16(out, v & 0xFFFF);
  put16(out, v >> 16);
}

}  // namespace

std::vector<uint8_t> encodeBmp(const ArgbImage& image, bool keepAlpha) {
  constexpr uint32_t kFileHeaderSize = 14, kInfoHeaderSize = 40;
  const uint32_t bytesPerPixel = keepAlpha ? 4 : 3;
  // Rounds the row up to a multiple of four bytes: at 24 bits, 3 pixels take 9 bytes and the row
  // 12; at 32 bits nothing is added.
  const uint32_t rowSize = (image.width * bytesPerPixel + 3) & ~3u;
  const uint32_t pixelBytes = rowSize * image.height;
  const uint32_t offset = kFileHeaderSize + kInfoHeaderSize;

  std::vector<uint8_t> out;
  out.reserve(offset + pixelBytes);
  out.push_back('B');
  out.push_back('M');
  put32(out, offset + pixelBytes);
  put32(out, 0);  // reserved
  put32(out, offset);
  put32(out, kInfoHeaderSize);
  put32(out, image.width);
  put32(out, image.height);  // positive: bottom row first
  put16(out, 1);             // planes
  put16(out, bytesPerPixel * 8);
  put32(out, 0);  // BI_RGB
  put32(out, pixelBytes);
  put32(out, 2835);  // 72 dpi, in pixels per metre
  put32(out, 2835);
  put32(out, 0);  // colours used
  put32(out, 0);  // important colours

  // The test runs before the decrement, so the unsigned counter still reaches row 0 and a height
  // of 0 writes no rows.
  for (uint32_t row = image.height; row-- > 0;) {
    const size_t start = out.size();
    for (uint32_t x = 0; x < image.width; ++x) {
      const uint32_t p = image.at(x, row);
      out.push_back(uint8_t(p));
      out.push_back(uint8_t(p >> 8));
      out.push_back(uint8_t(p >> 16));
      if (keepAlpha) out.push_back(uint8_t(p >> 24));
    }
    out.resize(start + rowSize, 0);
  }
  return out;
}

}  // namespace d3dx8
