// Pixel layouts, the mip-level box filter and the BMP writer (read back
// through the same decoder that loads textures).
#include <gtest/gtest.h>

#include "screensaver/d3dx8/argb_image.h"
#include "screensaver/d3dx8/bmp_writer.h"
#include "screensaver/d3dx8/image_file.h"
#include "screensaver/d3dx8/pixel_format.h"

namespace d3dx8 {
namespace {

// Checks pixels as they change form: stored layouts widened to 0xAARRGGBB and narrowed again,
// images halved for the next mip level, and BMP files written and then decoded. The layout test
// takes each row of kLayouts, gets the masks of its format and hands them to unpacking, packing
// and the reverse lookup in turn. The BMP test compares texels after decoding, so writer and
// decoder have to agree.
struct LayoutCase {
  PixelFormat format;
  uint32_t stored;    // the pixel as the layout stores it
  uint32_t widened;   // what unpacking gives
  uint32_t narrowed;  // what packing `widened` back stores (equal to stored when exact)
};

// A layout without alpha widens to alpha 0xFF, and its unused bits come back as zero: X8R8G8B8
// 0x12345678 gives 0xFF345678, then 0x00345678. A8 has no colour and widens to black. Four-bit
// channels repeat their digit, so 0x8F0A becomes 0x88FF00AA.
const LayoutCase kLayouts[] = {
    {PixelFormat::A8R8G8B8, 0x80402010, 0x80402010, 0x80402010},
    {PixelFormat::X8R8G8B8, 0x12345678, 0xFF345678, 0x00345678},
    {PixelFormat::R8G8B8, 0x00ABCDEF, 0xFFABCDEF, 0x00ABCDEF},
    {PixelFormat::R5G6B5, 0xF800, 0xFFFF0000, 0xF800},
    {PixelFormat::R5G6B5, 0x07E0, 0xFF00FF00, 0x07E0},
    {PixelFormat::R5G6B5, 0x0010, 0xFF000084, 0x0010},  // 16/31 widens to 132
    {PixelFormat::A1R5G5B5, 0x801F, 0xFF0000FF, 0x801F},
    {PixelFormat::A1R5G5B5, 0x7C00, 0x00FF0000, 0x7C00},
    {PixelFormat::X1R5G5B5, 0x83E0, 0xFF00FF00, 0x03E0},
    {PixelFormat::A4R4G4B4, 0x8F0A, 0x88FF00AA, 0x8F0A},
    {PixelFormat::A8, 0x7F, 0x7F000000, 0x7F},
    {PixelFormat::L8, 0x40, 0xFF404040, 0x40},
    {PixelFormat::A8L8, 0x20C0, 0x20C0C0C0, 0x20C0},
};

TEST(PixelFormat, WidensAndNarrowsEachLayout) {
  for (const LayoutCase& c : kLayouts) {
    ChannelMasks masks;
    ASSERT_TRUE(masksOf(c.format, masks)) << int(c.format);
    // Pixels lie in memory low byte first: 0xF800 is stored as 0x00, 0xF8, and a narrow layout
    // uses just the leading bytes.
    uint8_t bytes[4] = {uint8_t(c.stored), uint8_t(c.stored >> 8), uint8_t(c.stored >> 16),
                        uint8_t(c.stored >> 24)};
    EXPECT_EQ(unpackToArgb(masks, bytes), c.widened) << std::hex << int(c.format) << " " << c.stored;
    // Zeroed because a layout under 32 bits leaves the later bytes alone, and they still go into
    // word below.
    uint8_t packed[4] = {0, 0, 0, 0};
    packFromArgb(masks, c.widened, packed);
    // The top byte is cast before the shift, as a promoted int would overflow for values from 0x80
    // up.
    const uint32_t word = packed[0] | packed[1] << 8 | packed[2] << 16 | uint32_t(packed[3]) << 24;
    EXPECT_EQ(word, c.narrowed) << std::hex << int(c.format) << " " << c.stored;
    // A1R5G5B5 and X1R5G5B5 share their colour masks, so the lookup has to tell them apart by
    // alpha.
    EXPECT_EQ(formatWithMasks(masks), c.format);
  }
}

TEST(PixelFormat, OnlyTheLayoutsBytesAreWritten) {
  ChannelMasks masks;
  ASSERT_TRUE(masksOf(PixelFormat::R5G6B5, masks));
  // 0xAA differs from both zero and the 0xFF of white, so clearing or filling the spare bytes
  // would show.
  uint8_t bytes[4] = {0xAA, 0xAA, 0xAA, 0xAA};
  packFromArgb(masks, 0xFFFFFFFF, bytes);
  EXPECT_EQ(bytes[2], 0xAA);
  EXPECT_EQ(bytes[3], 0xAA);
}

TEST(PixelFormat, CompressedFormatsHaveNoMasks) {
  ChannelMasks masks;
  EXPECT_FALSE(masksOf(PixelFormat::Dxt1, masks));
  EXPECT_TRUE(isBlockCompressed(PixelFormat::Dxt5));
  EXPECT_TRUE(hasAlpha(PixelFormat::Dxt3));
  EXPECT_FALSE(hasAlpha(PixelFormat::X8R8G8B8));
  // Red in the low byte is the reverse of X8R8G8B8, and the lookup must not settle for that near
  // match.
  EXPECT_EQ(formatWithMasks({32, 0xFF, 0xFF00, 0xFF0000, 0}), PixelFormat::Unknown);
}

TEST(MipChain, HalvingAveragesEachFootprint) {
  ArgbImage image{3, 2, {0xFF000000, 0xFF0000FF, 0x12345678,  //
                         0x00000000, 0xFF0000FF, 0x12345678}};
  const ArgbImage half = halveImage(image);
  ASSERT_EQ(half.width, 1u);
  ASSERT_EQ(half.height, 1u);
  // Mean of the 2 × 2 block: alpha (255·3)/4 rounded, blue (255·2)/4 rounded;
  // the odd third column does not take part.
  EXPECT_EQ(half.at(0, 0), 0xBF000080u);

  // A width of 1 stays 1 and the texels average in vertical pairs: (0 + 2) / 2 = 1 and (4 + 8) / 2
  // = 6.
  ArgbImage column{1, 4, {0x00000000, 0x00000002, 0x00000004, 0x00000008}};
  const ArgbImage shorter = halveImage(column);
  ASSERT_EQ(shorter.width, 1u);
  ASSERT_EQ(shorter.height, 2u);
  EXPECT_EQ(shorter.at(0, 0), 0x00000001u);
  EXPECT_EQ(shorter.at(0, 1), 0x00000006u);

  ArgbImage single{1, 1, {0x11223344}};
  EXPECT_EQ(halveImage(single).pixels, single.pixels);
}

// Odd widths exercise the row padding of 24-bit files.
TEST(BmpWriter, RoundTripsThroughTheDecoder) {
  for (uint32_t width : {1u, 2u, 3u, 5u}) {
    for (bool keepAlpha : {false, true}) {
      ArgbImage image;
      image.width = width;
      image.height = 3;
      // With i at most 14, the top digit runs from 1 to 15 and the colour part never carries into
      // it. Alpha is thus never 0 or 0xFF, and losing it would show.
      for (uint32_t i = 0; i < width * 3; ++i) image.pixels.push_back(0x10000000 * (i % 15 + 1) + i * 0x030507);
      const std::vector<uint8_t> bmp = encodeBmp(image, keepAlpha);
      // Rows of 24-bit files are padded to a multiple of four bytes: width 3 needs 9 and takes 12.
      const uint32_t row = keepAlpha ? width * 4 : (width * 3 + 3) / 4 * 4;
      // 54 is the 14-byte file header plus the 40-byte info header; byte 28 is the low byte of the
      // bit count.
      EXPECT_EQ(bmp.size(), 54 + row * 3);
      EXPECT_EQ(bmp[28], keepAlpha ? 32 : 24);

      ArgbImage decoded;
      ImageDescription description;
      ASSERT_TRUE(decodeImageFile(bmp.data(), bmp.size(), decoded, description));
      ASSERT_EQ(decoded.width, width);
      ASSERT_EQ(decoded.height, 3u);
      for (size_t i = 0; i < image.pixels.size(); ++i) {
        const uint32_t expected = keepAlpha ? image.pixels[i] : image.pixels[i] | 0xFF000000;
        EXPECT_EQ(decoded.pixels[i], expected) << width << (keepAlpha ? " with" : " without")
                                               << " alpha, texel " << i;
      }
    }
  }
}

}  // namespace
}  // namespace d3dx8
