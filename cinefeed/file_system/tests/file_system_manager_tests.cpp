/*
 * Checks how FileSystemManager splits a path at its first "://" and passes the inner part to the
 * file system mounted under the usage in front. RecordingFileSystem replaces real file systems, so
 * its request list shows which mount was asked and with what text. The table covers splitting
 * alone; the tests after it cover mounting, replacing and unmounting, and what the base class
 * answers by default.
 */
#include "cinefeed/file_system/file_system_manager.h"

#include <gtest/gtest.h>

#include <sstream>
#include <vector>

namespace lks::file_system {
namespace {

// Remembers which inner paths it was asked for and answers every one.
class RecordingFileSystem : public BaseFileSystem {
 public:
  std::shared_ptr<std::istream> openInput(const WidePath& path) override {
    requests.push_back(path);
    // Never null, so a null result from the manager means that no mounted file system was asked.
    return std::make_shared<std::istringstream>("x");
  }
  std::vector<WidePath> requests;
};

struct SplitCase {
  const wchar_t* fullPath;
  const wchar_t* usage;
  const wchar_t* inner;
};

class PathRule : public ::testing::TestWithParam<SplitCase> {};

TEST_P(PathRule, SplitsUsageAndInnerPath) {
  const auto& c = GetParam();
  const auto parts = FileSystemManager::split(c.fullPath);
  EXPECT_EQ(parts.usage, c.usage);
  EXPECT_EQ(parts.inner, c.inner);
}

// A path without a separator, or with nothing in front of it, falls to "file": "://rest" becomes
// file and rest. Case, slashes and an empty inner part are kept as given.
INSTANTIATE_TEST_SUITE_P(
    FileSystemManager, PathRule,
    ::testing::Values(SplitCase{L"pack://movies/intro.ivf", L"pack", L"movies/intro.ivf"},
                      SplitCase{L"file://C:\\game\\a.webp", L"file", L"C:\\game\\a.webp"},
                      SplitCase{L"C:/game/a.webp", L"file", L"C:/game/a.webp"},  // ':' and '/' but no "://"
                      SplitCase{L"relative\\a.ivf", L"file", L"relative\\a.ivf"},
                      SplitCase{L"a.ivf", L"file", L"a.ivf"},
                      SplitCase{L"://rest", L"file", L"rest"},
                      SplitCase{L"pack://", L"pack", L""},
                      SplitCase{L"pack://a://b", L"pack", L"a://b"},  // only the first separator splits
                      SplitCase{L"PACK://a", L"PACK", L"a"},
                      SplitCase{L"", L"file", L""}));

TEST(FileSystemManager, OpensThroughTheRegisteredUsageOnly) {
  FileSystemManager manager;
  auto files = std::make_shared<RecordingFileSystem>();
  auto pack = std::make_shared<RecordingFileSystem>();
  manager.mount(L"file", files);
  manager.mount(L"pack", pack);

  EXPECT_NE(manager.openInput(L"pack://Intro.ivf"), nullptr);
  EXPECT_NE(manager.openInput(L"pack://"), nullptr);
  EXPECT_NE(manager.openInput(L"D:/x.webp"), nullptr);
  EXPECT_NE(manager.openInput(L"://y.webp"), nullptr);
  EXPECT_EQ(manager.openInput(L"PACK://Intro.ivf"), nullptr);  // names are case-sensitive
  EXPECT_EQ(manager.openInput(L"zip://Intro.ivf"), nullptr);

  // Both order and spelling are compared: "Intro.ivf" arrives with its capital, and the refused
  // PACK and zip requests left no entry.
  EXPECT_EQ(pack->requests, (std::vector<WidePath>{L"Intro.ivf", L""}));
  EXPECT_EQ(files->requests, (std::vector<WidePath>{L"D:/x.webp", L"y.webp"}));

  manager.unmount(L"pack");
  // Unmounting a name that was never mounted has no effect on the others.
  manager.unmount(L"never-mounted");
  EXPECT_EQ(manager.openInput(L"pack://Intro.ivf"), nullptr);
  EXPECT_NE(manager.openInput(L"file://x"), nullptr);
}

TEST(FileSystemManager, MountingAgainReleasesThePreviousFileSystem) {
  FileSystemManager manager;
  auto first = std::make_shared<RecordingFileSystem>();
  std::weak_ptr<RecordingFileSystem> firstAlive = first;
  // Moving the pointer leaves the manager as sole owner, so the weak pointer expires exactly when
  // the manager lets go.
  manager.mount(L"pack", std::move(first));
  auto second = std::make_shared<RecordingFileSystem>();
  manager.mount(L"pack", second);
  EXPECT_TRUE(firstAlive.expired());
  manager.openInput(L"pack://a");
  EXPECT_EQ(second->requests.size(), 1u);
}

TEST(FileSystemManager, BaseFileSystemSupportsNothing) {
  BaseFileSystem base;
  // Any value a real query would not leave by chance; it must survive the failed call.
  std::int64_t time = 42;
  EXPECT_EQ(base.openInput(L"a"), nullptr);
  EXPECT_EQ(base.openOutput(L"a"), nullptr);
  EXPECT_FALSE(base.exists(L"a"));
  EXPECT_FALSE(base.lastWriteTime(L"a", time));
  EXPECT_EQ(time, 42);
}

}  // namespace
}  // namespace lks::file_system
