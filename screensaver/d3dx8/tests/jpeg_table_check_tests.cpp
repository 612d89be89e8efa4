// The Huffman-table check that shields the JPEG decoder from tables with
// more codes than it has room for.
#include <gtest/gtest.h>

#include "screensaver/d3dx8/image_file.h"
#include "screensaver/d3dx8/jpeg_table_check.h"
#include "screensaver/d3dx8/tests/fixture_pictures.h"

namespace d3dx8 {
namespace {

// Start of image, one Huffman segment with one table of `codes` codes spread
// over the 16 lengths, end of image.
std::vector<uint8_t> jpegWithTable(unsigned codes, unsigned storedCodes) {
  std::vector<uint8_t> file = {0xFF, 0xD8, 0xFF, 0xC4};
  const size_t length = 2 + 1 + 16 + storedCodes;
  file.push_back(uint8_t(length >> 8));
  file.push_back(uint8_t(length));
  file.push_back(0x00);  // DC table 0
  for (unsigned i = 0; i < 16; ++i) file.push_back(uint8_t(codes / 16 + (i < codes % 16)));
  file.insert(file.end(), storedCodes, 0x01);
  file.push_back(0xFF);
  file.push_back(0xD9);
  return file;
}

TEST(JpegTableCheck, CodeCounts) {
  struct Case {
    const char* what;
    unsigned codes, stored;
    bool fits;
  };
  const Case cases[] = {
      {"256 codes", 256, 256, true},
      {"257 codes", 257, 257, false},
      {"more codes than the segment holds", 12, 11, false},
      {"no codes", 0, 0, true},
  };
  for (const Case& c : cases) {
    const std::vector<uint8_t> file = jpegWithTable(c.codes, c.stored);
    EXPECT_EQ(jpegHuffmanTablesFit(file.data(), file.size()), c.fits) << c.what;
  }
}

TEST(JpegTableCheck, GoodAndOtherFilesPass) {
  for (const char* name : {"quadrants.jpg", "gradient.png", "gradient.tga"}) {
    const std::vector<uint8_t> file = d3dx8_test::readFixture(name);
    EXPECT_TRUE(jpegHuffmanTablesFit(file.data(), file.size())) << name;
  }
  const uint8_t tiny[] = {0xFF};
  EXPECT_TRUE(jpegHuffmanTablesFit(tiny, 1));
}

// Found by the fuzzer: junk after the first segment, then a table of more
// than 256 codes. The decoder wrote past its tables before the check existed.
// In the second one the table segment runs past the end of the file and the
// decoder took the missing counts from beyond it; the third starts with fill
// bytes before its start-of-image marker.
TEST(JpegTableCheck, FuzzerFindingsAreRefused) {
  for (const char* name : {"hostile-huffman-table.jpg", "hostile-huffman-table-cut.jpg",
                           "hostile-huffman-table-fill.jpg"}) {
    const std::vector<uint8_t> file = d3dx8_test::readFixture(name);
    ASSERT_FALSE(file.empty()) << name;
    EXPECT_FALSE(jpegHuffmanTablesFit(file.data(), file.size())) << name;
    ArgbImage image;
    ImageDescription description;
    EXPECT_FALSE(decodeImageFile(file.data(), file.size(), image, description)) << name;
  }
}

}  // namespace
}  // namespace d3dx8
