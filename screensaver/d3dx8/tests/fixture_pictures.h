// The pictures that fixtures/make-fixtures.sh draws, texel by texel, and a
// reader for the fixture files.
#pragma once
#include <algorithm>
#include <cstdint>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

namespace d3dx8_test {

// 5 × 3: R = 10 + 50x, G = 20 + 100y, B = 30(x + y), A = 255 − 40x.
inline uint32_t gradientTexel(uint32_t x, uint32_t y, bool withAlpha = true) {
  const uint32_t a = withAlpha ? 255 - 40 * x : 255;
  return a << 24 | (10 + 50 * x) << 16 | (20 + 100 * y) << 8 | (30 * (x + y));
}

// 8 × 8 of four 4 × 4 blocks: red, green / blue, white with alphas 255, 128 / 64, 0.
inline uint32_t quadrantsTexel(uint32_t x, uint32_t y, bool withAlpha = true) {
  static const uint32_t colours[2][2] = {{0xFFFF0000, 0x8000FF00}, {0x400000FF, 0x00FFFFFF}};
  const uint32_t texel = colours[y / 4][x / 4];
  return withAlpha ? texel : texel | 0xFF000000;
}

inline std::vector<uint8_t> readFixture(const std::string& name) {
  std::ifstream file(std::string(D3DX8_FIXTURE_DIR) + "/" + name, std::ios::binary);
  return std::vector<uint8_t>(std::istreambuf_iterator<char>(file), {});
}

// Largest difference between two texels over the four channels.
inline int channelDistance(uint32_t a, uint32_t b) {
  int most = 0;
  for (int shift = 0; shift < 32; shift += 8) {
    const int d = int((a >> shift) & 0xFF) - int((b >> shift) & 0xFF);
    most = std::max(most, d < 0 ? -d : d);
  }
  return most;
}

}  // namespace d3dx8_test
