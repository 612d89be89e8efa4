/*
 * Runs whole cinepack command lines in-process and checks their exit code, their output and the
 * files they leave. Each test builds its input in a temporary directory, either as a tree that
 * create packs or as a PackImage whose bytes may be deliberately damaged, and calls runCinepack
 * through the fixture's run. Packs made by create are also opened with PackFileSystem, so the
 * writer is held to what the library's reader accepts and not only to the tool's own commands.
 */
#include "tools/cinepack/cinepack_command.h"

#include <gtest/gtest.h>

#include <sstream>

#include "cinefeed/file_system/common_file_system.h"
#include "cinefeed/file_system/pack_file_system.h"
#include "cinefeed/file_system/tests/pack_image.h"
#include "cinefeed/file_system/tests/temp_dir.h"

namespace cinepack {
namespace {
namespace fs = std::filesystem;
using lks::file_system::PackFileSystem;
using lks::file_system::PackStatus;
using lks::file_system::testing::PackImage;
using lks::file_system::testing::patternBytes;
using lks::file_system::testing::readAll;
using lks::file_system::testing::readFile;
using lks::file_system::testing::TempDir;
using lks::file_system::testing::widePath;
using lks::file_system::testing::writeFile;

struct Outcome {
  int code;
  std::string out;
  std::string err;
};

class Cinepack : public ::testing::Test {
 protected:
  // Uses fresh streams for each call, so an Outcome holds the text of that command alone.
  Outcome run(std::vector<std::wstring> arguments) {
    std::ostringstream out;
    std::ostringstream err;
    const int code = runCinepack(arguments, out, err);
    return {code, out.str(), err.str()};
  }
  // Gives an absolute or relative path as the temporary directory does, so results do not land in
  // the working directory.
  std::wstring at(const fs::path& relative) { return widePath(dir.path() / relative); }

  TempDir dir;
};

struct TreeFile {
  std::u16string name;  // relative, "/"-separated
  std::string bytes;
};

// Covers an empty file, sizes of exactly 256 KiB and one byte more, a name with a space, and names
// outside ASCII. The byte 0xFF at the end of the last file would be damaged by any treatment as
// UTF-8 text. The first test refers to the fourth file by its index, so the order matters.
std::vector<TreeFile> sampleTree() {
  return {
      {u"movies/intro.ivf", patternBytes(1000, 1)},
      {u"empty.bin", ""},
      {u"chunk/exact.bin", patternBytes(262144, 2)},
      {u"chunk/one more.bin", patternBytes(262145, 3)},
      {u"\u0432\u0438\u0434\u0435\u043E/\u65E5\u672C\u8A9E \u00C9t\u00E9.webp", patternBytes(77, 4) + "\xFF"},
  };
}

TEST_F(Cinepack, FilesRoundTripThroughAPackByteForByte) {
  const auto tree = sampleTree();
  for (const auto& file : tree) {
    const fs::path path = dir.path() / "root" / fs::path(file.name);
    fs::create_directories(path.parent_path());
    writeFile(path, file.bytes);
  }
  const Outcome created = run({L"create", at("game.pack"), at("root")});
  ASSERT_EQ(created.code, kSuccess) << created.err;

  // The pack is read into memory first, so no open handle on game.pack gets in the way of the
  // commands below.
  PackFileSystem pack(std::make_shared<std::istringstream>(readFile(dir.path() / "game.pack")));
  ASSERT_EQ(pack.status(), PackStatus::ok);
  EXPECT_EQ(pack.entryCount(), tree.size());
  for (const auto& file : tree) {
    // Names the failing file by its size, which differs for each file in the tree.
    SCOPED_TRACE(file.bytes.size());
    auto in = pack.openInput(std::wstring(file.name.begin(), file.name.end()));
    ASSERT_NE(in, nullptr);
    EXPECT_EQ(readAll(*in), file.bytes);
  }

  const Outcome listed = run({L"list", at("game.pack")});
  EXPECT_EQ(listed.code, kSuccess);
  // The tab in the search text shows that the name ends there, and the newline in the next one
  // that the size is the last field.
  EXPECT_NE(listed.out.find("chunk/one more.bin\t"), std::string::npos);
  EXPECT_NE(listed.out.find("\t262145\n"), std::string::npos);
  EXPECT_NE(listed.out.find(u8"\u65E5\u672C\u8A9E \u00C9t\u00E9.webp\t"), std::string::npos);
  EXPECT_EQ(run({L"check", at("game.pack")}).code, kSuccess);

  // The entry is stored as chunk/one more.bin, so this also shows that extract finds names
  // regardless of case.
  ASSERT_EQ(run({L"extract", at("game.pack"), L"CHUNK/One More.bin", at("out.bin")}).code, kSuccess);
  EXPECT_EQ(readFile(dir.path() / "out.bin"), tree[3].bytes);
  ASSERT_EQ(run({L"extract", at("game.pack"), L"empty.bin", at("empty.out")}).code, kSuccess);
  EXPECT_TRUE(fs::exists(dir.path() / "empty.out"));
  // An empty entry must still produce a file, though the copy loop writes nothing for it.
  EXPECT_EQ(fs::file_size(dir.path() / "empty.out"), 0u);
}

TEST_F(Cinepack, RefusesToOverwriteUnlessForced) {
  fs::create_directories(dir.path() / "root");
  writeFile(dir.path() / "root" / "a.txt", "a");
  // Not a pack at all, which shows that a forced create replaces whatever is there without needing
  // to read it.
  writeFile(dir.path() / "game.pack", "precious");
  const Outcome refused = run({L"create", at("game.pack"), at("root")});
  EXPECT_EQ(refused.code, kFailure);
  EXPECT_NE(refused.err.find("already exists"), std::string::npos);
  EXPECT_EQ(readFile(dir.path() / "game.pack"), "precious");
  EXPECT_EQ(run({L"--force", L"create", at("game.pack"), at("root")}).code, kSuccess);

  writeFile(dir.path() / "a.out", "keep");
  EXPECT_EQ(run({L"extract", at("game.pack"), L"a.txt", at("a.out")}).code, kFailure);
  EXPECT_EQ(readFile(dir.path() / "a.out"), "keep");
  // The flag comes last here and first in the create above; both positions must work.
  EXPECT_EQ(run({L"extract", at("game.pack"), L"a.txt", at("a.out"), L"-f"}).code, kSuccess);
  EXPECT_EQ(readFile(dir.path() / "a.out"), "a");
}

TEST_F(Cinepack, AForcedPackInsideItsOwnTreeDoesNotPackItself) {
  fs::create_directories(dir.path() / "root");
  writeFile(dir.path() / "root" / "a.txt", "a");
  // Exists before the run, so the directory walk does find it and create has to take it out of the
  // list.
  writeFile(dir.path() / "root" / "self.pack", "old pack");
  ASSERT_EQ(run({L"-f", L"create", at("root/self.pack"), at("root")}).code, kSuccess);
  PackFileSystem pack(std::make_shared<std::istringstream>(readFile(dir.path() / "root" / "self.pack")));
  // Only a.txt is left. Checking the count and the name separately rules out the old pack under
  // its own name or another one.
  EXPECT_EQ(pack.entryCount(), 1u);
  EXPECT_EQ(pack.openInput(L"self.pack"), nullptr);
}

TEST_F(Cinepack, DamagedPacksFailWithAClearMessage) {
  PackImage image;
  image.add(u"a", "abc");
  // This record claims 1000 bytes, more than the whole file holds.
  image.addRecord({u"b", 0, 1000});
  writeFile(dir.path() / "bad.pack", image.bytes());
  writeFile(dir.path() / "short.pack", "ab");
  for (const wchar_t* command : {L"check", L"list"}) {
    // Four characters fit within both words, so check appears in the trace as chec.
    SCOPED_TRACE(std::string(command, command + 4));
    const Outcome bad = run({command, at("bad.pack")});
    EXPECT_EQ(bad.code, kFailure);
    EXPECT_NE(bad.err.find("not a valid pack: an entry's data runs past the end of the file"), std::string::npos);
    const Outcome tooShort = run({command, at("short.pack")});
    EXPECT_EQ(tooShort.code, kFailure);
    EXPECT_NE(tooShort.err.find("too short"), std::string::npos);
    const Outcome missing = run({command, at("missing.pack")});
    EXPECT_EQ(missing.code, kFailure);
    EXPECT_NE(missing.err.find("cannot be opened"), std::string::npos);
  }
  // The entry a is itself intact, but one bad record makes the whole pack unusable, and the
  // failure comes before any output is created.
  EXPECT_EQ(run({L"extract", at("bad.pack"), L"a", at("a.out")}).code, kFailure);
  EXPECT_FALSE(fs::exists(dir.path() / "a.out"));
}

// The clash is a warning on err, so the command still succeeds and prints its summary. Both
// entries are counted, 3 + 3 = 6 bytes, although a lookup can reach only one of them.
TEST_F(Cinepack, CheckWarnsAboutNamesDifferingOnlyInCase) {
  PackImage image;
  image.add(u"Intro.ivf", "one");
  image.add(u"intro.IVF", "two");
  writeFile(dir.path() / "dup.pack", image.bytes());
  const Outcome checked = run({L"check", at("dup.pack")});
  EXPECT_EQ(checked.code, kSuccess);
  EXPECT_NE(checked.err.find("differ only in case"), std::string::npos);
  EXPECT_NE(checked.out.find("ok, 2 entries, 6 bytes"), std::string::npos);
}

TEST_F(Cinepack, ExtractFailuresAreReported) {
  fs::create_directories(dir.path() / "root");
  writeFile(dir.path() / "root" / "a.txt", "a");
  ASSERT_EQ(run({L"create", at("game.pack"), at("root")}).code, kSuccess);
  const Outcome absent = run({L"extract", at("game.pack"), L"b.txt", at("b.out")});
  EXPECT_EQ(absent.code, kFailure);
  EXPECT_NE(absent.err.find("no entry \"b.txt\""), std::string::npos);
  // The entry exists, but the output's directory does not, and extract does not create it.
  EXPECT_EQ(run({L"extract", at("game.pack"), L"a.txt", at("no-dir/a.out")}).code, kFailure);
  // With no output given, the last segment of the name would be used. Here that is .., which names
  // no file, so the command fails before it opens the pack.
  EXPECT_EQ(run({L"extract", at("game.pack"), L"dir/..", }).code, kFailure);
}

struct UsageCase {
  std::vector<std::wstring> arguments;
  const char* message;
};

// Each case must give kUsageError, its own message and the usage text. The extract case has four
// operands, one more than the longest form takes.
TEST_F(Cinepack, UsageErrorsExplainThemselves) {
  const std::vector<UsageCase> cases = {
      {{}, "no command given"},
      {{L"pack"}, "unknown command \"pack\""},
      {{L"create", L"only-one"}, "wrong number of operands for create"},
      {{L"list"}, "wrong number of operands for list"},
      {{L"extract", L"a", L"b", L"c", L"d"}, "wrong number of operands for extract"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.message);
    const Outcome result = run(c.arguments);
    EXPECT_EQ(result.code, kUsageError);
    EXPECT_NE(result.err.find(c.message), std::string::npos);
    EXPECT_NE(result.err.find("usage: cinepack"), std::string::npos);
  }
  // The operand count is right here, so a missing root is an ordinary failure and not a usage
  // error.
  EXPECT_EQ(run({L"create", at("x.pack"), at("not-there")}).code, kFailure);
  EXPECT_EQ(run({L"--help"}).code, kSuccess);
}

}  // namespace
}  // namespace cinepack
