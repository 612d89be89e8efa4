// Decoding of every supported file kind from fixtures made by ImageMagick,
// and clean failure on truncated, tiny and hostile blocks.
#include <gtest/gtest.h>

#include <cstring>

#include "screensaver/d3dx8/image_file.h"
#include "screensaver/d3dx8/tests/fixture_pictures.h"

namespace d3dx8 {
namespace {

using d3dx8_test::channelDistance;
using d3dx8_test::gradientTexel;
using d3dx8_test::quadrantsTexel;
using d3dx8_test::readFixture;

struct FixtureCase {
  const char* file;
  ImageFileFormat fileFormat;
  PixelFormat format;
  uint32_t width, height;
  uint32_t (*texel)(uint32_t, uint32_t, bool);
  bool withAlpha;
  int tolerance;  // JPEG is lossy
};

const FixtureCase kFixtures[] = {
    {"gradient.png", ImageFileFormat::Png, PixelFormat::A8R8G8B8, 5, 3, gradientTexel, true, 0},
    {"gradient.bmp", ImageFileFormat::Bmp, PixelFormat::R8G8B8, 5, 3, gradientTexel, false, 0},
    {"gradient.tga", ImageFileFormat::Tga, PixelFormat::A8R8G8B8, 5, 3, gradientTexel, true, 0},
    {"gradient.dds", ImageFileFormat::Dds, PixelFormat::A8R8G8B8, 5, 3, gradientTexel, true, 0},
    {"quadrants.jpg", ImageFileFormat::Jpeg, PixelFormat::R8G8B8, 8, 8, quadrantsTexel, false, 6},
    {"quadrants-progressive.jpg", ImageFileFormat::Jpeg, PixelFormat::R8G8B8, 8, 8, quadrantsTexel, false, 6},
    {"quadrants-dxt1.dds", ImageFileFormat::Dds, PixelFormat::Dxt1, 8, 8, quadrantsTexel, false, 0},
    {"quadrants-dxt5.dds", ImageFileFormat::Dds, PixelFormat::Dxt5, 8, 8, quadrantsTexel, true, 0},
    {"quadrants-mips.dds", ImageFileFormat::Dds, PixelFormat::A8R8G8B8, 8, 8, quadrantsTexel, true, 0},
};

class ImageFileFixtures : public testing::TestWithParam<FixtureCase> {};

TEST_P(ImageFileFixtures, DecodesEveryTexel) {
  const FixtureCase& c = GetParam();
  const std::vector<uint8_t> bytes = readFixture(c.file);
  ASSERT_FALSE(bytes.empty()) << c.file;
  ArgbImage image;
  ImageDescription description;
  ASSERT_TRUE(decodeImageFile(bytes.data(), bytes.size(), image, description));
  EXPECT_EQ(description.fileFormat, c.fileFormat);
  EXPECT_EQ(description.format, c.format);
  EXPECT_EQ(description.width, c.width);
  EXPECT_EQ(description.height, c.height);
  ASSERT_EQ(image.width, c.width);
  ASSERT_EQ(image.height, c.height);
  for (uint32_t y = 0; y < c.height; ++y) {
    for (uint32_t x = 0; x < c.width; ++x) {
      const uint32_t expected = c.texel(x, y, c.withAlpha);
      EXPECT_LE(channelDistance(image.at(x, y), expected), c.tolerance)
          << std::hex << "texel (" << x << ", " << y << ") = " << image.at(x, y) << ", expected "
          << expected;
    }
  }
}

// Every prefix of a good file is a truncated file: none may decode, and
// (under the sanitizers) none may be read past its end. Each prefix gets its
// own heap block so that a read beyond it is caught.
TEST_P(ImageFileFixtures, EveryTruncationFails) {
  const std::vector<uint8_t> bytes = readFixture(GetParam().file);
  ASSERT_FALSE(bytes.empty());
  for (size_t size = 0; size < bytes.size(); ++size) {
    std::vector<uint8_t> prefix(bytes.begin(), bytes.begin() + size);
    ArgbImage image;
    ImageDescription description;
    EXPECT_FALSE(decodeImageFile(prefix.data(), prefix.size(), image, description))
        << GetParam().file << " cut to " << size << " bytes";
  }
}

INSTANTIATE_TEST_SUITE_P(AllKinds, ImageFileFixtures, testing::ValuesIn(kFixtures),
                         [](const testing::TestParamInfo<FixtureCase>& info) {
                           std::string name = info.param.file;
                           for (char& ch : name) {
                             if (!isalnum(static_cast<unsigned char>(ch))) ch = '_';
                           }
                           return name;
                         });

TEST(DdsMark, ShortBlocksAreNeverReadPastTheirEnd) {
  for (size_t size = 0; size < 4; ++size) {
    // Exactly `size` bytes on the heap, each the start of the mark.
    std::unique_ptr<uint8_t[]> block(new uint8_t[size == 0 ? 1 : size]);
    std::memcpy(block.get(), "DDS ", size);
    EXPECT_FALSE(startsWithDdsMark(block.get(), size)) << size;
    ArgbImage image;
    ImageDescription description;
    EXPECT_FALSE(decodeImageFile(block.get(), size, image, description)) << size;
  }
  EXPECT_TRUE(startsWithDdsMark(reinterpret_cast<const uint8_t*>("DDS "), 4));
  EXPECT_FALSE(startsWithDdsMark(nullptr, 4));
}

// Headers that declare enormous pictures are refused before any allocation
// for their pixels; the files are tiny, so only the header can be consulted.
TEST(HostileHeaders, AbsurdSizesAreRefused) {
  std::vector<uint8_t> png = readFixture("gradient.png");
  ASSERT_GT(png.size(), 24u);
  // IHDR width and height (big-endian) at bytes 16 and 20: 60000 × 60000.
  const uint8_t huge[4] = {0x00, 0x00, 0xEA, 0x60};
  std::memcpy(&png[16], huge, 4);
  std::memcpy(&png[20], huge, 4);

  std::vector<uint8_t> bmp = readFixture("gradient.bmp");
  ASSERT_GT(bmp.size(), 26u);
  const uint8_t bmpHuge[4] = {0x00, 0x00, 0x01, 0x00};  // 65536, little-endian
  std::memcpy(&bmp[18], bmpHuge, 4);
  std::memcpy(&bmp[22], bmpHuge, 4);

  std::vector<uint8_t> dds = readFixture("gradient.dds");
  ASSERT_GT(dds.size(), 20u);
  const uint8_t ddsHuge[4] = {0x00, 0x40, 0x00, 0x00};  // 16384 × 16384: too many pixels
  std::memcpy(&dds[12], ddsHuge, 4);
  std::memcpy(&dds[16], ddsHuge, 4);

  for (const auto* file : {&png, &bmp, &dds}) {
    ArgbImage image;
    ImageDescription description;
    EXPECT_FALSE(decodeImageFile(file->data(), file->size(), image, description));
    EXPECT_TRUE(image.pixels.empty());
  }
}

// A BMP or TGA declaring far more pixels than its bytes could hold (even run-
// length coded) is refused before decoding; with all its bytes the same
// picture decodes.
TEST(HostileHeaders, PicturesLargerThanTheirFilesAreRefused) {
  struct Case {
    const char* fixture;
    size_t widthAt, heightAt;
    size_t pixelsAt;  // where the pixels start: BMP from its header, TGA after its 18 bytes
    size_t bytesPerPixel;
  };
  const std::vector<uint8_t> bmp = readFixture("gradient.bmp");
  ASSERT_GT(bmp.size(), 30u);
  const size_t bmpPixels = size_t(bmp[10]) | size_t(bmp[11]) << 8;
  const std::vector<uint8_t> tga = readFixture("gradient.tga");
  ASSERT_GT(tga.size(), 18u);
  for (const Case& c : {Case{"gradient.bmp", 18, 22, bmpPixels, size_t(bmp[28]) / 8},
                        Case{"gradient.tga", 12, 14, 18 + size_t(tga[0]), size_t(tga[16]) / 8}}) {
    std::vector<uint8_t> file = readFixture(c.fixture);
    file[c.widthAt] = 0x00, file[c.widthAt + 1] = 0x04;  // 1024 × 1024, little-endian
    file[c.heightAt] = 0x00, file[c.heightAt + 1] = 0x04;
    ArgbImage image;
    ImageDescription description;
    EXPECT_FALSE(decodeImageFile(file.data(), file.size(), image, description)) << c.fixture;
    file.resize(c.pixelsAt + 1024 * 1024 * c.bytesPerPixel, 0x40);
    EXPECT_TRUE(decodeImageFile(file.data(), file.size(), image, description)) << c.fixture << " with all its bytes";
    EXPECT_EQ(image.width, 1024u) << c.fixture;
  }
}

TEST(HostileHeaders, GarbageAndEmptyBlocksFail) {
  const uint8_t garbage[] = "this is not a picture of any kind, only text";
  ArgbImage image;
  ImageDescription description;
  EXPECT_FALSE(decodeImageFile(garbage, sizeof garbage, image, description));
  EXPECT_FALSE(decodeImageFile(nullptr, 0, image, description));
  EXPECT_FALSE(decodeImageFile(garbage, 0, image, description));
}

// Found by the fuzzer: a JPEG of 8 x 2054 pixels whose entropy-coded data
// ends long before its blocks do. The decoder reads the rest as zeros, as
// for any truncated JPEG, and gives a picture; under the sanitizers this
// shows its shifting-in of zeros stays within what they are told to allow.
TEST(HostileHeaders, JpegDataEndingEarlyReadsAsZeros) {
  const std::vector<uint8_t> file = readFixture("hostile-entropy-data-cut.jpg");
  ASSERT_FALSE(file.empty());
  ArgbImage image;
  ImageDescription description;
  ASSERT_TRUE(decodeImageFile(file.data(), file.size(), image, description));
  EXPECT_EQ(image.width, 8u);
  EXPECT_EQ(image.height, 2054u);
}

}  // namespace
}  // namespace d3dx8
