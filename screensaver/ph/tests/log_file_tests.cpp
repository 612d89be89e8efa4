/*
 * Runs the logging setup once from a clean process and then reads the log file back. The file name
 * must be set before the first line is logged, because that line triggers the initialisation. The
 * test then compares the complete file, so an unwanted line fails it as surely as a missing one.
 */
#include "screensaver/ph/file_system.h"
#include "screensaver/ph/log_line.h"
#include "screensaver/ph/logging_setup.h"
#include "screensaver/ph/tests/temp_folder.h"

#include <gtest/gtest.h>
#include <log4cplus/logger.h>

#include <regex>

namespace {

// Breaks at LF and drops one CR before it, so files written with either line ending compare alike.
// Empty lines are kept; a last line without a break counts only if it has text.
std::vector<std::string> linesOf(const std::string& text)
{
    std::vector<std::string> lines;
    std::string line;
    for (char ch : text) {
        if (ch == '\n') {
            if (!line.empty() && line.back() == '\r')
                line.pop_back();
            lines.push_back(line);
            line.clear();
        } else {
            line += ch;
        }
    }
    if (!line.empty())
        lines.push_back(line);
    return lines;
}

// One process, one log: this test owns the initialisation.
TEST(LogFileTest, StartsFreshWithTheStartLineThenErrorsOnly)
{
    ASSERT_FALSE(loggingInitialised());
    TempFolder folder;
    // Old contents show that initialisation truncates the file instead of appending to it.
    folder.write("scrsaver.log", "an earlier run\nthat must disappear\n");
    logFileName = folder.path() + "scrsaver.log";

    // A missing file produces one error line; warnings are never built.
    ph::FileSystem::instance()->setBasePath(folder.path());
    // The failed open logs the error line expected at index 1; the test doesn't write it itself.
    EXPECT_EQ(ph::FileSystem::instance()->openRead("movie/absent.ogv", false), nullptr);
    if (logEnabled(LogWarning))
        LogLine(LogWarning) << "Can't open movie file: " << "movie/absent.ogv";
    { LogLine(LogError) << "second " << 42; }
    { LogLine(99) << "level outside the table"; }
    EXPECT_TRUE(loggingInitialised());

    const std::vector<std::string> lines = linesOf(folder.read("scrsaver.log"));
    // The three are the start line, the missing file and "second 42". The warning and the line
    // with level 99 must leave no trace.
    ASSERT_EQ(lines.size(), 3u) << folder.read("scrsaver.log");
    // A time such as "09:05:07.123 " takes 8 + 4 + 1 = 13 characters, which is why the comparisons
    // below start at 13.
    const std::regex time("^([01][0-9]|2[0-3]):[0-5][0-9]:[0-5][0-9]\\.[0-9]{3} ");
    for (const std::string& line : lines)
        EXPECT_TRUE(std::regex_search(line, time)) << line;
    EXPECT_EQ(lines[0].substr(13), "INFO : [Log started]");
    EXPECT_EQ(lines[1].substr(13), "ERROR: file not found movie/absent.ogv");
    EXPECT_EQ(lines[2].substr(13), "ERROR: second 42");

    // Other parts find the appenders on the root logger by these names.
    log4cplus::Logger root = log4cplus::Logger::getRoot();
    EXPECT_TRUE(root.getAppender("FileLogger"));
#if defined(_WIN32)
    EXPECT_TRUE(root.getAppender("Win32DebugLogger"));
#endif
}

} // namespace
