/*
 * Runs a real engine against a temporary folder and checks what its resource, ini, screenshot-name
 * and random calls give back. The fixture points the engine's application folder at that folder,
 * so a test first writes files or zip packs there and then asks the engine for them by relative
 * name. The tests lean on state that the engine keeps between calls: the list of packs, the one
 * running search, the last error text and the name of the ini file. The order of the calls within
 * a test is therefore part of what it checks.
 */
#include "screensaver/engine/system/screenshot_path.h"
#include "screensaver/engine/tests/engine_fixture.h"
#include "screensaver/ph/tests/zip_builder.h"

#include <cctype>
#include <cstdio>
#include <fstream>
#include <set>

using namespace qtm_state;

namespace {

class EngineResources : public EngineTest {
protected:
    void SetUp() override
    {
        EngineTest::SetUp();
        // Relative names resolve against this folder from here on, which is why the tests can add
        // "old.zip" or read "data/a.txt" without a full path.
        engine->System_SetString(ApplicationFolder, windowsPath().c_str());
        // The log lands in the test's folder too; FailuresNameTheResource reads it back from
        // there.
        engine->System_SetString(LogFile, "engine.log");
    }

    // Reads a resource as text; "(null)" when it fails.
    std::string read(const char* name)
    {
        // A junk start value: a successful read that forgot to set the size would give text of the
        // wrong length instead of passing by luck.
        uint32_t size = 12345;
        void* data = engine->Resource_Read(name, &size);
        if (data == nullptr)
            return "(null)";
        // The length comes from the reported size, not from a closing zero, and the text is copied
        // before the buffer goes back to the engine.
        std::string text(static_cast<const char*>(data), size);
        engine->Resource_Release(data);
        return text;
    }
};

} // namespace

TEST_F(EngineResources, NewestPackFirstThenOlderPacksThenDisk)
{
    folder.write("data/a.txt", "disk a");
    folder.write("data/only-on-disk.txt", "disk only");
    folder.write("old.zip", ZipBuilder().add("data/a.txt", "old a").add("data/b.txt", "old b").bytes());
    // The same entry as in old.zip, spelled in upper case with a backslash. It must still hide
    // both the older pack's entry and the file on disk.
    folder.write("new.zip", ZipBuilder().add("DATA\\A.TXT", "new a").bytes());
    ASSERT_TRUE(engine->Resource_AddPack("old.zip", nullptr));
    ASSERT_TRUE(engine->Resource_AddPack("new.zip", nullptr));

    EXPECT_EQ(read("data/a.txt"), "new a");
    EXPECT_EQ(read("Data\\A.txt"), "new a");
    EXPECT_EQ(read("data/b.txt"), "old b");
    EXPECT_EQ(read("data/only-on-disk.txt"), "disk only");
    // Absolute names go to the disk only.
    EXPECT_EQ(read(windowsPath("data\\a.txt").c_str()), "disk a");

    // With the newer pack gone the search falls back one step at a time: first to old.zip, then,
    // once all packs are dropped, to the disk. There data/b.txt no longer exists, as only old.zip
    // held it.
    engine->Resource_DropPack("NEW.zip");  // same pack whatever the case
    EXPECT_EQ(read("data/a.txt"), "old a");
    engine->Resource_DropAllPacks();
    EXPECT_EQ(read("data/a.txt"), "disk a");
    EXPECT_EQ(read("data/b.txt"), "(null)");
}

TEST_F(EngineResources, AddPackRefusesDuplicatesAndNonPacks)
{
    folder.write("p.zip", ZipBuilder().add("x", "1").bytes());
    folder.write("text.zip", "not an archive");
    // Adding a pack leaves its full path upper-cased in the shared buffer:
    // read through a pointer taken before, not by asking for it again.
    const char* shared = engine->Resource_FullPath(nullptr);
    ASSERT_NE(shared, nullptr);
    EXPECT_TRUE(engine->Resource_AddPack("p.zip", nullptr));
    std::string upperPath = windowsPath("p.zip");
    for (char& c : upperPath)
        c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    // Makes sure the path had lower-case letters to begin with; otherwise the next check would
    // pass even if nothing had been upper-cased.
    ASSERT_NE(upperPath, windowsPath("p.zip"));
    EXPECT_EQ(std::string(shared), upperPath);

    // Four different refusals: a pack already added under another case, a file that is no archive,
    // a file that does not exist, and no name at all.
    EXPECT_FALSE(engine->Resource_AddPack("P.ZIP", nullptr));
    EXPECT_FALSE(engine->Resource_AddPack("text.zip", nullptr));
    EXPECT_FALSE(engine->Resource_AddPack("missing.zip", nullptr));
    EXPECT_FALSE(engine->Resource_AddPack(nullptr, nullptr));
}

TEST_F(EngineResources, FailuresNameTheResource)
{
    folder.write("data/secret.txt", "on disk");
    // The entry itself is not encrypted. The password given with the pack is enough to make it
    // unreadable.
    folder.write("locked.zip", ZipBuilder().add("data/secret.txt", "packed").bytes());
    ASSERT_TRUE(engine->Resource_AddPack("locked.zip", "password"));

    // Found in a pack but unreadable: the disk is not tried.
    EXPECT_EQ(read("data/secret.txt"), "(null)");
    EXPECT_STREQ(engine->System_GetErrorText(), "Can't load resource: data/secret.txt");

    // In neither the pack nor on disk, so the lookup runs to its end. The error text is replaced
    // by the newest failure, and the same message goes to the log file.
    EXPECT_EQ(read("nothing.bin"), "(null)");
    EXPECT_STREQ(engine->System_GetErrorText(), "Can't load resource: nothing.bin");
    EXPECT_NE(folder.read("engine.log").find("Can't load resource: nothing.bin"), std::string::npos);

    // Names beyond the path limit fail as a whole and are not cut to fit. Null is accepted too:
    // reading it gives null, and releasing null does nothing.
    const std::string tooLong(300, 'q');
    EXPECT_EQ(read(tooLong.c_str()), "(null)");
    EXPECT_EQ(engine->Resource_FullPath(tooLong.c_str()), nullptr);
    EXPECT_EQ(engine->Resource_Read(nullptr, nullptr), nullptr);
    engine->Resource_Release(nullptr);
}

TEST_F(EngineResources, EmptyFilesReadAsEmptyBuffers)
{
    folder.write("empty.bin", "");
    // Starts at a value other than zero, so that the zero below must have been written by the
    // read. The non-null buffer is what tells an empty file from a failed read.
    uint32_t size = 99;
    void* data = engine->Resource_Read("empty.bin", &size);
    ASSERT_NE(data, nullptr);
    EXPECT_EQ(size, 0u);
    engine->Resource_Release(data);
    // The size is optional.
    data = engine->Resource_Read("empty.bin", nullptr);
    EXPECT_NE(data, nullptr);
    engine->Resource_Release(data);
}

TEST_F(EngineResources, EnumerationSeparatesFilesAndFolders)
{
    folder.write("one.txt", "1");
    folder.write("two.txt", "2");
    folder.write("sub/inner.txt", "3");
    folder.write("other/inner.txt", "4");

    std::set<std::string> folders;
    // A pattern starts a search, null asks for the next match, and a null result ends the loop.
    // Names are collected in a set because their order is not part of the contract.
    for (const char* name = engine->Resource_FindFolder("*"); name != nullptr; name = engine->Resource_FindFolder(nullptr))
        folders.insert(name);
    EXPECT_EQ(folders, (std::set<std::string>{"sub", "other"}));

    std::set<std::string> files;
    for (const char* name = engine->Resource_FindFile("*.txt"); name != nullptr; name = engine->Resource_FindFile(nullptr))
        files.insert(name);
    // The inner.txt files match the pattern as well, but a search does not go down into
    // subfolders.
    EXPECT_EQ(files, (std::set<std::string>{"one.txt", "two.txt"}));

    EXPECT_EQ(engine->Resource_FindFile(nullptr), nullptr);  // the search ended
    EXPECT_EQ(engine->Resource_FindFile("*.none"), nullptr);
    // Starting one enumeration ends the other: the folders still to come
    // are gone, and "next" goes on through the files' search, which matches
    // no folder.
    ASSERT_NE(engine->Resource_FindFolder("*"), nullptr);
    ASSERT_NE(engine->Resource_FindFile("*.txt"), nullptr);
    EXPECT_EQ(engine->Resource_FindFolder(nullptr), nullptr);
}

TEST_F(EngineResources, ScreenshotNamesCountTheExistingShots)
{
    // No shot exists yet, so the count is 0. Two files later the count is 2, which gives shot002.
    EXPECT_EQ(nextScreenshotPath(*engine), windowsPath("shot000.bmp"));
    folder.write("shot000.bmp", "x");
    folder.write("shot001.bmp", "x");
    EXPECT_EQ(nextScreenshotPath(*engine), windowsPath("shot002.bmp"));
    std::remove((folder.path() + "shot000.bmp").c_str());
    // The number is the count of matching files: shot001 is taken again.
    EXPECT_EQ(nextScreenshotPath(*engine), windowsPath("shot001.bmp"));

    // Without a device nothing is written.
    engine->System_SaveScreenshot(nullptr);
    engine->System_SaveScreenshot(windowsPath("named.bmp").c_str());
    EXPECT_FALSE(std::ifstream(folder.path() + "named.bmp").good());
    EXPECT_EQ(nextScreenshotPath(*engine), windowsPath("shot001.bmp"));
}

using EngineIni = EngineResources;

// The alias gives the ini tests their own suite name while they share the fixture above.
TEST_F(EngineIni, ValuesRoundTripThroughTheFile)
{
    // The file has to be named before the first write; the next test shows that writes without it
    // are lost.
    engine->System_SetString(IniFile, "settings.ini");
    engine->Ini_WriteInt("SYSTEM", "Windowed", 1);
    engine->Ini_WriteInt("SYSTEM", "Negative", -42);
    engine->Ini_WriteFloat("SYSTEM", "Scale", 1.5f);
    engine->Ini_WriteString("SYSTEM", "Language", "en");
    engine->Ini_WriteString("SYSTEM", "Mixed", "12abc");
    engine->Ini_WriteString("SYSTEM", "Empty", "");

    EXPECT_EQ(engine->Ini_ReadInt("SYSTEM", "Windowed", 0), 1);
    EXPECT_EQ(engine->Ini_ReadInt("SYSTEM", "Negative", 0), -42);
    // Leading digits count, so "12abc" reads as 12. Text with no digits at all gives 0, while an
    // empty or missing value gives the caller's default.
    EXPECT_EQ(engine->Ini_ReadInt("SYSTEM", "Mixed", 0), 12);
    EXPECT_EQ(engine->Ini_ReadInt("SYSTEM", "Language", 7), 0);  // text without a number
    EXPECT_EQ(engine->Ini_ReadInt("SYSTEM", "Empty", 7), 7);
    EXPECT_EQ(engine->Ini_ReadInt("SYSTEM", "Missing", 7), 7);
    EXPECT_FLOAT_EQ(engine->Ini_ReadFloat("SYSTEM", "Scale", 0.0f), 1.5f);
    EXPECT_FLOAT_EQ(engine->Ini_ReadFloat("SYSTEM", "Empty", 2.5f), 2.5f);
    EXPECT_STREQ(engine->Ini_ReadString("SYSTEM", "Language", "xx"), "en");
    EXPECT_STREQ(engine->Ini_ReadString("SYSTEM", "Missing", "xx"), "xx");
    EXPECT_NE(folder.read("settings.ini").find("Language=en"), std::string::npos);
}

TEST_F(EngineIni, WithoutAFileReadsGiveTheDefault)
{
    // No ini file is named yet, so this write goes nowhere and the read below returns its default
    // of 5, not 1.
    engine->Ini_WriteInt("SYSTEM", "Windowed", 1);
    EXPECT_EQ(engine->Ini_ReadInt("SYSTEM", "Windowed", 5), 5);
    EXPECT_STREQ(engine->Ini_ReadString("SYSTEM", "Language", "de"), "de");
    EXPECT_STREQ(engine->Ini_ReadString("SYSTEM", "Language", nullptr), "");
    // Returned text holds at most 255 characters, and the limit applies to a default as well: 400
    // go in and 255 come out.
    const std::string longDefault(400, 'd');
    EXPECT_EQ(std::string(engine->Ini_ReadString("S", "K", longDefault.c_str())), longDefault.substr(0, 255));

    // A null section or key would delete or list whole sections: ignored.
    engine->System_SetString(IniFile, "settings.ini");
    engine->Ini_WriteString("SYSTEM", "Keep", "yes");
    engine->Ini_WriteString("SYSTEM", nullptr, "x");
    engine->Ini_WriteString(nullptr, nullptr, nullptr);
    EXPECT_STREQ(engine->Ini_ReadString("SYSTEM", "Keep", ""), "yes");
    // Reads treat a null section like a missing value and return the default, although the key
    // exists under SYSTEM.
    EXPECT_EQ(engine->Ini_ReadInt(nullptr, "Keep", 3), 3);
}

TEST_F(EngineResources, RandomSequenceThroughTheEngine)
{
    // A fixed seed fixes the sequence, so any change to the generator or to its scaling shows
    // here. The 9 that comes first also shows that the upper bound is included.
    engine->Random_SetSeed(1);
    const int32_t expected[] = {9, 2, 7, 3, 1};
    for (int32_t value : expected)
        EXPECT_EQ(engine->Random_Integer(0, 9), value);
    // Equal bounds leave a single possible result, for whole and for real numbers.
    EXPECT_EQ(engine->Random_Integer(5, 5), 5);
    EXPECT_EQ(engine->Random_Real(2.0f, 2.0f), 2.0f);
    EXPECT_GE(engine->Random_Integer(9, 0), 0);  // reversed bounds are safe
}
