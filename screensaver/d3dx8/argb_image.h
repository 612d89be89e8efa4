// A decoded picture: rows of 0xAARRGGBB words, top row first. In little-endian
// memory that is the byte order of a D3DFMT_A8R8G8B8 surface.
#pragma once
#include <cstddef>
#include <cstdint>
#include <vector>

namespace d3dx8 {

struct ArgbImage {
  uint32_t width = 0;
  uint32_t height = 0;
  std::vector<uint32_t> pixels;

  uint32_t at(uint32_t x, uint32_t y) const { return pixels[size_t(y) * width + x]; }
};

// Largest image the loader accepts. Both bounds keep a hostile header from
// making us allocate gigabytes: 16384 is the widest texture Direct3D 8
// hardware reports, and 4096 × 4096 pixels (64 MB decoded) is far beyond any
// picture this program draws.
constexpr uint32_t kMaxImageSide = 16384;
constexpr uint64_t kMaxImagePixels = 4096ull * 4096ull;

inline bool imageSizeAcceptable(uint64_t width, uint64_t height) {
  return width >= 1 && height >= 1 && width <= kMaxImageSide && height <= kMaxImageSide &&
         width * height <= kMaxImagePixels;
}

// The next level of a mip chain: half the size (at least 1), each texel the
// average of the 2 × 2 (or 2 × 1) texels it covers.
ArgbImage halveImage(const ArgbImage& image);

}  // namespace d3dx8
