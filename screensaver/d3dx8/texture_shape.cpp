/*
 * Turns a wanted size and level count into one that the given limits allow. Sizes are raised to at
 * least 1, rounded up, made square and then cut to the maximum; levels come last because the
 * chain's length depends on the final size.
 */
#include "screensaver/d3dx8/texture_shape.h"

#include <algorithm>

namespace d3dx8 {
namespace {

// 5 gives 8, and 0 gives 1. The bound stops the shift at the top bit, as one more would make p
// zero and the loop endless.
uint32_t roundUpToPowerOfTwo(uint32_t n) {
  uint32_t p = 1;
  while (p < n && p < 0x80000000u) p <<= 1;
  return p;
}

// 300 gives 256. At the top bit p * 2 wraps to 0, so the second test ends the loop.
uint32_t roundDownToPowerOfTwo(uint32_t n) {
  uint32_t p = 1;
  while (p * 2 <= n && p < 0x80000000u) p <<= 1;
  return p;
}

uint32_t clampTo(uint32_t size, uint32_t limit, bool powerOfTwoOnly) {
  if (limit == 0 || size <= limit) return size;
  return powerOfTwoOnly ? roundDownToPowerOfTwo(limit) : limit;
}

}  // namespace

uint32_t fullMipChainLength(uint32_t width, uint32_t height) {
  uint32_t levels = 1;
  for (uint32_t side = std::max(width, height); side > 1; side /= 2) ++levels;
  return levels;
}

TextureShape fitTextureShape(TextureShape wanted, const TextureLimits& limits) {
  TextureShape shape = wanted;
  shape.width = std::max<uint32_t>(shape.width, 1);
  shape.height = std::max<uint32_t>(shape.height, 1);
  if (limits.powerOfTwoOnly) {
    shape.width = roundUpToPowerOfTwo(shape.width);
    shape.height = roundUpToPowerOfTwo(shape.height);
  }
  if (limits.squareOnly) shape.width = shape.height = std::max(shape.width, shape.height);
  shape.width = clampTo(shape.width, limits.maxWidth, limits.powerOfTwoOnly);
  shape.height = clampTo(shape.height, limits.maxHeight, limits.powerOfTwoOnly);
  // Unequal maxima can undo the square: 1024 × 1024 cut to 256 × 128 becomes 128 × 128.
  if (limits.squareOnly) shape.width = shape.height = std::min(shape.width, shape.height);

  const uint32_t full = fullMipChainLength(shape.width, shape.height);
  if (!limits.mipmaps) {
    shape.levels = 1;
  } else if (shape.levels == 0 || shape.levels > full) {
    shape.levels = full;
  }
  return shape;
}

}  // namespace d3dx8
