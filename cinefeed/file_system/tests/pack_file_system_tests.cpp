/*
 * Builds pack images in memory or on disk, mounts them in a PackFileSystem and reads entries back
 * through ordinary input streams. The tests cover name lookup, the borders of an entry, seeking,
 * and how reads are split into chunks. Counting and dawdling streams expose what happens on the
 * shared pack stream underneath. The MountedPack tests go through the process-wide
 * FileSystemManager and check that open entry streams survive the file system that made them.
 */
#include "cinefeed/file_system/pack_file_system.h"

#include <gtest/gtest.h>

#include <sstream>
#include <thread>

#include "cinefeed/file_system/common_file_system.h"
#include "cinefeed/file_system/file_system_manager.h"
#include "cinefeed/file_system/pack_buffer.h"
#include "cinefeed/file_system/tests/counting_pack_stream.h"
#include "cinefeed/file_system/tests/dawdling_pack_stream.h"
#include "cinefeed/file_system/tests/pack_image.h"
#include "cinefeed/file_system/tests/temp_dir.h"

namespace lks::file_system {
namespace {
using testing::CountingPackStream;
using testing::PackImage;
using testing::patternBytes;
using testing::readAll;
using testing::TempDir;
using testing::widePath;
using testing::writeFile;

// Signed 64-bit, so that differences such as size - 1 - round compare correctly with stream
// offsets.
constexpr std::int64_t kChunk = PackBuffer::kChunkSize;

// Mounts from a stream rather than a path, so neither the registry nor the disk is involved.
std::shared_ptr<PackFileSystem> mountImage(const PackImage& image) {
  return std::make_shared<PackFileSystem>(std::make_shared<std::istringstream>(image.bytes()));
}

// Puts the read position back, so a caller can go on to read the entry from where it was.
std::int64_t sizeBySeekingToEnd(std::istream& in) {
  const auto here = in.tellg();
  in.seekg(0, std::ios_base::end);
  const std::int64_t size = in.tellg();
  in.seekg(here);
  return size;
}

struct LookupCase {
  const wchar_t* asked;
  const char* expected;  // null: not found
};

class PackLookup : public ::testing::TestWithParam<LookupCase> {};

TEST_P(PackLookup, FoldsOnlyAsciiCaseAndMatchesEverythingElseLiterally) {
  PackImage image;
  image.add(u"Movies/Intro.IVF", "intro");
  image.add(u"\u00C9t\u00E9.webp", "summer");
  image.add(u"", "unnamed");
  image.add(u"dup.bin", "first");
  image.add(u"DUP.bin", "second");  // the later record wins
  auto pack = mountImage(image);
  // A damaged index also finds nothing, so without this check the not-found cases could pass for
  // the wrong reason.
  ASSERT_EQ(pack->status(), PackStatus::ok);

  const auto& c = GetParam();
  auto in = pack->openInput(c.asked);
  if (!c.expected) {
    EXPECT_EQ(in, nullptr);
    return;
  }
  ASSERT_NE(in, nullptr);
  EXPECT_EQ(readAll(*in), c.expected);
}

INSTANTIATE_TEST_SUITE_P(PackFileSystem, PackLookup,
                         ::testing::Values(LookupCase{L"Movies/Intro.IVF", "intro"},
                                           LookupCase{L"movies/intro.ivf", "intro"},
                                           LookupCase{L"MOVIES/INTRO.ivf", "intro"},
                                           LookupCase{L"Movies\\Intro.IVF", nullptr},
                                           LookupCase{L"/Movies/Intro.IVF", nullptr},
                                           LookupCase{L"./Movies/Intro.IVF", nullptr},
                                           LookupCase{L"Movies/Intro.IVF ", nullptr},
                                           LookupCase{L"\u00C9T\u00E9.WEBP", "summer"},
                                           LookupCase{L"\u00E9t\u00E9.webp", nullptr},
                                           LookupCase{L"", "unnamed"},
                                           LookupCase{L"Dup.Bin", "second"},
                                           LookupCase{L"missing", nullptr}));

TEST(PackFileSystem, AnEmptyIndexMountsAndFindsNothing) {
  auto pack = mountImage(PackImage());
  EXPECT_EQ(pack->status(), PackStatus::ok);
  EXPECT_EQ(pack->entryCount(), 0u);
  // An empty name is an ordinary key: it is found when a record has it, as in the lookup table
  // above, and not here.
  EXPECT_EQ(pack->openInput(L""), nullptr);
}

TEST(PackFileSystem, OffersNoOutputExistenceOrTimes) {
  PackImage image;
  image.add(u"a", "x");
  auto pack = mountImage(image);
  std::int64_t time = 7;
  EXPECT_EQ(pack->openOutput(L"a"), nullptr);
  EXPECT_FALSE(pack->exists(L"a"));
  EXPECT_FALSE(pack->lastWriteTime(L"a", time));
  EXPECT_EQ(time, 7);

  auto in = pack->openInput(L"a");
  // Called on the buffer, not the stream, so the refusals set no error bits and the entry can
  // still be read below.
  EXPECT_EQ(in->rdbuf()->sputc('y'), std::char_traits<char>::eof());
  // At the start of the entry there is no earlier byte to step back to, although the pack itself
  // may have one.
  EXPECT_EQ(in->rdbuf()->sungetc(), std::char_traits<char>::eof());
  EXPECT_EQ(readAll(*in), "x");
}

// Entries of several sizes, each between neighbours whose bytes must not leak.
TEST(PackFileSystem, EntriesHaveExactlyTheirOwnBytesWhereverTheyLie) {
  // Sizes sit on both sides of a chunk border, where a wrong refill length would lose a byte or
  // take one from a neighbour.
  const std::vector<std::size_t> sizes = {0, 1, 3, 4, 5000, static_cast<std::size_t>(kChunk) - 1,
                                          static_cast<std::size_t>(kChunk), static_cast<std::size_t>(kChunk) + 1,
                                          static_cast<std::size_t>(2 * kChunk) + 7};
  PackImage image;
  std::vector<std::string> contents;
  for (std::size_t i = 0; i < sizes.size(); ++i) {
    contents.push_back(patternBytes(sizes[i], static_cast<unsigned>(i)));
    image.add(u"e" + std::u16string(1, static_cast<char16_t>(u'0' + i)), contents.back(), i % 3);
  }
  auto pack = mountImage(image);
  for (std::size_t i = 0; i < sizes.size(); ++i) {
    SCOPED_TRACE(sizes[i]);
    auto in = pack->openInput(L"e" + std::wstring(1, static_cast<wchar_t>(L'0' + i)));
    ASSERT_NE(in, nullptr);
    EXPECT_EQ(sizeBySeekingToEnd(*in), static_cast<std::int64_t>(sizes[i]));
    EXPECT_EQ(readAll(*in), contents[i]);
    // Asking again after the end must still give end of file, not the first byte of the next
    // entry.
    EXPECT_EQ(in->get(), std::char_traits<char>::eof());
  }
}

TEST(PackFileSystem, AnEmptyEntryIsAtItsEndAtOnce) {
  PackImage image;
  image.add(u"empty", "");
  image.add(u"next", "next bytes");
  // The file system is a temporary that dies with this statement, so the stream has to keep the
  // pack data alive by itself.
  auto in = mountImage(image)->openInput(L"empty");
  ASSERT_NE(in, nullptr);
  EXPECT_EQ(sizeBySeekingToEnd(*in), 0);
  EXPECT_EQ(in->get(), std::char_traits<char>::eof());
}

TEST(PackFileSystem, ByteFFIsDeliveredAsIsBySingleAndBulkReads) {
  PackImage image;
  // The length is given because the literal holds a NUL, at which the one-argument constructor
  // would stop.
  image.add(u"ff", std::string("\xFF\x00\xFF", 3));
  auto in = mountImage(image)->openInput(L"ff");
  // The byte must come back as 255; sign-extended it would be -1, the end-of-file value.
  EXPECT_EQ(in->get(), 0xFF);
  EXPECT_EQ(in->rdbuf()->sbumpc(), 0);
  EXPECT_EQ(in->peek(), 0xFF);
  // The same three bytes again through a bulk read, which may take another path through the
  // buffer.
  in->seekg(0);
  char bulk[3];
  in->read(bulk, 3);
  EXPECT_EQ(std::string(bulk, 3), std::string("\xFF\x00\xFF", 3));
}

TEST(PackFileSystem, SeeksAreRelativeToTheEntryAndStayInsideIt) {
  PackImage image;
  const std::string bytes = patternBytes(100, 3);
  image.add(u"a", "before", 0);
  image.add(u"b", bytes, 11);
  auto in = mountImage(image)->openInput(L"b");

  in->seekg(-4, std::ios_base::end);
  EXPECT_EQ(in->tellg(), std::streampos(96));
  EXPECT_EQ(readAll(*in), bytes.substr(96));
  // Reading to the end has set state bits that would make the next seek fail.
  in->clear();

  in->seekg(10);
  in->seekg(5, std::ios_base::cur);
  EXPECT_EQ(in->tellg(), std::streampos(15));
  // Moves the position to 16, the starting point for the failing seeks below.
  EXPECT_EQ(in->get(), static_cast<unsigned char>(bytes[15]));

  // Targets outside the entry fail and leave the position where it was.
  const std::int64_t huge = std::numeric_limits<std::streamoff>::max();
  // The entry has 100 bytes and the position is 16, so 101 is one past the end position and 16 -
  // 17 and 100 - 101 both give -1. Adding the largest offset to 16 would overflow, so a range
  // check made after the addition could be fooled.
  const std::vector<std::pair<std::streamoff, std::ios_base::seekdir>> outside = {
      {101, std::ios_base::beg}, {-1, std::ios_base::beg},  {-17, std::ios_base::cur},
      {1, std::ios_base::end},   {-101, std::ios_base::end}, {huge, std::ios_base::cur},
      {-huge, std::ios_base::end}};
  for (const auto& [offset, direction] : outside) {
    SCOPED_TRACE(offset);
    in->seekg(offset, direction);
    EXPECT_TRUE(in->fail());
    // tellg reports -1 while failbit is set, so the state is cleared before the position is
    // compared.
    in->clear();
    EXPECT_EQ(in->tellg(), std::streampos(16));
  }
  EXPECT_EQ(in->get(), static_cast<unsigned char>(bytes[16]));
}

TEST(PackFileSystem, ReadsInChunksAndSeeksInsideAChunkWithoutTouchingTheFile) {
  struct Case {
    std::int64_t size;
    int chunks;
    std::int64_t lastChunk;
  };
  // The cases are a full chunk, a chunk plus one byte, which needs a second read for that byte,
  // and an entry far shorter than the image around it.
  for (const Case c : {Case{kChunk, 1, kChunk}, Case{kChunk + 1, 2, 1}, Case{100, 1, 100}}) {
    SCOPED_TRACE(c.size);
    PackImage image;
    const std::string bytes = patternBytes(static_cast<std::size_t>(c.size), 4);
    image.add(u"lead", "lead");
    image.add(u"x", bytes);
    image.add(u"tail", "tail");
    auto stream = std::make_shared<CountingPackStream>(image.bytes());
    auto& counts = stream->buffer;
    PackFileSystem pack(stream);
    // Mounting has read the index through the same stream; those calls are not part of the count.
    counts.resetCounts();

    auto in = pack.openInput(L"x");
    EXPECT_EQ(counts.seeks, 1);  // the first chunk is read on opening
    EXPECT_EQ(counts.reads, 1);
    // Goes to the last byte of the first chunk, or of the entry if that is shorter: 99 for the
    // 100-byte case.
    in->seekg(c.size - 1 < kChunk ? c.size - 1 : kChunk - 1);
    in->seekg(0);
    // Position -1 is refused, and the refusal must not cost a refill either.
    in->seekg(-1, std::ios_base::cur);
    in->clear();
    EXPECT_EQ(counts.seeks, 1);
    EXPECT_EQ(counts.reads, 1);

    // Everything before the last chunk. This is kChunk bytes for the kChunk + 1 case and nothing
    // for the other two, where the first chunk is also the last.
    std::string got(static_cast<std::size_t>(c.size - c.lastChunk), '\0');
    in->read(got.data(), static_cast<std::streamsize>(got.size()));
    // Makes the buffer load the last chunk without consuming from it, so in_avail then shows its
    // full length.
    in->peek();
    EXPECT_EQ(in->rdbuf()->in_avail(), c.lastChunk);
    got += readAll(*in);
    EXPECT_EQ(got, bytes);
    // One seek and one read per chunk; running into the end of the entry adds neither.
    EXPECT_EQ(counts.seeks, c.chunks);
    EXPECT_EQ(counts.reads, c.chunks);
  }
}

TEST(PackFileSystem, RandomAccessAcrossChunks) {
  PackImage image;
  const std::string bytes = patternBytes(static_cast<std::size_t>(3 * kChunk + 123), 5);
  image.add(u"big", bytes, 3);
  auto in = mountImage(image)->openInput(L"big");
  // Positions jump back and forth on purpose: across a chunk border, back to the first chunk, to
  // the final three bytes, over one whole aligned chunk, and at last over the full entry. Each
  // range ends within the entry, so no read sets eofbit or failbit and no clear is needed between
  // them.
  const std::vector<std::pair<std::int64_t, std::int64_t>> reads = {
      {2 * kChunk - 2, 4}, {5, 10}, {3 * kChunk + 120, 3}, {kChunk, kChunk}, {kChunk - 1, 2}, {0, 3 * kChunk + 123}};
  for (const auto& [at, length] : reads) {
    SCOPED_TRACE(at);
    in->seekg(at);
    ASSERT_EQ(in->tellg(), std::streampos(at));
    std::string got(static_cast<std::size_t>(length), '\0');
    in->read(got.data(), length);
    EXPECT_EQ(in->gcount(), length);
    EXPECT_EQ(got, bytes.substr(static_cast<std::size_t>(at), static_cast<std::size_t>(length)));
  }
}

// Packs on disk, opened through the registry like the plug-in does.
class MountedPack : public ::testing::Test {
 protected:
  // Packs named by path are opened through this registry, so "file" has to be mounted before a
  // PackFileSystem is constructed.
  void SetUp() override { FileSystemManager::instance().mount(L"file", std::make_shared<CommonFileSystem>()); }
  void TearDown() override {
    // The registry outlives the test, so both names are removed; this is harmless if the test has
    // already unmounted the pack.
    FileSystemManager::instance().unmount(L"pack");
    FileSystemManager::instance().unmount(L"file");
  }
  WidePath writePack(const PackImage& image, const char* name = "game.pack") {
    writeFile(dir.path() / name, image.bytes());
    return widePath(dir.path() / name);
  }
  TempDir dir;
};

TEST_F(MountedPack, StreamsOutliveUnmountingAndReplacingThePack) {
  PackImage image;
  // Ten bytes more than a chunk, so opening the stream cannot have loaded the entire video.
  const std::string video = patternBytes(static_cast<std::size_t>(kChunk + 10), 6);
  image.add(u"video.ivf", video);
  image.add(u"image.webp", "webp");
  const WidePath path = writePack(image);
  auto& registry = FileSystemManager::instance();
  auto pack = std::make_shared<PackFileSystem>(L"file://" + path);
  ASSERT_EQ(pack->status(), PackStatus::ok);
  std::weak_ptr<PackFileSystem> packAlive = pack;
  // Gives up the test's own reference. Expiry of packAlive below then proves that the two entry
  // streams do not hold the file system itself.
  registry.mount(L"pack", std::move(pack));

  auto videoStream = registry.openInput(L"pack://Video.ivf");
  auto imageStream = registry.openInput(L"pack://image.webp");
  ASSERT_NE(videoStream, nullptr);
  registry.mount(L"pack", std::make_shared<PackFileSystem>(path));
  registry.unmount(L"pack");
  EXPECT_TRUE(packAlive.expired());
  EXPECT_EQ(registry.openInput(L"pack://video.ivf"), nullptr);

  EXPECT_EQ(readAll(*videoStream), video);  // the second chunk is read after unmounting
  EXPECT_EQ(readAll(*imageStream), "webp");
}

TEST_F(MountedPack, AMissingPackMountsAnEmptyFileSystem) {
  PackFileSystem pack(widePath(dir.path() / "missing.pack"));
  // A failed open is reported through status() and not by an exception, and lookups stay valid.
  EXPECT_EQ(pack.status(), PackStatus::cannotOpen);
  EXPECT_EQ(pack.openInput(L"anything"), nullptr);
  // Here the registry has no file system for the usage, which ends in the same status as an absent
  // file.
  PackFileSystem unregistered(L"nowhere://game.pack");
  EXPECT_EQ(unregistered.status(), PackStatus::cannotOpen);
}

// Two threads read different entries of one pack at once; refills share one
// stream position, so without the per-pack lock they get each other's bytes.
// Every backward seek forces a refill.
TEST(PackFileSystem, TwoThreadsReadTwoEntriesOfOnePack) {
  PackImage image;
  // Different seeds and lengths, so bytes delivered to the wrong thread show up as mismatches.
  const std::string first = patternBytes(static_cast<std::size_t>(2 * kChunk + 5), 7);
  const std::string second = patternBytes(static_cast<std::size_t>(2 * kChunk + 9), 8);
  image.add(u"first", first);
  image.add(u"second", second);
  PackFileSystem pack(std::make_shared<testing::DawdlingPackStream>(image.bytes()));
  ASSERT_EQ(pack.status(), PackStatus::ok);

  // Runs on both threads. Each call opens its own stream and counts into its own int, so the pack
  // is what they share; mismatches are counted here and asserted on the main thread.
  auto readBackwards = [&pack](const wchar_t* name, const std::string* expected, int* wrong) {
    auto in = pack.openInput(name);
    const auto size = static_cast<std::int64_t>(expected->size());
    for (int round = 0; round < 20; ++round) {
      // Steps of 37 walk back through the last 4096 bytes, and round moves the start by one, so
      // the 20 passes probe different positions.
      for (std::int64_t at = size - 1 - round; at >= size - 4096; at -= 37) {
        in->seekg(at);
        if (in->get() != static_cast<unsigned char>((*expected)[static_cast<std::size_t>(at)])) ++*wrong;
      }
    }
    // A full forward read afterwards checks that the backward seeks left the stream usable.
    in->seekg(0);
    if (readAll(*in) != *expected) ++*wrong;
  };
  int firstWrong = 0;
  int secondWrong = 0;
  std::thread a(readBackwards, L"first", &first, &firstWrong);
  std::thread b(readBackwards, L"second", &second, &secondWrong);
  // Joining first makes the plain int counters readable without a lock.
  a.join();
  b.join();
  EXPECT_EQ(firstWrong, 0);
  EXPECT_EQ(secondWrong, 0);
}

#ifdef _WIN32
TEST_F(MountedPack, ThePackFileStaysOpenWhileAStreamLives) {
  PackImage image;
  image.add(u"a", "abc");
  const WidePath path = writePack(image);
  auto pack = std::make_shared<PackFileSystem>(path);
  auto stream = pack->openInput(L"a");
  pack.reset();
  std::error_code busy;
  // Windows refuses to delete a file held open without delete sharing. The error_code overload
  // returns false here where the other would throw.
  EXPECT_FALSE(std::filesystem::remove(dir.path() / "game.pack", busy));
  stream.reset();
  // Succeeds once the stream is gone, so the entry stream was the last holder of the file.
  EXPECT_TRUE(std::filesystem::remove(dir.path() / "game.pack"));
}
#endif

}  // namespace
}  // namespace lks::file_system
