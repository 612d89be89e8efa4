#include "cinefeed/media/i420_to_bgra.h"

#include <gtest/gtest.h>

#include <vector>

#include "cinefeed/media/tests/reference_picture.h"

namespace lks::media {
namespace {

using testing::bgraFromYuv;

// A picture whose every pixel differs, with planes in separate buffers and
// strides wider than the rows, as a decoder hands them out.
struct TestPicture {
  TestPicture(int width, int height) : width(width), height(height) {
    const int chromaWidth = (width + 1) / 2;
    const int chromaHeight = (height + 1) / 2;
    yStride = width + 7;
    cStride = chromaWidth + 5;
    y.resize(static_cast<std::size_t>(yStride) * height);
    u.resize(static_cast<std::size_t>(cStride) * chromaHeight);
    v.resize(u.size());
    for (std::size_t i = 0; i < y.size(); ++i) y[i] = static_cast<std::uint8_t>(i * 37 + 11);
    for (std::size_t i = 0; i < u.size(); ++i) {
      u[i] = static_cast<std::uint8_t>(i * 53 + 3);
      v[i] = static_cast<std::uint8_t>(255 - i * 29);
    }
  }
  I420Picture planes() const {
    I420Picture picture;
    picture.y = y.data();
    picture.u = u.data();
    picture.v = v.data();
    picture.yStride = yStride;
    picture.uStride = cStride;
    picture.vStride = cStride;
    picture.width = width;
    picture.height = height;
    return picture;
  }
  testing::Bgra expected(int x, int row) const {
    return bgraFromYuv(y[row * yStride + x], u[(row / 2) * cStride + x / 2], v[(row / 2) * cStride + x / 2]);
  }
  int width, height, yStride, cStride;
  std::vector<std::uint8_t> y, u, v;
};

constexpr std::uint8_t fill = 0xCD;

// Runs the conversion into a buffer of rectWidth × rectHeight at `pitch` with
// a guard row before and after, and checks every byte.
void checkConversion(const TestPicture& picture, int rectWidth, int rectHeight, int pitch) {
  SCOPED_TRACE(::testing::Message() << "picture " << picture.width << "x" << picture.height << ", rect " << rectWidth
                                    << "x" << rectHeight << ", pitch " << pitch);
  std::vector<std::uint8_t> memory(static_cast<std::size_t>(pitch) * (rectHeight + 2), fill);
  std::uint8_t* bits = memory.data() + pitch;
  ASSERT_TRUE(convertI420ToBgraBottomUp(picture.planes(), rectWidth, rectHeight, bits, pitch));
  const int columns = std::min(rectWidth, picture.width);
  const int rows = std::min(rectHeight, picture.height);
  int largest = 0;
  for (int line = -1; line <= rectHeight; ++line) {
    const std::uint8_t* row = bits + static_cast<std::ptrdiff_t>(line) * pitch;
    // Memory row `line` holds picture row rectHeight - 1 - line.
    const int pictureRow = rectHeight - 1 - line;
    for (int byte = 0; byte < pitch; ++byte) {
      const bool written = line >= 0 && pictureRow >= 0 && pictureRow < rows && byte < columns * 4;
      if (!written) {
        ASSERT_EQ(row[byte], fill) << "memory row " << line << " byte " << byte << " was written";
        continue;
      }
      const testing::Bgra want = picture.expected(byte / 4, pictureRow);
      const int component[4] = {want.b, want.g, want.r, want.a};
      largest = std::max(largest, std::abs(row[byte] - component[byte % 4]));
      if (byte % 4 == 3) {
        ASSERT_EQ(row[byte], 255);
      }
    }
  }
  EXPECT_EQ(largest, 0) << "largest difference from the reference formula";
}

TEST(ConvertI420ToBgraBottomUp, WritesThePictureBottomUpAndNothingElse) {
  struct Case {
    int pictureWidth, pictureHeight, rectWidth, rectHeight, pitch;
  };
  const Case cases[] = {
      {32, 24, 32, 24, 128},  // pitch = width × 4
      {33, 19, 33, 19, 160},  // odd size, padded pitch
      {64, 4, 64, 4, 512},    // wide enough for the SIMD rows
      {16, 8, 20, 12, 96},    // header larger than the decoded picture
      {20, 12, 16, 8, 64},    // header smaller than the decoded picture
  };
  for (const Case& c : cases)
    checkConversion(TestPicture(c.pictureWidth, c.pictureHeight), c.rectWidth, c.rectHeight, c.pitch);
}

// Every Y value against a grid of U and V: the written colours stay within 3
// of the textbook formula scaled by 64.
TEST(ConvertI420ToBgraBottomUp, StaysWithinThreeOfTheTextbookFormula) {
  std::vector<std::uint8_t> y(256 * 2), u(128), v(128);
  for (int x = 0; x < 256; ++x) y[x] = y[256 + x] = static_cast<std::uint8_t>(x);
  int largest = 0;
  for (int chroma = 0; chroma < 256; chroma += 5) {
    for (int x = 0; x < 128; ++x) {
      u[x] = static_cast<std::uint8_t>(chroma);
      v[x] = static_cast<std::uint8_t>((chroma * 7 + x * 2) & 0xFF);
    }
    I420Picture picture{y.data(), u.data(), v.data(), 256, 128, 128, 256, 2};
    std::vector<std::uint8_t> out(256 * 4 * 2);
    ASSERT_TRUE(convertI420ToBgraBottomUp(picture, 256, 2, out.data(), 256 * 4));
    for (int x = 0; x < 256; ++x) {
      const testing::Bgra want = testing::bgraFromYuvTextbook(x, u[x / 2], v[x / 2]);
      const std::uint8_t* got = out.data() + 4 * x;
      largest = std::max({largest, std::abs(got[0] - want.b), std::abs(got[1] - want.g), std::abs(got[2] - want.r)});
    }
  }
  EXPECT_LE(largest, 3);
}

TEST(ConvertI420ToBgraBottomUp, RefusesRectanglesItCannotWrite) {
  const TestPicture picture(16, 8);
  std::vector<std::uint8_t> memory(64 * 8, fill);
  EXPECT_FALSE(convertI420ToBgraBottomUp(picture.planes(), 16, 8, memory.data(), 60)) << "pitch below a row";
  EXPECT_FALSE(convertI420ToBgraBottomUp(picture.planes(), 16, 8, memory.data(), -64)) << "negative pitch";
  EXPECT_FALSE(convertI420ToBgraBottomUp(picture.planes(), 16, 8, nullptr, 64)) << "no bits";
  EXPECT_FALSE(convertI420ToBgraBottomUp(picture.planes(), 0, 8, memory.data(), 64)) << "zero width";
  EXPECT_EQ(std::count(memory.begin(), memory.end(), fill), static_cast<long>(memory.size()));
}

}  // namespace
}  // namespace lks::media
