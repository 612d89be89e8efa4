// DDS parsing and DXT decompression: stored mip levels, the block modes
// ImageMagick does not write, and headers that must be refused.
#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <utility>

#include "screensaver/d3dx8/dds_file.h"
#include "screensaver/d3dx8/dxt_blocks.h"
#include "screensaver/d3dx8/tests/fixture_pictures.h"

namespace d3dx8 {
namespace {

using d3dx8_test::quadrantsTexel;
using d3dx8_test::readFixture;

void putWord(std::vector<uint8_t>& bytes, size_t offset, uint32_t value) {
  for (int i = 0; i < 4; ++i) bytes[offset + i] = uint8_t(value >> (8 * i));
}

TEST(DdsFile, FindsEveryStoredMipLevel) {
  const std::vector<uint8_t> bytes = readFixture("quadrants-mips.dds");
  DdsFile dds;
  ASSERT_TRUE(parseDdsFile(bytes.data(), bytes.size(), dds));
  EXPECT_EQ(dds.description.levelCount, 4u);
  ASSERT_EQ(dds.levels.size(), 4u);
  const uint32_t sides[] = {8, 4, 2, 1};
  size_t offset = 128;
  for (size_t level = 0; level < 4; ++level) {
    EXPECT_EQ(dds.levels[level].width, sides[level]);
    EXPECT_EQ(dds.levels[level].data, bytes.data() + offset);
    offset += dds.levels[level].size;
  }
  EXPECT_EQ(offset, bytes.size());
  // ImageMagick filters its levels with a wide kernel, so their texels are
  // not exact; each level decodes at its own size, the top one exactly.
  for (size_t level = 0; level < 4; ++level) {
    ArgbImage image;
    ASSERT_TRUE(decodeDdsLevel(dds, level, image));
    EXPECT_EQ(image.width, sides[level]);
    EXPECT_EQ(image.height, sides[level]);
  }
  EXPECT_FALSE(decodeDdsLevel(dds, 4, *std::make_unique<ArgbImage>()));
}

TEST(DdsFile, RefusesWhatItCannotLoad) {
  const std::vector<uint8_t> good = readFixture("quadrants-mips.dds");
  // Offsets count from the file's start: the header follows the 4-byte mark.
  constexpr size_t kHeader = 4, kPixelFlags = kHeader + 76, kFourCc = kHeader + 80;
  struct Change {
    const char* what;
    std::vector<std::pair<size_t, uint32_t>> words;
  };
  const Change changes[] = {
      {"header size not 124", {{kHeader, 100}}},
      {"cube map", {{kHeader + 108, 0x200 | 0xFE00}}},
      {"volume", {{kHeader + 108, 0x200000}}},
      {"DX10 extended header", {{kPixelFlags, 0x4}, {kFourCc, 0x30315844}}},
      {"unknown four-character code", {{kPixelFlags, 0x4}, {kFourCc, 0x31495441}}},
      {"12 bits per pixel", {{kHeader + 84, 12}}},
      {"no channel masks", {{kHeader + 88, 0}, {kHeader + 92, 0}, {kHeader + 96, 0}, {kHeader + 100, 0}}},
      {"zero width", {{kHeader + 12, 0}}},
      {"larger than its data", {{kHeader + 12, 16}}},
  };
  for (const Change& change : changes) {
    std::vector<uint8_t> bytes = good;
    for (const auto& [offset, value] : change.words) putWord(bytes, offset, value);
    DdsFile dds;
    EXPECT_FALSE(parseDdsFile(bytes.data(), bytes.size(), dds)) << change.what;
  }
}

TEST(DdsFile, MipCountBeyondTheChainIsCutToIt) {
  std::vector<uint8_t> bytes = readFixture("quadrants-mips.dds");
  putWord(bytes, 4 + 24, 30);
  DdsFile dds;
  ASSERT_TRUE(parseDdsFile(bytes.data(), bytes.size(), dds));
  EXPECT_EQ(dds.levels.size(), 4u);
}

// Colour endpoints red (0xF800) and blue (0x001F) in 5:6:5.
constexpr uint8_t kRed[2] = {0x00, 0xF8}, kBlue[2] = {0x1F, 0x00};

TEST(DxtBlocks, Dxt1ThreeColourModeHasTransparentBlack) {
  // c0 <= c1 selects three colours: index 2 is the mean, index 3 transparent.
  const uint8_t block[8] = {kBlue[0], kBlue[1], kRed[0], kRed[1], 0xE4, 0xE4, 0xE4, 0xE4};
  uint32_t texels[16];
  decodeDxtBlock(PixelFormat::Dxt1, block, texels);
  EXPECT_EQ(texels[0], 0xFF0000FFu);
  EXPECT_EQ(texels[1], 0xFFFF0000u);
  EXPECT_EQ(texels[2], 0xFF7F007Fu);
  EXPECT_EQ(texels[3], 0x00000000u);
}

TEST(DxtBlocks, Dxt1FourColourModeInterpolatesThirds) {
  const uint8_t block[8] = {kRed[0], kRed[1], kBlue[0], kBlue[1], 0xE4, 0, 0, 0};
  uint32_t texels[16];
  decodeDxtBlock(PixelFormat::Dxt1, block, texels);
  EXPECT_EQ(texels[0], 0xFFFF0000u);
  EXPECT_EQ(texels[1], 0xFF0000FFu);
  EXPECT_EQ(texels[2], 0xFFAA0055u);
  EXPECT_EQ(texels[3], 0xFF5500AAu);
  EXPECT_EQ(texels[4], 0xFFFF0000u);  // index 0 in the next row
}

TEST(DxtBlocks, Dxt3ExplicitAlphaNibbles) {
  uint8_t block[16] = {0x10, 0xF8, 0, 0, 0, 0, 0, 0x70, kRed[0], kRed[1], kBlue[0], kBlue[1], 0, 0, 0, 0};
  uint32_t texels[16];
  decodeDxtBlock(PixelFormat::Dxt3, block, texels);
  EXPECT_EQ(texels[0], 0x00FF0000u);
  EXPECT_EQ(texels[1], 0x11FF0000u);
  EXPECT_EQ(texels[2], 0x88FF0000u);
  EXPECT_EQ(texels[3], 0xFFFF0000u);
  EXPECT_EQ(texels[15], 0x77FF0000u);
  // DXT3 colours are always four-colour, even with c0 <= c1.
  std::swap(block[8], block[10]);
  std::swap(block[9], block[11]);
  block[12] = 0x08;  // texel 1: index 2
  decodeDxtBlock(PixelFormat::Dxt3, block, texels);
  EXPECT_EQ(texels[1] & 0xFFFFFF, 0x5500AAu);
}

TEST(DxtBlocks, Dxt5AlphaModes) {
  // a0 > a1: eight steps. Indices 0, 1, 2, 7 in the first four texels.
  uint8_t block[16] = {210, 0, 0b10001000, 0b00001110, 0, 0, 0, 0,
                       kRed[0], kRed[1], kRed[0], kRed[1], 0, 0, 0, 0};
  uint32_t texels[16];
  decodeDxtBlock(PixelFormat::Dxt5, block, texels);
  EXPECT_EQ(texels[0] >> 24, 210u);
  EXPECT_EQ(texels[1] >> 24, 0u);
  EXPECT_EQ(texels[2] >> 24, 180u);
  EXPECT_EQ(texels[3] >> 24, 30u);
  // a0 <= a1: six steps plus 0 and 255 at indices 6 and 7.
  block[0] = 0;
  block[1] = 200;
  block[2] = 0b10110110;  // indices 6, 6, 2 (low bits first)
  block[3] = 0b00001110;  // ... index 7 at texel 3
  decodeDxtBlock(PixelFormat::Dxt5, block, texels);
  EXPECT_EQ(texels[0] >> 24, 0u);
  EXPECT_EQ(texels[1] >> 24, 0u);
  EXPECT_EQ(texels[2] >> 24, 40u);
  EXPECT_EQ(texels[3] >> 24, 255u);
}

TEST(DxtBlocks, ImageSmallerThanItsBlocksIsClipped) {
  // One DXT1 block for a 3 × 2 picture; too few bytes for a 5 × 5 one.
  const uint8_t block[8] = {kRed[0], kRed[1], kBlue[0], kBlue[1], 0x04, 0, 0, 0};
  ArgbImage image;
  ASSERT_TRUE(decodeDxtImage(PixelFormat::Dxt1, block, sizeof block, 3, 2, image));
  EXPECT_EQ(image.pixels.size(), 6u);
  EXPECT_EQ(image.at(1, 0), 0xFF0000FFu);
  EXPECT_FALSE(decodeDxtImage(PixelFormat::Dxt1, block, sizeof block, 5, 5, image));
  EXPECT_FALSE(decodeDxtImage(PixelFormat::A8R8G8B8, block, sizeof block, 3, 2, image));
}

}  // namespace
}  // namespace d3dx8
