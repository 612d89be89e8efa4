/*
 * Runs CommonFileSystem against real files, with a new TempDir and file system object for each
 * test. Contents usually cross between the class and the test helpers, so a mistake in reading
 * cannot cancel out the same mistake in writing. Refusals are expected as null streams or false.
 * The tests at the end depend on Windows file sharing and are built on that platform alone.
 */
#include "cinefeed/file_system/common_file_system.h"

#include <gtest/gtest.h>

#include <ctime>

#include "cinefeed/file_system/tests/pack_image.h"
#include "cinefeed/file_system/tests/temp_dir.h"

#ifdef _WIN32
#include <windows.h>
#endif

namespace lks::file_system {
namespace {
using testing::patternBytes;
using testing::readAll;
using testing::readFile;
using testing::TempDir;
using testing::widePath;
using testing::writeFile;

// Cyrillic, CJK and an accented letter: outside any single 8-bit code page.
const std::u16string kForeignName = u"\u0412\u0438\u0434\u0435\u043E-\u65E5\u672C-\u00E9.bin";

// Streams are locals of the test bodies, so they are closed before dir is destroyed.
class CommonFileSystemTest : public ::testing::Test {
 protected:
  TempDir dir;
  CommonFileSystem files;
};

TEST_F(CommonFileSystemTest, WritesAndReadsBackUnderANonAsciiName) {
  const auto path = dir.path() / kForeignName;
  // The two 0xFF bytes at the end would look like end of file if a char were returned with its
  // sign.
  const std::string bytes = patternBytes(200000, 1) + "\xFF\xFF";
  {
    // The inner block destroys the stream, so buffered bytes reach the file before it is read
    // back.
    auto out = files.openOutput(widePath(path));
    ASSERT_NE(out, nullptr);
    out->write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    EXPECT_TRUE(out->good());
  }
  EXPECT_EQ(readFile(path), bytes);

  auto in = files.openInput(widePath(path));
  ASSERT_NE(in, nullptr);
  EXPECT_EQ(readAll(*in), bytes);
  // Reading to the end can leave failbit set, and seekg does nothing while it is.
  in->clear();
  in->seekg(-4, std::ios_base::end);
  EXPECT_EQ(static_cast<std::int64_t>(in->tellg()), static_cast<std::int64_t>(bytes.size()) - 4);
  EXPECT_EQ(readAll(*in), bytes.substr(bytes.size() - 4));
}

TEST_F(CommonFileSystemTest, SeeksAndReadsMixWithinTheBufferedData) {
  const auto path = dir.path() / "mixed.bin";
  const std::string bytes = patternBytes(150000, 2);
  writeFile(path, bytes);
  auto in = files.openInput(widePath(path));
  ASSERT_NE(in, nullptr);
  char head[10];
  in->read(head, 10);
  EXPECT_EQ(std::string(head, 10), bytes.substr(0, 10));
  // Ten bytes are consumed, so this lands on 15; the get below takes byte 15 and the bulk read
  // starts at 16.
  in->seekg(5, std::ios_base::cur);
  EXPECT_EQ(static_cast<std::int64_t>(in->tellg()), 15);
  EXPECT_EQ(in->get(), static_cast<unsigned char>(bytes[15]));
  std::string big(100000, '\0');
  in->read(big.data(), static_cast<std::streamsize>(big.size()));
  EXPECT_EQ(big, bytes.substr(16, big.size()));
}

TEST_F(CommonFileSystemTest, OutputTruncatesAnExistingFile) {
  const auto path = dir.path() / "old.bin";
  writeFile(path, "a much longer previous content");
  {
    auto out = files.openOutput(widePath(path));
    ASSERT_NE(out, nullptr);
    *out << "new";
  }
  EXPECT_EQ(readFile(path), "new");
}

TEST_F(CommonFileSystemTest, PathsThatNameNoReadableFileOpenNothing) {
  writeFile(dir.path() / "real.bin", "data");
  std::filesystem::create_directory(dir.path() / "folder");
  WidePath withNul = widePath(dir.path() / "real.bin");
  // The NUL is added by count, because a wide literal would end at it. A system call that stops at
  // the NUL would see the path of the existing real.bin.
  withNul += WidePath(1, L'\0') + L"tail";

  EXPECT_EQ(files.openInput(widePath(dir.path() / "missing.bin")), nullptr);
  EXPECT_EQ(files.openInput(widePath(dir.path() / "folder")), nullptr);
  EXPECT_EQ(files.openInput(withNul), nullptr);  // must not open "real.bin"
  EXPECT_EQ(files.openOutput(widePath(dir.path() / "folder")), nullptr);
  // Creating a file does not create its parent directory.
  EXPECT_EQ(files.openOutput(widePath(dir.path() / "no-such-folder" / "x.bin")), nullptr);
  EXPECT_EQ(files.openOutput(withNul), nullptr);
}

TEST_F(CommonFileSystemTest, RelativePathsResolveAgainstTheCurrentDirectory) {
  writeFile(dir.path() / "here.bin", "relative");
  const auto previous = std::filesystem::current_path();
  std::filesystem::current_path(dir.path());
  auto in = files.openInput(L"here.bin");
  // The current directory belongs to the whole process, so it is put back before the ASSERT, which
  // leaves the test on failure.
  std::filesystem::current_path(previous);
  ASSERT_NE(in, nullptr);
  EXPECT_EQ(readAll(*in), "relative");
}

TEST_F(CommonFileSystemTest, ExistsForFilesAndDirectories) {
  writeFile(dir.path() / kForeignName, "x");
  EXPECT_TRUE(files.exists(widePath(dir.path() / kForeignName)));
  EXPECT_TRUE(files.exists(widePath(dir.path())));
  EXPECT_FALSE(files.exists(widePath(dir.path() / "missing")));
  EXPECT_FALSE(files.exists(widePath(dir.path() / "missing" / "deeper")));
}

TEST_F(CommonFileSystemTest, LastWriteTimeIsInSecondsSinceTheUnixEpoch) {
  const std::int64_t before = std::time(nullptr);
  writeFile(dir.path() / kForeignName, "x");
  const std::int64_t after = std::time(nullptr);
  std::int64_t written = 0;
  ASSERT_TRUE(files.lastWriteTime(widePath(dir.path() / kForeignName), written));
  // File systems may keep coarse times; a wrong epoch would be off by decades.
  EXPECT_GE(written, before - 2);
  EXPECT_LE(written, after + 2);

  std::int64_t untouched = 1234;
  // A failed query must leave the output argument as it was; 1234 is just a recognisable value.
  EXPECT_FALSE(files.lastWriteTime(widePath(dir.path() / "missing"), untouched));
  EXPECT_EQ(untouched, 1234);
}

#ifdef _WIN32
TEST_F(CommonFileSystemTest, AFileHeldExclusivelyElsewhereDoesNotOpen) {
  const auto path = dir.path() / "held.bin";
  writeFile(path, "held");
  // Share mode 0 refuses other opens of the file until this handle is closed.
  HANDLE held = CreateFileW(path.c_str(), GENERIC_READ | GENERIC_WRITE, 0, nullptr, OPEN_EXISTING,
                            FILE_ATTRIBUTE_NORMAL, nullptr);
  ASSERT_NE(held, INVALID_HANDLE_VALUE);
  EXPECT_EQ(files.openInput(widePath(path)), nullptr);
  EXPECT_EQ(files.openOutput(widePath(path)), nullptr);
  CloseHandle(held);
  // Succeeding now shows that the handle caused the refusals above.
  EXPECT_NE(files.openInput(widePath(path)), nullptr);
}

TEST_F(CommonFileSystemTest, AFileOpenForReadingCannotBeWrittenMeanwhile) {
  const auto path = dir.path() / "reading.bin";
  writeFile(path, "content");
  auto reader = files.openInput(widePath(path));
  ASSERT_NE(reader, nullptr);
  // A second reader is let in while the first is alive; a writer is not.
  EXPECT_NE(files.openInput(widePath(path)), nullptr);
  EXPECT_EQ(files.openOutput(widePath(path)), nullptr);
}
#endif

}  // namespace
}  // namespace lks::file_system
