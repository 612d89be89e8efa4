// The segment check that shields the JPEG decoder from tables with more
// codes than it has room for, from scans decoding with tables never defined
// and from scans the file cannot hold.
#include <gtest/gtest.h>

#include <algorithm>

#include "screensaver/d3dx8/image_file.h"
#include "screensaver/d3dx8/jpeg_segment_check.h"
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

TEST(JpegSegmentCheck, CodeCounts) {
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
    EXPECT_EQ(jpegSegmentsAcceptable(file.data(), file.size()), c.fits) << c.what;
  }
}

// A fixture's segments (marker and whole segment, entropy-coded data kept
// with the scan before it), to take apart and put together again.
struct Segment {
  uint8_t marker;
  std::vector<uint8_t> bytes;
};

std::vector<Segment> segmentsOf(const std::vector<uint8_t>& file) {
  std::vector<Segment> segments;
  size_t at = 2;
  while (at + 4 <= file.size() && file[at + 1] != 0xD9) {
    size_t end = at + 2 + (size_t(file[at + 2]) << 8 | file[at + 3]);
    if (file[at + 1] == 0xDA) {
      while (end + 1 < file.size() && !(file[end] == 0xFF && file[end + 1] != 0 && (file[end + 1] & 0xF8) != 0xD0)) {
        ++end;
      }
    }
    segments.push_back({file[at + 1], std::vector<uint8_t>(file.begin() + long(at), file.begin() + long(end))});
    at = end;
  }
  return segments;
}

std::vector<uint8_t> joined(const std::vector<Segment>& segments) {
  std::vector<uint8_t> file = {0xFF, 0xD8};
  for (const Segment& segment : segments) file.insert(file.end(), segment.bytes.begin(), segment.bytes.end());
  file.push_back(0xFF);
  file.push_back(0xD9);
  return file;
}

std::vector<Segment> withoutHuffmanTables(std::vector<Segment> segments) {
  segments.erase(std::remove_if(segments.begin(), segments.end(), [](const Segment& s) { return s.marker == 0xC4; }),
                 segments.end());
  return segments;
}

// The quadrants picture declared `side` x `side`, its one scan header
// repeated until the file has `scans` scans, each with a byte of
// entropy-coded data.
std::vector<uint8_t> quadrantsDeclared(unsigned side, unsigned scans) {
  std::vector<Segment> segments = segmentsOf(d3dx8_test::readFixture("quadrants.jpg"));
  std::vector<uint8_t> scanHeader;
  for (Segment& segment : segments) {
    if (segment.marker == 0xC0) {
      segment.bytes[5] = segment.bytes[7] = uint8_t(side >> 8);
      segment.bytes[6] = segment.bytes[8] = uint8_t(side);
    }
    if (segment.marker == 0xDA) {
      const size_t length = size_t(segment.bytes[2]) << 8 | segment.bytes[3];
      scanHeader.assign(segment.bytes.begin(), segment.bytes.begin() + long(2 + length));
    }
  }
  segments.erase(std::remove_if(segments.begin(), segments.end(), [](const Segment& s) { return s.marker == 0xDA; }),
                 segments.end());
  scanHeader.push_back(0x00);
  segments.insert(segments.end(), scans, Segment{0xDA, scanHeader});
  return joined(segments);
}

// The progressive quadrants picture with its first (DC) scan and then
// single-coefficient AC scans of its three components until the file has
// `scans` scans, each with a byte of entropy-coded data: every one a scan the
// frame can hold.
std::vector<uint8_t> progressiveWithScans(unsigned scans) {
  std::vector<Segment> segments = segmentsOf(d3dx8_test::readFixture("quadrants-progressive.jpg"));
  bool firstScan = true;
  segments.erase(std::remove_if(segments.begin(), segments.end(),
                                [&](const Segment& s) {
                                  if (s.marker != 0xDA) return false;
                                  const bool later = !firstScan;
                                  firstScan = false;
                                  return later;
                                }),
                 segments.end());
  for (unsigned i = 1; i < scans; ++i) {
    const uint8_t component = uint8_t(1 + (i - 1) % 3), coefficient = uint8_t(1 + (i - 1) / 3);
    segments.push_back({0xDA, {0xFF, 0xDA, 0x00, 0x08, 0x01, component, 0x00, coefficient, coefficient, 0x00, 0x00}});
  }
  return joined(segments);
}

TEST(JpegSegmentCheck, ScanCounts) {
  struct Case {
    unsigned scans;
    bool acceptable;
  };
  for (const Case& c : {Case{1, true}, Case{kMaxJpegScans, true}, Case{kMaxJpegScans + 1, false}}) {
    const std::vector<uint8_t> file = progressiveWithScans(c.scans);
    EXPECT_EQ(jpegSegmentsAcceptable(file.data(), file.size()), c.acceptable) << c.scans << " scans";
  }
}

// Each scan walks every block it names, whatever its data holds. Declared
// 4096 x 4096, the sequential quadrants picture would make the decoder walk
// 786432 blocks a scan: about a second in the sanitizer build, so a few
// hundred bytes of repeated scans took minutes.
TEST(JpegSegmentCheck, ScansTheFileCannotHoldAreRefused) {
  struct Case {
    const char* what;
    std::vector<uint8_t> file;
    bool acceptable;
  };
  const Case cases[] = {
      {"8 x 8, one scan", quadrantsDeclared(8, 1), true},
      {"8 x 8, the same scan twice", quadrantsDeclared(8, 2), false},
      {"4096 x 4096, a byte of data", quadrantsDeclared(4096, 1), false},
      {"4096 x 4096, 400 scans", quadrantsDeclared(4096, 400), false},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(jpegSegmentsAcceptable(c.file.data(), c.file.size()), c.acceptable) << c.what;
    ArgbImage image;
    ImageDescription description;
    EXPECT_EQ(decodeImageFile(c.file.data(), c.file.size(), image, description), c.acceptable) << c.what;
  }
}

// Every scan's components point their DC (high nibble) or AC (low nibble)
// selector at slot 2, which the fixtures never define.
std::vector<Segment> scansNamingSlot2(std::vector<Segment> segments, uint8_t keepMask) {
  for (Segment& segment : segments) {
    if (segment.marker != 0xDA) continue;
    for (size_t i = 0; i < segment.bytes[4]; ++i) {
      uint8_t& selectors = segment.bytes[6 + 2 * i];
      selectors = uint8_t((selectors & keepMask) | (0x22 & ~keepMask));
    }
  }
  return segments;
}

TEST(JpegSegmentCheck, ScansNeedTheTablesTheyDecodeWith) {
  const std::vector<Segment> sequential = segmentsOf(d3dx8_test::readFixture("quadrants.jpg"));
  const std::vector<Segment> progressive = segmentsOf(d3dx8_test::readFixture("quadrants-progressive.jpg"));
  ASSERT_FALSE(sequential.empty());
  ASSERT_FALSE(progressive.empty());
  struct Case {
    const char* what;
    std::vector<Segment> segments;
    bool acceptable;
  };
  const Case cases[] = {
      {"sequential as made", sequential, true},
      {"sequential without its tables", withoutHuffmanTables(sequential), false},
      {"sequential, DC table never defined", scansNamingSlot2(sequential, 0x0F), false},
      {"sequential, AC table never defined", scansNamingSlot2(sequential, 0xF0), false},
      // Its first scan names AC tables defined only later, which DC scans do
      // not use, and its DC refinement scan uses no table at all.
      {"progressive as made", progressive, true},
      {"progressive without its tables", withoutHuffmanTables(progressive), false},
      {"progressive, AC table never defined", scansNamingSlot2(progressive, 0xF0), false},
  };
  for (const Case& c : cases) {
    const std::vector<uint8_t> file = joined(c.segments);
    EXPECT_EQ(jpegSegmentsAcceptable(file.data(), file.size()), c.acceptable) << c.what;
  }
}

TEST(JpegSegmentCheck, GoodAndOtherFilesPass) {
  for (const char* name : {"quadrants.jpg", "gradient.png", "gradient.tga"}) {
    const std::vector<uint8_t> file = d3dx8_test::readFixture(name);
    EXPECT_TRUE(jpegSegmentsAcceptable(file.data(), file.size())) << name;
  }
  const uint8_t tiny[] = {0xFF};
  EXPECT_TRUE(jpegSegmentsAcceptable(tiny, 1));
}

// The decoder reads on through a scan's data past a stuffed 0xFF (0xFF,
// then any further 0xFF bytes, then a zero) and past restarts, and stops at
// any other marker, fill bytes before it or not. A table of 257 codes hidden
// behind each must still be seen. The data bytes 0x01 0x18 would be the
// length of a segment reaching over the table, were the check to take the
// zero for a marker.
TEST(JpegSegmentCheck, TablesAfterAScansDataAreSeen) {
  const std::vector<uint8_t> tableFile = jpegWithTable(257, 257);
  const std::vector<uint8_t> oversizedTable(tableFile.begin() + 2, tableFile.end() - 2);
  struct Case {
    const char* what;
    std::vector<uint8_t> bytes;  // between the scan's own data and the table
  };
  const Case cases[] = {
      {"nothing", {}},
      {"a stuffed 0xFF", {0xFF, 0x00, 0x01, 0x18}},
      {"a stuffed 0xFF after fill bytes", {0xFF, 0xFF, 0xFF, 0x00, 0x01, 0x18}},
      {"a restart", {0xFF, 0xD0, 0x01, 0x18}},
      {"a restart after fill bytes", {0xFF, 0xFF, 0xD3, 0x01, 0x18}},
      {"fill bytes only", {0xFF, 0xFF}},
  };
  for (const Case& c : cases) {
    std::vector<Segment> segments = segmentsOf(d3dx8_test::readFixture("quadrants.jpg"));
    ASSERT_EQ(segments.back().marker, 0xDA);
    std::vector<uint8_t>& scan = segments.back().bytes;
    scan.insert(scan.end(), c.bytes.begin(), c.bytes.end());
    scan.insert(scan.end(), oversizedTable.begin(), oversizedTable.end());
    const std::vector<uint8_t> file = joined(segments);
    EXPECT_FALSE(jpegSegmentsAcceptable(file.data(), file.size())) << c.what;
  }
}

// Found by the fuzzer: junk after the first segment, then a table of more
// than 256 codes. The decoder wrote past its tables before the check existed.
// In the second one the table segment runs past the end of the file and the
// decoder took the missing counts from beyond it; the third starts with fill
// bytes before its start-of-image marker. The fourth decodes a scan with a
// table it never defines: the decoder read the garbage of its uncleared
// tables and then 64 KB before them. In the fifth a scan's data holds
// 0xFF 0xFF 0x00, a stuffed 0xFF to the decoder, which the check took for the
// start of a segment, skipping the oversized table after it.
TEST(JpegSegmentCheck, FuzzerFindingsAreRefused) {
  for (const char* name : {"hostile-huffman-table.jpg", "hostile-huffman-table-cut.jpg",
                           "hostile-huffman-table-fill.jpg", "hostile-undefined-huffman-table.jpg",
                           "hostile-huffman-table-after-stuffing.jpg"}) {
    const std::vector<uint8_t> file = d3dx8_test::readFixture(name);
    ASSERT_FALSE(file.empty()) << name;
    EXPECT_FALSE(jpegSegmentsAcceptable(file.data(), file.size())) << name;
    ArgbImage image;
    ImageDescription description;
    EXPECT_FALSE(decodeImageFile(file.data(), file.size(), image, description)) << name;
  }
}

}  // namespace
}  // namespace d3dx8
