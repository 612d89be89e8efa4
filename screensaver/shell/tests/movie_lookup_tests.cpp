/*
 * Exercises both configuration readers and the lookup that joins them, using real files in a
 * temporary folder. The fixture points the shared file system at a base folder inside it, so
 * "../app.config" lands in the temporary root, and puts the old base back afterwards. A static
 * callback stands in for the application-data folder, and setting appData to nullopt makes it
 * fail.
 */
#include "screensaver/ph/file_system.h"
#include "screensaver/ph/log_line.h"
#include "screensaver/ph/logging_setup.h"
#include "screensaver/ph/tests/temp_folder.h"
#include "screensaver/shell/config_map.h"
#include "screensaver/shell/movie_lookup.h"

#include <gtest/gtest.h>

#include <optional>

namespace {

// Layout: <root>/app.config beside <root>/saver/ (the base folder), and the
// application-data folder <root>/Roaming.
class MovieLookupTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The log name is left alone once logging has started, since tests in one process share
        // it.
        if (!loggingInitialised())
            logFileName = (std::filesystem::temp_directory_path() / "shell-tests.log").generic_string();
        // The file system object is shared by the whole process, so TearDown must restore this
        // path for other tests.
        savedBase_ = ph::FileSystem::instance()->basePath();
        ph::FileSystem::instance()->setBasePath(root.path() + "saver/");
        // The base folder has to exist on disk, because on POSIX systems "saver/../app.config"
        // resolves only when saver is there.
        std::filesystem::create_directories(root.path() + "saver");
        std::filesystem::create_directories(root.path() + "Roaming");
        appData = root.path() + "Roaming";
    }
    void TearDown() override { ph::FileSystem::instance()->setBasePath(savedBase_); }

    static bool testAppData(std::string& folder)
    {
        if (!appData)
            return false;
        folder = *appData;
        return true;
    }

    TempFolder root;
    // Static because AppDataFolderLookup is a plain function pointer and cannot carry a fixture
    // object. SetUp gives it a fresh value before each test.
    static std::optional<std::string> appData;

private:
    std::string savedBase_;
};

std::optional<std::string> MovieLookupTest::appData;

TEST_F(MovieLookupTest, GameConfigurationKeepsExactTwoPieceLinesAndTheLaterValue)
{
    // Mixes line endings "\n", "\r\n" and a lone "\r", and leaves the last line unended. The lines
    // with one piece or three must drop out.
    root.write("app.config",
               "extraConfig = A\n"
               "extraConfig = B\r\n"
               "plain=value\n"
               "three = piece = line\n"
               "spaced key  =  x \r"
               "empty = \n"
               "no separator\n"
               "last = kept");
    const ConfigMap config = readConfigMap("../app.config");
    EXPECT_TRUE(config.loaded);
    // Only one space on each side of the equals sign belongs to the separator, so the spare ones
    // stay in "spaced key " and " x ".
    const std::map<std::string, std::string> expected = {
        {"extraConfig", "B"}, {"spaced key ", " x "}, {"empty", ""}, {"last", "kept"}};
    EXPECT_EQ(config.entries, expected);
    EXPECT_EQ(config.lookup("absent"), "");
    // Differs from the stored key only in case, so it must not match.
    EXPECT_EQ(config.lookup("extraconfig"), "");
    // Checked again after the lookups, to show that asking for absent keys added no entries.
    EXPECT_EQ(config.entries.size(), expected.size());
}

TEST_F(MovieLookupTest, MissingAndEmptyGameConfigurations)
{
    // Nothing has been written yet, so app.config does not exist at this point.
    const ConfigMap missing = readConfigMap("../app.config");
    EXPECT_FALSE(missing.loaded);
    EXPECT_TRUE(missing.entries.empty());

    root.write("app.config", "");
    const ConfigMap empty = readConfigMap("../app.config");
    EXPECT_TRUE(empty.loaded);
    EXPECT_TRUE(empty.entries.empty());
}

TEST_F(MovieLookupTest, ExtraConfigurationTakesTheFirstCurrentScrLineWithASeparator)
{
    struct Case {
        const char* name;
        std::string text;
        std::string expected;
    };
    // The space after the equals sign decides two of these cases: "current_scr = " splits into a
    // key and an empty value and stops the search, while "current_scr =" holds no separator and is
    // passed over.
    const Case cases[] = {
        {"plain", "current_scr = video/saver.ogv\n", "video/saver.ogv"},
        {"trailing space kept", "current_scr = movie.ogv \n", "movie.ogv "},
        {"first wins", "current_scr = first.ogv\ncurrent_scr = second.ogv\n", "first.ogv"},
        {"pieces after the second ignored", "current_scr = a = b\n", "a"},
        {"empty value stops the search", "current_scr = \ncurrent_scr = later.ogv\n", ""},
        {"no separator is skipped", "current_scr =\ncurrent_scr = later.ogv", "later.ogv"},
        {"key is case-sensitive", "Current_scr = no.ogv\n", ""},
        {"other keys only", "language = en\n", ""},
        {"empty file", "", ""},
        {"no final break", "x = y\rcurrent_scr = last.ogv", "last.ogv"},
    };
    for (const Case& c : cases) {
        const std::string path = root.write("Roaming/player.cfg", c.text);
        EXPECT_EQ(readCurrentScr(path), c.expected) << c.name;
    }
    // A missing file gives the same empty answer as a file with no matching line.
    EXPECT_EQ(readCurrentScr(root.path() + "Roaming/absent.cfg"), "");
}

TEST_F(MovieLookupTest, LookupFollowsTheGameConfigurationToTheMovie)
{
    root.write("Roaming/Company/player.cfg", "current_scr = video/saver.ogv\n");
    // Lies beside the Roaming folder, not in it, so only a value joined without a separator
    // reaches it.
    root.write("Roamingx.cfg", "current_scr = glued.ogv\n");
    struct Case {
        const char* name;
        std::optional<std::string> appConfig;
        bool folderFound;
        std::string expected;
    };
    const Case cases[] = {
        {"configured", std::string("extraConfig = /Company/player.cfg\n"), true, "video/saver.ogv"},
        {"later key wins", std::string("extraConfig = /none.cfg\nextraConfig = /Company/player.cfg"), true,
         "video/saver.ogv"},
        {"no game configuration", std::nullopt, true, ""},
        {"no spaces around equals", std::string("extraConfig=/Company/player.cfg\n"), true, ""},
        {"empty extraConfig", std::string("extraConfig = \n"), true, ""},
        {"no application-data folder", std::string("extraConfig = /Company/player.cfg\n"), false, ""},
        {"extra configuration missing", std::string("extraConfig = /Company/absent.cfg\n"), true, ""},
        // Glued without a separator: the folder ends in Roaming, so this is
        // <root>/Roamingx.cfg.
        {"value without leading separator", std::string("extraConfig = x.cfg\n"), true, "glued.ogv"},
    };
    for (const Case& c : cases) {
        // Removes the previous case's file, so the case with no game configuration really runs
        // without one.
        std::filesystem::remove(root.path() + "app.config");
        if (c.appConfig)
            root.write("app.config", *c.appConfig);
        appData = c.folderFound ? std::optional<std::string>(root.path() + "Roaming") : std::nullopt;
        EXPECT_EQ(lookupMovieUsing(testAppData), c.expected) << c.name;
    }
    // The last case left a configuration and folder that do lead to a movie, so the empty answer
    // here comes from the null callback alone.
    EXPECT_EQ(lookupMovieUsing(nullptr), "");
}

} // namespace
