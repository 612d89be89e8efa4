#include "cinefeed/file_system/little_endian.h"

#include <gtest/gtest.h>

namespace lks::file_system {
namespace {

// Bytes of 0x80 and up sit in the cases so that a read through a signed char
// would smear its sign over the higher bytes.
TEST(LittleEndian, WritesLowByteFirstAndReadsBackTheSameValue) {
  struct Case {
    std::uint32_t value;
    const char* bytes;
  };
  for (const Case c : {Case{0x00000000u, "\x00\x00\x00\x00"}, Case{0x12345678u, "\x78\x56\x34\x12"},
                       Case{0x80FF7F01u, "\x01\x7F\xFF\x80"}, Case{0xFFFFFFFFu, "\xFF\xFF\xFF\xFF"}}) {
    SCOPED_TRACE(c.value);
    const std::string expected(c.bytes, 4);
    std::string out;
    appendLittleEndian32(out, c.value);
    EXPECT_EQ(out, expected);
    EXPECT_EQ(readLittleEndian32(expected.data()), c.value);

    const auto low = static_cast<std::uint16_t>(c.value);
    std::string out16;
    appendLittleEndian16(out16, low);
    EXPECT_EQ(out16, expected.substr(0, 2));
    EXPECT_EQ(readLittleEndian16(expected.data()), low);
  }
}

}  // namespace
}  // namespace lks::file_system
