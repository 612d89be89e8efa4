/*
 * Runs lookupMovie from start to end on Windows, with the extra configuration in the user's real
 * roaming folder and the game configuration in a temporary one. The file system's base path is
 * switched for the lookups and restored at the end.
 */
#include "screensaver/ph/file_system.h"
#include "screensaver/ph/log_line.h"
#include "screensaver/ph/logging_setup.h"
#include "screensaver/ph/tests/temp_folder.h"
#include "screensaver/shell/movie_lookup.h"
#include "screensaver/wf/desktop/shell_folder.h"

#include <gtest/gtest.h>

#include <windows.h>

#include <filesystem>
#include <fstream>

namespace {

// The whole lookup against the real folder of this (test) Windows user.
TEST(LookupMovieTest, ReadsTheExtraConfigurationUnderTheRoamingFolder)
{
    if (!loggingInitialised())
        logFileName = (std::filesystem::temp_directory_path() / "shell-tests.log").generic_string();
    std::string appData;
    ASSERT_TRUE(wf::roamingAppDataFolder(appData));
    // The process id keeps concurrent runs apart, and the leading backslash is needed because the
    // lookup joins folder and value unchanged.
    const std::string extraName = "\\movie-lookup-test-" + std::to_string(GetCurrentProcessId()) + ".cfg";
    const std::string extraPath = appData + extraName;
    {
        // The enclosing block closes the stream, so the text is on disk before the lookup reads
        // it.
        std::ofstream extra(extraPath, std::ios::binary);
        extra << "current_scr = video/saver.ogv\r\n";
    }
    TempFolder root;
    root.write("app.config", "extraConfig = " + extraName + "\r\n");
    std::filesystem::create_directories(root.path() + "saver");
    const std::string savedBase = ph::FileSystem::instance()->basePath();
    ph::FileSystem::instance()->setBasePath(root.path() + "saver/");

    EXPECT_EQ(lookupMovie(), "video/saver.ogv");
    std::filesystem::remove(extraPath);
    // With the file gone the answer turns empty, which shows the first result came from it.
    EXPECT_EQ(lookupMovie(), "");

    ph::FileSystem::instance()->setBasePath(savedBase);
}

} // namespace
