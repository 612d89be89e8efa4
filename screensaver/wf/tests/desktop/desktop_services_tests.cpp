// Desktop services against the Wine prefix's registry and shell folders.
#include "screensaver/ph/tests/temp_folder.h"
#include "screensaver/wf/host/application_win32.h"
#include "screensaver/wf/desktop/desktop_services.h"
#include "screensaver/wf/desktop/shell_folder.h"

#include <gtest/gtest.h>
#include <shlobj.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

namespace {

// Marks a run of this program as the child of the waiting test; main looks for it before
// googletest starts.
constexpr const char* kChildFlag = "--desktop-services-child";

// Drops one closing backslash as well, so that callers can append "\\name" without doubling it.
std::string windowsPath(const std::string& path)
{
    std::string result = path;
    for (char& c : result)
        if (c == '/')
            c = '\\';
    if (!result.empty() && result.back() == '\\')
        result.pop_back();
    return result;
}

// A value of "Control Panel\Desktop", or "<absent>".
std::string desktopValue(const char* name)
{
    char text[1024] = {};
    // One byte less than the zeroed array is offered, so the text ends in a zero whatever was
    // stored.
    DWORD size = sizeof text - 1;
    DWORD type = 0;
    HKEY key = nullptr;
    // Each way of failing returns its own marker, so a failed comparison shows whether the key,
    // the value, its type or its ending was the cause.
    if (RegOpenKeyExA(HKEY_CURRENT_USER, wf::kDesktopKey, 0, KEY_READ, &key) != ERROR_SUCCESS)
        return "<no key>";
    // size goes in as the room available and comes back as the number of bytes stored.
    const LONG result = RegQueryValueExA(key, name, nullptr, &type, reinterpret_cast<BYTE*>(text), &size);
    RegCloseKey(key);
    if (result != ERROR_SUCCESS)
        return "<absent>";
    if (type != REG_SZ)
        return "<not text>";
    // Written with its terminating zero: the stored size counts it.
    if (size == 0 || text[size - 1] != '\0')
        return "<unterminated>";
    return text;
}

void setDesktopValue(const char* name, const std::string& text)
{
    HKEY key = nullptr;
    // A failed ASSERT leaves just this helper; the calling test records the failure and carries
    // on.
    ASSERT_EQ(RegOpenKeyExA(HKEY_CURRENT_USER, wf::kDesktopKey, 0, KEY_ALL_ACCESS, &key), ERROR_SUCCESS);
    // The size counts the terminating zero, which desktopValue expects to find at the end of the
    // value.
    RegSetValueExA(key, name, 0, REG_SZ, reinterpret_cast<const BYTE*>(text.c_str()),
                   static_cast<DWORD>(text.size() + 1));
    RegCloseKey(key);
}

std::string readFile(const std::string& path)
{
    // Binary mode keeps line breaks as they are stored. A file that can't be opened reads as an
    // empty string, so a comparison with its expected text fails.
    std::ifstream file(path, std::ios::binary);
    std::stringstream text;
    text << file.rdbuf();
    return text.str();
}

std::string shellFolderOrFail(int csidl)
{
    std::string folder;
    // EXPECT rather than ASSERT, since googletest's ASSERT can't be used in a function that
    // returns a value; the test goes on after a failure.
    EXPECT_TRUE(wf::shellFolder(csidl, folder));
    return folder;
}

TEST(ShellFolders, TheRoamingApplicationDataFolderExists)
{
    std::string folder;
    ASSERT_TRUE(wf::roamingAppDataFolder(folder));
    EXPECT_TRUE(std::filesystem::is_directory(folder)) << folder;
    std::string asked;
    ASSERT_TRUE(wf::shellFolder(CSIDL_APPDATA, asked));
    EXPECT_EQ(folder, asked);
    EXPECT_FALSE(wf::shellFolder(-5, asked)) << "no such folder";
}

// Expands both paths to their long form and compares them without regard to case, so a short path
// equals the long one it stands for. GetLongPathNameA returns 0 for a missing file, and then the
// two don't count as the same.
bool sameFile(const std::string& a, const std::string& b)
{
    char longA[MAX_PATH] = {};
    char longB[MAX_PATH] = {};
    return GetLongPathNameA(a.c_str(), longA, MAX_PATH) > 0 && GetLongPathNameA(b.c_str(), longB, MAX_PATH) > 0 &&
           lstrcmpiA(longA, longB) == 0;
}

TEST(ScreenSaverRegistration, WritesTheShortPathOfTheScrFileBesideTheProgram)
{
    TempFolder folder;
    // The .scr has to exist, as Windows makes a short path just for what is on disk. game.exe
    // itself is not created; its path alone leads to the .scr.
    folder.write("My Game Folder/game.scr", "saver");
    const std::string program = windowsPath(folder.path()) + "\\My Game Folder\\game.exe";
    const std::string saver = windowsPath(folder.path()) + "\\My Game Folder\\game.scr";

    ASSERT_EQ(wf::registerScreenSaverFor(program, true), ERROR_SUCCESS);
    const std::string written = desktopValue("SCRNSAVE.EXE");
    // Two checks belong together: the long folder name must be gone, and the short path must still
    // lead to the same file.
    EXPECT_EQ(written.find("My Game Folder"), std::string::npos) << written << " is not the short form";
    EXPECT_TRUE(sameFile(written, saver)) << written;
    EXPECT_EQ(desktopValue("ScreenSaveActive"), "1");
}

// No short form of a missing file can be made: the long path is written
// rather than whatever the buffer held.
TEST(ScreenSaverRegistration, WritesTheLongPathWhenNoShortFormCanBeMade)
{
    TempFolder folder;
    // Neither folder is created. The second case also has a dot in the folder name, which must not
    // be taken for the start of an extension.
    const struct {
        std::string program;
        std::string expected;
    } cases[] = {
        {windowsPath(folder.path()) + "\\Missing Folder\\game.exe",
         windowsPath(folder.path()) + "\\Missing Folder\\game.scr"},
        {windowsPath(folder.path()) + "\\v1.5\\game", windowsPath(folder.path()) + "\\v1.5\\game.scr"},
    };
    for (const auto& c : cases) {
        ASSERT_EQ(wf::registerScreenSaverFor(c.program, true), ERROR_SUCCESS) << c.program;
        EXPECT_EQ(desktopValue("SCRNSAVE.EXE"), c.expected);
    }
}

TEST(ScreenSaverRegistration, UnregisteringKeepsScreenSaveActive)
{
    TempFolder folder;
    ASSERT_EQ(wf::registerScreenSaverFor(windowsPath(folder.path()) + "\\game.exe", true), ERROR_SUCCESS);
    // Registering has set this value to "1". With "0" in its place, the test notices if
    // unregistering writes the value again or deletes it.
    setDesktopValue("ScreenSaveActive", "0");

    ASSERT_EQ(wf::registerScreenSaverFor(windowsPath(folder.path()) + "\\game.exe", false), ERROR_SUCCESS);
    EXPECT_EQ(desktopValue("SCRNSAVE.EXE"), "<absent>");
    EXPECT_EQ(desktopValue("ScreenSaveActive"), "0");
    // Unregistering twice is no error: there is nothing left to delete.
    EXPECT_EQ(wf::registerScreenSaverFor(windowsPath(folder.path()) + "\\game.exe", false), ERROR_SUCCESS);
}

TEST(ScreenSaverRegistration, HostRegistersTheScrBesideTheRunningProgram)
{
    wf::ApplicationWin32 host;
    ASSERT_EQ(host.registerScreenSaver(true), ERROR_SUCCESS);
    const std::string program = wf::runningExecutablePath();
    // Swaps the last four characters, ".exe", for ".scr". The long path is expected here, as in
    // the missing file test above, so no .scr may lie beside the test program.
    EXPECT_EQ(desktopValue("SCRNSAVE.EXE"), program.substr(0, program.size() - 4) + ".scr");
    ASSERT_EQ(host.registerScreenSaver(false), ERROR_SUCCESS);
    EXPECT_EQ(desktopValue("SCRNSAVE.EXE"), "<absent>");
}

TEST(DesktopWallpaper, WritesStyleValuesAndSetsThePathBesideTheProgram)
{
    TempFolder folder;
    // The smallest BMP: one white pixel.
    const unsigned char bmp[] = {'B', 'M', 58, 0, 0, 0, 0, 0, 0, 0, 54, 0, 0, 0, 40, 0, 0, 0, 1, 0, 0, 0, 1,
                                 0, 0, 0, 1, 0, 24, 0, 0, 0, 0, 0, 4, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0,
                                 0, 0, 0, 0, 0, 0, 0, 0, 255, 255, 255, 0};
    folder.write("pictures/wall.bmp", std::string(reinterpret_cast<const char*>(bmp), sizeof bmp));
    // Both values start out different from what is expected ("0" before "2", "1" before "0"), so
    // leftovers can't make the test pass.
    setDesktopValue("WallpaperStyle", "0");
    setDesktopValue("TileWallpaper", "1");

    wf::setWallpaperBeside(windowsPath(folder.path()), "pictures/wall.bmp");
    EXPECT_EQ(desktopValue("WallpaperStyle"), "2");
    EXPECT_EQ(desktopValue("TileWallpaper"), "0");
    char wallpaper[MAX_PATH] = {};
    // Asks the system for the current wallpaper, which shows that the path was really set; its
    // forward slash has become a backslash.
    ASSERT_TRUE(SystemParametersInfoA(SPI_GETDESKWALLPAPER, MAX_PATH, wallpaper, 0));
    EXPECT_EQ(std::string(wallpaper), windowsPath(folder.path()) + "\\pictures\\wall.bmp");
}

// Runs each test once for every shell folder listed in the instantiation below; GetParam() is the
// CSIDL.
class ShellFolderCopy : public ::testing::TestWithParam<int> {
protected:
    void TearDown() override
    {
        // The copies land in the user's real folders, so they are removed after each test. "dir"
        // covers the refused paths, in case one was copied after all; deleting a missing file
        // merely returns an error.
        for (const char* name : {"copied_readme.txt", "dir"})
            DeleteFileA((shellFolderOrFail(GetParam()) + "\\" + name).c_str());
    }
    TempFolder program;
};

TEST_P(ShellFolderCopy, CopiesUnderTheFileNameAndHonoursFailIfExists)
{
    const int csidl = GetParam();
    const std::string programFolder = windowsPath(program.path());
    program.write("docs/copied_readme.txt", "first");
    const std::string target = shellFolderOrFail(csidl) + "\\copied_readme.txt";
    // A target left by an earlier run would make the first copy fail, because that copy must not
    // overwrite.
    DeleteFileA(target.c_str());

    EXPECT_TRUE(wf::copyIntoShellFolder(csidl, programFolder, "docs/copied_readme.txt", true));
    EXPECT_EQ(readFile(target), "first");

    // The changed content tells a kept target from an overwritten one: "first" has to survive the
    // refused copy, and "second" has to replace it when overwriting is allowed.
    program.write("docs/copied_readme.txt", "second");
    EXPECT_FALSE(wf::copyIntoShellFolder(csidl, programFolder, "docs\\copied_readme.txt", true));
    EXPECT_EQ(readFile(target), "first");
    EXPECT_TRUE(wf::copyIntoShellFolder(csidl, programFolder, "docs\\copied_readme.txt", false));
    EXPECT_EQ(readFile(target), "second");
}

TEST_P(ShellFolderCopy, RefusesPathsWithoutAFileAndMissingSources)
{
    const int csidl = GetParam();
    const std::string programFolder = windowsPath(program.path());
    program.write("dir/file.txt", "x");
    // Overwriting is allowed here, so an existing target can't be the reason for a refusal. The
    // first three paths name no file, the last one a file that doesn't exist.
    for (const char* path : {"dir\\", "dir/", "", "docs/absent.txt"})
        EXPECT_FALSE(wf::copyIntoShellFolder(csidl, programFolder, path, false)) << '"' << path << '"';
}

INSTANTIATE_TEST_SUITE_P(DesktopAndDocuments, ShellFolderCopy,
                         ::testing::Values(CSIDL_DESKTOPDIRECTORY, CSIDL_PERSONAL));

TEST(DesktopServices, HostCopiesBesideTheRunningProgram)
{
    // The host looks for its source beside the running program, so the probe is written there and
    // not in a temporary folder. The stream is closed at the end of its statement, before the copy
    // begins.
    const std::string source = wf::programFolder() + "\\host_copy_probe.txt";
    { std::ofstream(source) << "beside"; }
    wf::ApplicationWin32 host;
    const std::string onDesktop = shellFolderOrFail(CSIDL_DESKTOPDIRECTORY) + "\\host_copy_probe.txt";
    const std::string inDocuments = shellFolderOrFail(CSIDL_PERSONAL) + "\\host_copy_probe.txt";
    EXPECT_TRUE(host.copyToDesktop("host_copy_probe.txt", false));
    EXPECT_TRUE(host.copyToDocuments("host_copy_probe.txt", false));
    EXPECT_EQ(readFile(onDesktop), "beside");
    EXPECT_EQ(readFile(inDocuments), "beside");
    EXPECT_FALSE(host.copyToDesktop("some\\folder\\", false));
    EXPECT_FALSE(host.copyToDocuments("some\\folder\\", false));
    // The checks above are EXPECTs, so a failed one still lets the test reach these deletions.
    DeleteFileA(onDesktop.c_str());
    DeleteFileA(inDocuments.c_str());
    DeleteFileA(source.c_str());
}

TEST(DesktopServices, DocumentsPathKeepsOnlyTheFileName)
{
    const std::string documents = shellFolderOrFail(CSIDL_PERSONAL);
    wf::ApplicationWin32 host;
    EXPECT_EQ(host.documentsPath("saves/slot1.sav"), documents + "\\slot1.sav");
    EXPECT_EQ(host.documentsPath("slot2.sav"), documents + "\\slot2.sav");
    // A path without a file name gives an empty result, not the documents folder itself.
    EXPECT_EQ(host.documentsPath("saves\\"), "");
    EXPECT_EQ(host.documentsPath(""), "");
}

// The shell's answer comes back as it is: 32 or less is a failure.
TEST(DesktopServices, OpenDocumentReportsTheShellsFailure)
{
    TempFolder folder;
    wf::ApplicationWin32 host;
    EXPECT_LE(host.openDocument(windowsPath(folder.path()) + "\\no such document.txt"), 32);
}

// The program beside this one is this test program itself, started as a
// child that takes a while and leaves a mark when it ends.
TEST(DesktopServices, RunProgramAndWaitReturnsWhenTheProgramHasEnded)
{
    TempFolder folder;
    const std::string mark = windowsPath(folder.path()) + "\\child_done.txt";
    const std::string self = wf::runningExecutablePath();
    // The folder and the bare file name are passed separately, so the name is cut off after the
    // last backslash.
    const std::string name = self.substr(self.find_last_of('\\') + 1);

    // The command line begins with the program's own path, which becomes argv[0]; the flag is then
    // argv[1] and the mark argv[2], as main expects. The quotes keep paths with spaces in one
    // piece.
    wf::runProgramBesideAndWait(wf::programFolder(), name, "\"" + self + "\" " + kChildFlag + " \"" + mark + "\"");
    // The child writes its mark after half a second, so it can be read here just because the call
    // waited.
    EXPECT_EQ(readFile(mark), "done");
}

TEST(DesktopServices, RunProgramAndWaitReturnsAtOnceForAMissingProgram)
{
    const DWORD start = GetTickCount();
    wf::runProgramBesideAndWait(wf::programFolder(), "no_such_program.exe", "");
    // Subtracting unsigned tick counts gives the right span even if the counter wraps around in
    // between.
    EXPECT_LT(GetTickCount() - start, 5000u);
}

} // namespace

int main(int argc, char** argv)
{
    // Has to come before googletest: a child that ran the tests would reach the waiting test and
    // start a child of its own.
    if (argc == 3 && std::string(argv[1]) == kChildFlag) {
        // Long enough that a parent which doesn't wait would find no mark.
        Sleep(500);
        std::ofstream(argv[2]) << "done";
        return 0;
    }
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
