/*
 * Exercises the process-wide file system against the fixture's temporary folder. The flag passed
 * with each name decides the lookup: false puts the base path in front, true takes the name as it
 * stands. Opened streams come back with a reference that the caller must adopt.
 */
#include "screensaver/ph/file_system_impl.h"
#include "screensaver/ph/pointer.h"
#include "screensaver/ph/tests/file_system_fixture.h"

namespace {

using FileSystemTest = FileSystemFixture;
using Stream = ph::Pointer<ph::IInputStream>;

TEST_F(FileSystemTest, InstanceIsOneObjectWithAnEmptyBaseAtFirst)
{
    EXPECT_EQ(ph::FileSystem::instance(), fs);
    EXPECT_FALSE(fs->isMounted());
    // The fixture has given the instance a base already; a new file system
    // shows the state the instance starts in.
    ph::FileSystemImpl fresh;
    EXPECT_EQ(fresh.basePath(), "");
    EXPECT_FALSE(fresh.isMounted());
    // With an empty base the glued name equals the plain one.
    EXPECT_EQ(fresh.resolve("a.ogv", false), "a.ogv");
}

TEST_F(FileSystemTest, RelativeNamesAreGluedToTheBasePath)
{
    folder.write("a.ogv", "movie");
    Stream relative(fs->openRead("a.ogv", false), ph::adopt);
    ASSERT_TRUE(relative);
    EXPECT_EQ(contents(relative.get()), "movie");
    EXPECT_EQ(fs->resolve("a.ogv", false), folder.path() + "a.ogv");
    EXPECT_EQ(fs->resolve("a.ogv", true), "a.ogv");

    Stream absolute(fs->openRead(folder.path() + "a.ogv", true), ph::adopt);
    ASSERT_TRUE(absolute);
    EXPECT_EQ(contents(absolute.get()), "movie");
}

TEST_F(FileSystemTest, AbsoluteNamesIgnoreTheBasePath)
{
    TempFolder other;
    other.write("a.ogv", "elsewhere");
    const auto savedCurrent = std::filesystem::current_path();
    // The base folder holds no a.ogv, so only a lookup from the current folder can succeed. The
    // current folder belongs to the whole process and is put back before the assertions, since a
    // failing ASSERT leaves the test at once.
    std::filesystem::current_path(other.path());
    Stream stream(fs->openRead("a.ogv", true), ph::adopt);
    std::filesystem::current_path(savedCurrent);
    ASSERT_TRUE(stream);
    EXPECT_EQ(contents(stream.get()), "elsewhere");
}

TEST_F(FileSystemTest, MissingFileGivesNull)
{
    // Adopting null is allowed and gives an empty pointer.
    Stream stream(fs->openRead("absent.txt", false), ph::adopt);
    EXPECT_FALSE(stream);
    EXPECT_FALSE(fs->exists("absent.txt", false));
}

TEST_F(FileSystemTest, ExistsRemoveAndWrite)
{
    ph::Pointer<ph::IOutputStream> writer(fs->openWrite("made.txt", false), ph::adopt);
    ASSERT_TRUE(writer);
    EXPECT_EQ(writer->write("hello", 5), 5u);
    // Dropping the only reference ends the writer before the file is read back, so no bytes can
    // still be waiting in it.
    writer.reset();
    EXPECT_TRUE(fs->exists("made.txt", false));
    EXPECT_EQ(folder.read("made.txt"), "hello");
    fs->remove("made.txt", false);
    EXPECT_FALSE(fs->exists("made.txt", false));
    // Removing a name that is already gone must pass quietly.
    fs->remove("made.txt", false);

    // Opening for writing differs from openRead: a path that can't be opened still gives a stream,
    // and the failure shows only as 0 bytes written.
    ph::Pointer<ph::IOutputStream> failing(fs->openWrite("no/folder/x.txt", false), ph::adopt);
    ASSERT_TRUE(failing);
    EXPECT_EQ(failing->write("x", 1), 0u);
}

} // namespace
