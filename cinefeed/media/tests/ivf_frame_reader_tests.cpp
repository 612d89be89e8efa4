/*
 * Feeds hand-built IVF byte strings to the reader and checks the parsed header, the payloads and
 * the place where reading stops. Header and record builders make the pieces, which a test joins,
 * wraps in a memory stream and drains into a list of payloads. Frame counts and record sizes are
 * passed separately from the real data, which is how the damaged files are made.
 */
#include "cinefeed/media/ivf_frame_reader.h"

#include <gtest/gtest.h>

#include <sstream>
#include <string>

#include "cinefeed/file_system/little_endian.h"

namespace lks::media {
namespace {

using file_system::appendLittleEndian16;
using file_system::appendLittleEndian32;

std::string header(int width, int height, std::uint32_t rate, std::uint32_t scale, std::uint32_t frames) {
  std::string out = "DKIF";
  // The explicit length of 8 keeps the embedded zero bytes; without it the string would end at the
  // first one. 0x20 is the header size, 32.
  out += std::string("\0\0\x20\0VP80", 8);
  appendLittleEndian16(out, static_cast<std::uint16_t>(width));
  appendLittleEndian16(out, static_cast<std::uint16_t>(height));
  appendLittleEndian32(out, rate);
  appendLittleEndian32(out, scale);
  appendLittleEndian32(out, frames);
  // Completes the header: 4 + 8 + 2 + 2 + 4 × 4 = 32 bytes.
  appendLittleEndian32(out, 0);
  return out;
}

// `declaredSize` may disagree with the payload: record("de", 5) promises five bytes and holds two.
// The eight zeros complete the 12-byte record header.
std::string record(const std::string& payload, std::uint32_t declaredSize) {
  std::string out;
  appendLittleEndian32(out, declaredSize);
  out += std::string(8, '\0');
  return out + payload;
}

std::shared_ptr<std::istream> streamOf(const std::string& bytes) {
  return std::make_shared<std::istringstream>(bytes, std::ios::binary);
}

// An empty payload still counts as a frame; only a false result ends the loop.
std::vector<std::string> readAll(IvfFrameReader& reader) {
  std::vector<std::string> frames;
  std::vector<unsigned char> payload;
  while (reader.readFrame(payload)) frames.emplace_back(payload.begin(), payload.end());
  return frames;
}

TEST(IvfFrameReader, ReadsTheHeaderFieldsLittleEndian) {
  IvfFrameReader reader(streamOf(header(0x1234, 0xFEDC, 30000, 1001, 77)));
  EXPECT_EQ(reader.header().width, 0x1234);
  // Taken as signed, this value would come out as -292.
  EXPECT_EQ(reader.header().height, 0xFEDC);  // unsigned 16-bit
  EXPECT_EQ(reader.header().rate, 30000);
  EXPECT_EQ(reader.header().scale, 1001);
  EXPECT_EQ(reader.header().frameCount, 77);
}

TEST(IvfFrameReader, ReadsRecordsInFileOrderAndRewinds) {
  IvfFrameReader reader(streamOf(header(2, 2, 30, 1, 3) + record("one", 3) + record("", 0) + record("three", 5)));
  const std::vector<std::string> expected{"one", "", "three"};
  EXPECT_EQ(readAll(reader), expected);
  ASSERT_TRUE(reader.rewind());
  EXPECT_EQ(readAll(reader), expected);
}

// Damaged files end the reading where the intact data ends, whatever the
// header's frame count says, and never allocate what the file cannot hold.
TEST(IvfFrameReader, StopsAtTheEndOfIntactData) {
  struct Case {
    const char* what;
    std::string bytes;
    std::vector<std::string> frames;
  };
  const std::string good = header(2, 2, 30, 1, 9) + record("abc", 3);
  const Case cases[] = {
      {"frame count larger than the records present", good, {"abc"}},
      {"payload cut short", good + record("de", 5), {"abc"}},
      {"record header cut short", good + std::string("\x05\0\0\0\0", 5), {"abc"}},
      {"size of 4 GiB - 1", good + record("xyz", 0xFFFFFFFFu), {"abc"}},
      {"header of 31 bytes", header(2, 2, 30, 1, 9).substr(0, 31), {}},
      {"empty file", "", {}},
  };
  for (const Case& c : cases) {
    IvfFrameReader reader(streamOf(c.bytes));
    EXPECT_EQ(readAll(reader), c.frames) << c.what;
    // One more read after the end must not resume in the leftover bytes of a damaged record.
    std::vector<unsigned char> payload;
    EXPECT_FALSE(reader.readFrame(payload)) << c.what << ": stays at the end";
  }
}

TEST(IvfFrameReader, ShortHeaderKeepsTheBytesPresentAndZeroesTheRest) {
  // The cut at 18 bytes falls inside the rate: width and height are whole, and bytes 16 and 17
  // hold the low half of the rate, enough for 30.
  IvfFrameReader reader(streamOf(header(40, 30, 30, 1, 9).substr(0, 18)));
  EXPECT_EQ(reader.header().width, 40);
  EXPECT_EQ(reader.header().height, 30);
  EXPECT_EQ(reader.header().rate, 30 & 0xFFFF);
  EXPECT_EQ(reader.header().scale, 0);
  EXPECT_EQ(reader.header().frameCount, 0);
}

TEST(IvfFrameReader, ReleasedReaderReadsNothing) {
  IvfFrameReader reader(streamOf(header(2, 2, 30, 1, 1) + record("abc", 3)));
  reader.release();
  std::vector<unsigned char> payload;
  EXPECT_FALSE(reader.readFrame(payload));
  EXPECT_FALSE(reader.rewind());
}

}  // namespace
}  // namespace lks::media
