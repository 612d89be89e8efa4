/*
 * Compares the path helpers with tables of input and expected text: the .scr name for a program,
 * the file name part, the folder part and the change to backslashes.
 */
#include "screensaver/wf/desktop/desktop_paths.h"

#include <gtest/gtest.h>

namespace {

struct Case {
    const char* in;
    const char* out;
};

TEST(DesktopPaths, ScreenSaverFileBesideTheExecutable)
{
    // An extension starts at the last dot after the last slash of either kind. "game.backup.exe"
    // loses just ".exe", while "C:\v1.2/bin/game" has none and gets ".scr" added.
    const Case cases[] = {
        {"C:\\Games\\My Game\\game.exe", "C:\\Games\\My Game\\game.scr"},
        {"C:\\Games\\game", "C:\\Games\\game.scr"},
        {"C:\\Games\\game.backup.exe", "C:\\Games\\game.backup.scr"},
        // A dot in a folder name is not the file's extension.
        {"C:\\My.Games\\game", "C:\\My.Games\\game.scr"},
        {"C:\\v1.2/bin/game", "C:\\v1.2/bin/game.scr"},
        {"C:\\Games\\screensaver.scr", "C:\\Games\\screensaver.scr"},
        {"game.exe", "game.scr"},
        {"", ".scr"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(wf::screenSaverFileFor(c.in), c.out) << c.in;
}

TEST(DesktopPaths, FileNamePart)
{
    // Both kinds of slash end a folder, and a path that ends in one has an empty file name.
    const Case cases[] = {
        {"readme.txt", "readme.txt"},       {"docs\\manual.pdf", "manual.pdf"}, {"docs/extra/manual.pdf", "manual.pdf"},
        {"docs\\", ""},                     {"docs/", ""},                      {"", ""},
        {"a\\b/c", "c"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(wf::fileNamePart(c.in), c.out) << c.in;
}

TEST(DesktopPaths, FolderAndSlashes)
{
    // The folder comes back without its closing backslash.
    EXPECT_EQ(wf::folderOfPath("C:\\Games\\My Game\\game.exe"), "C:\\Games\\My Game");
    EXPECT_EQ(wf::folderOfPath("game.exe"), "");
    EXPECT_EQ(wf::withBackslashes("a/b\\c/"), "a\\b\\c\\");
}

} // namespace
