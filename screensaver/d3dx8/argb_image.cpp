#include "screensaver/d3dx8/argb_image.h"

namespace d3dx8 {

ArgbImage halveImage(const ArgbImage& image) {
  ArgbImage half;
  half.width = image.width > 1 ? image.width / 2 : 1;
  half.height = image.height > 1 ? image.height / 2 : 1;
  half.pixels.resize(size_t(half.width) * half.height);
  // An odd last row or column of the source is dropped, as a box filter of
  // 2 × 2 footprints does.
  const uint32_t stepX = image.width > 1 ? 2 : 1;
  const uint32_t stepY = image.height > 1 ? 2 : 1;
  for (uint32_t y = 0; y < half.height; ++y) {
    for (uint32_t x = 0; x < half.width; ++x) {
      uint32_t sum[4] = {0, 0, 0, 0};
      for (uint32_t dy = 0; dy < stepY; ++dy) {
        for (uint32_t dx = 0; dx < stepX; ++dx) {
          uint32_t p = image.at(x * stepX + dx, y * stepY + dy);
          for (int c = 0; c < 4; ++c) sum[c] += (p >> (8 * c)) & 0xFF;
        }
      }
      const uint32_t n = stepX * stepY;
      uint32_t out = 0;
      for (int c = 0; c < 4; ++c) out |= ((sum[c] + n / 2) / n) << (8 * c);
      half.pixels[size_t(y) * half.width + x] = out;
    }
  }
  return half;
}

}  // namespace d3dx8
