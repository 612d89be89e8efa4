/*
 * Feeds hand-built pack bytes to readPackIndex and checks the status and records it returns.
 * Damaged packs are rows of a parameter table, and each row is also mounted through
 * PackFileSystem, which must report the same status and hold no entries. The byte helpers can
 * state counts, offsets and sizes that disagree with the data, while the sound packs check names,
 * order and the smallest accepted layouts. The last four bytes of a pack give the offset of its
 * index.
 */
#include "cinefeed/file_system/pack_index_reader.h"

#include <gtest/gtest.h>

#include <sstream>

#include "cinefeed/file_system/pack_file_system.h"
#include "cinefeed/file_system/tests/pack_image.h"

namespace lks::file_system {
namespace {
using testing::PackImage;

// Four bytes, lowest first: the form of the count, name length, offset, size and trailer fields.
std::string u32(std::uint32_t value) {
  std::string out;
  appendLittleEndian32(out, value);
  return out;
}

// Index bytes at offset 0: count, records; then the trailer pointing at 0.
std::string indexAtStart(std::uint32_t count, const std::string& records) {
  return u32(count) + records + u32(0);
}

// A one-unit name makes a record of 14 bytes: 4 for the length, 2 for the name, 4 each for offset
// and size.
std::string record(const std::u16string& name, std::uint32_t offset, std::uint32_t size) {
  return PackImage::recordBytes({name, offset, size});
}

// The text in what also becomes the test's name, so it must stay unique after punctuation turns
// into underscores.
struct BadPack {
  const char* what;
  std::string bytes;
  PackStatus expected;
};

class DamagedIndex : public ::testing::TestWithParam<BadPack> {};

TEST_P(DamagedIndex, MountsNothingAndSaysWhy) {
  const auto& c = GetParam();
  std::stringbuf source(c.bytes, std::ios_base::in);
  const PackIndex index = readPackIndex(source);
  EXPECT_EQ(index.status, c.expected) << describe(index.status);
  // Records parsed before the damage was met must not leak out either.
  EXPECT_TRUE(index.records.empty());

  PackFileSystem pack(std::make_shared<std::istringstream>(c.bytes));
  EXPECT_EQ(pack.status(), c.expected);
  EXPECT_EQ(pack.entryCount(), 0u);
  // Several rows hold a sound record named "a", so this open would succeed if part of the index
  // were kept.
  EXPECT_EQ(pack.openInput(L"a"), nullptr);
}

// Each row breaks one rule. With "data" + u32(6) the file has 8 bytes, so a count at offset 6
// would end at 10. In the truncated second record, a length of 8 units needs 16 bytes, but only 10
// and the trailer follow.
INSTANTIATE_TEST_SUITE_P(
    PackIndex, DamagedIndex,
    ::testing::Values(
        BadPack{"empty file", "", PackStatus::fileTooSmall},
        BadPack{"three bytes", "abc", PackStatus::fileTooSmall},
        BadPack{"index offset far past the end", "data" + u32(0xFFFFFFF0), PackStatus::indexPastEnd},
        BadPack{"no room for the count", "data" + u32(6), PackStatus::indexPastEnd},
        BadPack{"count of 0xFFFFFFFF", indexAtStart(0xFFFFFFFF, record(u"a", 0, 0)), PackStatus::countTooLarge},
        BadPack{"count one above the records", indexAtStart(2, record(u"a", 0, 0)), PackStatus::countTooLarge},
        BadPack{"name length beyond the data", indexAtStart(1, u32(0x7FFFFFFF) + std::string(20, 'x')),
                PackStatus::recordTruncated},
        // The first record is sound; it is dropped with the rest.
        BadPack{"second record truncated",
                indexAtStart(2, record(u"a", 0, 1) + u32(8) + std::string(10, 'x')),
                PackStatus::recordTruncated},
        BadPack{"entry running past the end",
                indexAtStart(2, record(u"a", 0, 1) + record(u"b", 4, 1000)), PackStatus::entryPastEnd},
        BadPack{"offset plus size wrapping 32 bits",
                indexAtStart(1, record(u"a", 0xFFFFFFFF, 0xFFFFFFFF)), PackStatus::entryPastEnd}),
    [](const auto& info) {
      // GoogleTest takes only letters, digits and underscores here: "three bytes" becomes
      // "three_bytes".
      std::string name;
      for (const char* c = info.param.what; *c; ++c) name += std::isalnum(static_cast<unsigned char>(*c)) ? *c : '_';
      return name;
    });

// Data lies back to back from offset 0, so "intro" fills bytes 0 to 4 and the unnamed entry starts
// at 5. Case and slashes of the names stay as stored.
TEST(PackIndex, KeepsRecordsInOrderWithTheirStoredNames) {
  PackImage image;
  image.add(u"Movies/Intro.IVF", "intro");
  image.add(u"", "unnamed");
  image.add(u"\u65E5\u672C.webp", "");
  std::stringbuf source(image.bytes(), std::ios_base::in);
  const PackIndex index = readPackIndex(source);
  ASSERT_EQ(index.status, PackStatus::ok);
  ASSERT_EQ(index.records.size(), 3u);
  EXPECT_EQ(index.records[0].name, L"Movies/Intro.IVF");
  EXPECT_EQ(index.records[0].entry.offset, 0u);
  EXPECT_EQ(index.records[0].entry.size, 5u);
  EXPECT_EQ(index.records[1].name, L"");
  EXPECT_EQ(index.records[1].entry.offset, 5u);
  EXPECT_EQ(index.records[2].name, L"\u65E5\u672C.webp");
  EXPECT_EQ(index.records[2].entry.size, 0u);
}

TEST(PackIndex, AcceptsTheSmallestSoundPacks) {
  // Four zero bytes: the trailer points at itself and reads as a count of 0.
  std::stringbuf fourZeros(std::string(4, '\0'), std::ios_base::in);
  EXPECT_EQ(readPackIndex(fourZeros).status, PackStatus::ok);
  // An empty entry may sit right at the end of the file.
  const std::string atEnd = indexAtStart(1, record(u"e", 0, 0));
  // The offset field has a fixed width, so the size measured with offset 0 holds for the real pack
  // too: 4 + 14 + 4 = 22, and the entry starts at 22.
  const std::string bytes = u32(1) + record(u"e", static_cast<std::uint32_t>(atEnd.size()), 0) + u32(0);
  std::stringbuf source(bytes, std::ios_base::in);
  const PackIndex index = readPackIndex(source);
  EXPECT_EQ(index.status, PackStatus::ok);
  EXPECT_EQ(index.records.size(), 1u);
}

}  // namespace
}  // namespace lks::file_system
