// Reading a texture level back for comparison, and hand-made DDS files for
// the layouts ImageMagick does not write.
#pragma once
#include <windows.h>
#include <d3d8.h>

#include <cstdint>
#include <vector>

#include "screensaver/d3dx8/argb_image.h"

namespace d3dx8_test {

// A level of an uncompressed texture widened to 0xAARRGGBB (empty on failure).
d3dx8::ArgbImage readLevel(IDirect3DTexture8* texture, UINT level);

// The raw bytes of a level, rows (of pixels or of 4 × 4 blocks) packed without pitch padding.
std::vector<uint8_t> readLevelBytes(IDirect3DTexture8* texture, UINT level, size_t rowBytes,
                                    UINT rows);

struct DdsLayout {
  uint32_t pixelFlags;  // 0x4 four-character code, 0x40 RGB, 0x1 with alpha
  uint32_t fourCc;
  uint32_t bitCount;
  uint32_t red, green, blue, alpha;
};

std::vector<uint8_t> makeDds(uint32_t width, uint32_t height, const DdsLayout& layout,
                             const std::vector<uint8_t>& payload);

}  // namespace d3dx8_test
