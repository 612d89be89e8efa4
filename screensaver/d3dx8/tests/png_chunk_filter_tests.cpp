// The chunk walk that takes empty image-data chunks out of a PNG and refuses
// broken chunk structures before the decoder sees them.
#include <gtest/gtest.h>

#include "screensaver/d3dx8/image_file.h"
#include "screensaver/d3dx8/png_chunk_filter.h"
#include "screensaver/d3dx8/tests/fixture_pictures.h"

namespace d3dx8 {
namespace {

// The file with an empty IDAT chunk put before its first one.
std::vector<uint8_t> withEmptyDataChunkFirst(const std::vector<uint8_t>& png) {
  size_t at = 8;
  while (at + 8 <= png.size() && std::string(png.begin() + long(at) + 4, png.begin() + long(at) + 8) != "IDAT") {
    const size_t length = size_t(png[at]) << 24 | size_t(png[at + 1]) << 16 | size_t(png[at + 2]) << 8 | png[at + 3];
    at += 12 + length;
  }
  std::vector<uint8_t> file(png.begin(), png.begin() + long(at));
  const uint8_t empty[] = {0, 0, 0, 0, 'I', 'D', 'A', 'T', 0x35, 0xAF, 0x06, 0x1E};
  file.insert(file.end(), std::begin(empty), std::end(empty));
  file.insert(file.end(), png.begin() + long(at), png.end());
  return file;
}

TEST(PngChunkFilter, EmptyDataChunksAreRemovedAndThePictureKept) {
  const std::vector<uint8_t> original = d3dx8_test::readFixture("gradient.png");
  ASSERT_FALSE(original.empty());
  const std::vector<uint8_t> padded = withEmptyDataChunkFirst(original);
  ASSERT_EQ(padded.size(), original.size() + 12);

  std::vector<uint8_t> tidied;
  ASSERT_EQ(tidyPngChunks(padded.data(), padded.size(), tidied), PngChunks::EmptyDataRemoved);
  EXPECT_EQ(tidied, original);

  ArgbImage expected, decoded;
  ImageDescription expectedDescription, description;
  ASSERT_TRUE(decodeImageFile(original.data(), original.size(), expected, expectedDescription));
  ASSERT_TRUE(decodeImageFile(padded.data(), padded.size(), decoded, description));
  EXPECT_EQ(decoded.pixels, expected.pixels);
}

TEST(PngChunkFilter, ChunkStructures) {
  const std::vector<uint8_t> png = d3dx8_test::readFixture("gradient.png");
  ASSERT_GT(png.size(), 40u);
  std::vector<uint8_t> hugeLength = png;
  hugeLength[8] = 0x80;  // the header chunk's length: 2^31 + 13
  struct Case {
    const char* what;
    std::vector<uint8_t> file;
    PngChunks expected;
  };
  const Case cases[] = {
      {"a good PNG", png, PngChunks::Intact},
      {"data after the end chunk", [&] { auto f = png; f.push_back(0); return f; }(), PngChunks::Intact},
      {"cut before the end chunk", std::vector<uint8_t>(png.begin(), png.end() - 6), PngChunks::Malformed},
      {"a chunk length of 2^31 or more", hugeLength, PngChunks::Malformed},
      {"BMP", d3dx8_test::readFixture("gradient.bmp"), PngChunks::NotPng},
      {"JPEG", d3dx8_test::readFixture("quadrants.jpg"), PngChunks::NotPng},
  };
  for (const Case& c : cases) {
    std::vector<uint8_t> out = {1, 2, 3};
    EXPECT_EQ(tidyPngChunks(c.file.data(), c.file.size(), out), c.expected) << c.what;
    EXPECT_EQ(out, (std::vector<uint8_t>{1, 2, 3})) << c.what;
  }
  std::vector<uint8_t> out;
  EXPECT_EQ(tidyPngChunks(nullptr, 0, out), PngChunks::NotPng);
}

// Found by the fuzzer: a PNG whose only image-data chunk is empty, on which
// the decoder did pointer arithmetic on its unallocated buffer (the sanitizer
// build stops there). It has no picture.
TEST(PngChunkFilter, FuzzerFindingDecodesSafely) {
  const std::vector<uint8_t> file = d3dx8_test::readFixture("hostile-empty-idat.png");
  ASSERT_FALSE(file.empty());
  ArgbImage image;
  ImageDescription description;
  EXPECT_FALSE(decodeImageFile(file.data(), file.size(), image, description));
}

}  // namespace
}  // namespace d3dx8
