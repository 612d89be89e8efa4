/*
 * Checks the string rules for resource names: which are absolute, how a name joins a folder, how
 * pack keys are folded and how a module's folder is found. These functions work on text alone, so
 * none of the paths has to exist.
 */
#include "screensaver/engine/resources/path.h"

#include <gtest/gtest.h>

TEST(ResourcePath, AbsoluteNames)
{
    // A colon counts only as the second character: "c:" is absolute, "ab:c" is not.
    struct Case {
        const char* name;
        bool absolute;
    } const cases[] = {{"\\data\\a.png", true}, {"/data/a.png", true}, {"C:\\a.png", true}, {"c:", true},
                       {"data\\a.png", false}, {"a", false}, {"", false}, {"ab:c", false}};
    for (const Case& c : cases)
        EXPECT_EQ(isAbsoluteResourceName(c.name), c.absolute) << c.name;
}

TEST(ResourcePath, FullPaths)
{
    const char* folder = "C:\\Game\\";
    struct Case {
        const char* name;
        const char* full;
    } const cases[] = {
        {nullptr, "C:\\Game\\"},
        {"textures/a.png", "C:\\Game\\textures\\a.png"},
        {"D:/other/b.ini", "D:\\other\\b.ini"},
        {"/root/c", "\\root\\c"},
    };
    // A null name gives the folder itself, and an absolute name replaces the folder instead of
    // being added to it.
    for (const Case& c : cases) {
        std::string out;
        ASSERT_TRUE(composeFullPath(folder, c.name, out));
        EXPECT_EQ(out, c.full);
    }
}

TEST(ResourcePath, PathsThatDoNotFitAreRefused)
{
    const std::string folder = "C:\\Game\\";
    std::string out = "unchanged";
    // The longest name that fits: one place of kMaxResourcePath is left over for the terminating
    // zero.
    const std::string fits(kMaxResourcePath - 1 - folder.size(), 'x');
    EXPECT_TRUE(composeFullPath(folder.c_str(), fits.c_str(), out));
    EXPECT_EQ(out.size(), kMaxResourcePath - 1);

    out = "unchanged";
    const std::string tooLong = fits + "x";
    EXPECT_FALSE(composeFullPath(folder.c_str(), tooLong.c_str(), out));
    EXPECT_EQ(out, "unchanged");
    // The folder is not used here, but the limit holds for absolute names too.
    const std::string absolute = "C:\\" + std::string(300, 'y');
    EXPECT_FALSE(composeFullPath(folder.c_str(), absolute.c_str(), out));
}

TEST(ResourcePath, PackKeysFoldCaseAndSlashes)
{
    EXPECT_EQ(packEntryKey("textures/A.png"), "TEXTURES\\A.PNG");
    EXPECT_EQ(packEntryKey("TEXTURES\\a.PNG"), "TEXTURES\\A.PNG");
    EXPECT_EQ(packEntryKey("\xE9t\xE9.txt"), "\xE9T\xE9.TXT");  // bytes above ASCII stay
}

TEST(ResourcePath, FolderOfTheModule)
{
    // The final backslash is kept, so a file name can be appended directly.
    EXPECT_EQ(folderOfModulePath("C:\\Games\\Saver\\screensaver.scr"), "C:\\Games\\Saver\\");
    EXPECT_EQ(folderOfModulePath("screensaver.scr"), "s");
    EXPECT_EQ(folderOfModulePath(""), "");
}
