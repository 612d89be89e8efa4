/*
 * Checks the UTF-8 and UTF-16 conversions against fixed pairs in both directions, then checks how
 * many replacement characters malformed input yields.
 */
#include "cinefeed/file_system/utf16_text.h"

#include <gtest/gtest.h>

namespace lks::file_system {
namespace {

struct Both {
  std::wstring utf16;
  std::string utf8;
};

// The cases cover UTF-8 sequences of one to four bytes; the pair D83C DFAC is U+1F3AC and takes
// four.
TEST(Utf16Text, ConvertsBothWaysAcrossEveryLength) {
  const std::vector<Both> cases = {
      {L"", ""},
      {L"plain/ascii.pack", "plain/ascii.pack"},
      {std::wstring{0x00E9}, "\xC3\xA9"},
      {std::wstring{0x65E5, 0x672C}, "\xE6\x97\xA5\xE6\x9C\xAC"},
      {std::wstring{0xD83C, 0xDFAC}, "\xF0\x9F\x8E\xAC"},  // a surrogate pair
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.utf8);
    EXPECT_EQ(utf8FromUtf16(c.utf16), c.utf8);
    EXPECT_EQ(utf16FromUtf8(c.utf8), c.utf16);
  }
}

// After a bad sequence the UTF-8 decoder moves on by one byte, so each byte of C0 AF and of ED A0
// 80 gives its own U+FFFD.
TEST(Utf16Text, MalformedInputBecomesReplacementCharacters) {
  const std::wstring replacement{0xFFFD};
  EXPECT_EQ(utf8FromUtf16(std::wstring{0xD83C}), "\xEF\xBF\xBD");             // lone high surrogate at the end
  EXPECT_EQ(utf8FromUtf16(std::wstring{0xDFAC, L'a'}), "\xEF\xBF\xBD" "a");  // lone low surrogate
  EXPECT_EQ(utf16FromUtf8("\xC3"), replacement);                              // truncated sequence
  EXPECT_EQ(utf16FromUtf8("\xC0\xAF"), replacement + replacement);            // overlong "/"
  EXPECT_EQ(utf16FromUtf8("\xED\xA0\x80"), replacement + replacement + replacement);  // encoded surrogate
  EXPECT_EQ(utf16FromUtf8("a\xFF" "b"), L"a" + replacement + L"b");
}

}  // namespace
}  // namespace lks::file_system
