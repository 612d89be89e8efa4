#include "screensaver/scrnsave/crash_dump_names.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using scrnsave::CrashTime;

TEST(CrashDumpNames, NamesSortByTimeAndAreRecognised)
{
    char name[64];
    ASSERT_TRUE(scrnsave::formatCrashDumpName(CrashTime{2027, 1, 4, 9, 5, 7}, 4242, name, sizeof(name)));
    EXPECT_STREQ(name, "crash-20270104-090507-4242.dmp");
    EXPECT_TRUE(scrnsave::isCrashDumpName(name));

    char later[64];
    ASSERT_TRUE(scrnsave::formatCrashDumpName(CrashTime{2027, 1, 4, 10, 0, 0}, 7, later, sizeof(later)));
    EXPECT_LT(std::string(name), std::string(later));
}

TEST(CrashDumpNames, RefusesWhatDoesNotFitOrIsNoTime)
{
    struct Case {
        CrashTime time;
        std::size_t size;
    } const cases[] = {
        {{2027, 1, 4, 9, 5, 7}, 30},   // one short of the name and its zero
        {{2027, 13, 4, 9, 5, 7}, 64},  // month
        {{2027, 1, 0, 9, 5, 7}, 64},   // day
        {{2027, 1, 4, 24, 5, 7}, 64},  // hour
        {{10000, 1, 4, 9, 5, 7}, 64},  // a year wider than its field
    };
    for (const Case& c : cases) {
        char name[64] = "untouched";
        EXPECT_FALSE(scrnsave::formatCrashDumpName(c.time, 4242, name, c.size)) << c.size;
        EXPECT_STREQ(name, "") << c.size;
    }
    char exact[31];
    EXPECT_TRUE(scrnsave::formatCrashDumpName(CrashTime{2027, 1, 4, 9, 5, 7}, 4242, exact, sizeof(exact)));
}

TEST(CrashDumpNames, OnlyTheSaversDumpsCount)
{
    for (const char* other : {"scrsaver.log", "crash-notes.dmp", "crash-20270104-090507-.dmp",
                              "crash-20270104-090507-12345678901.dmp", "crash-2027010-0905070-1.dmp",
                              "crash-20270104-090507-1.dmp.bak", "Crash-20270104-090507-1.dmp"})
        EXPECT_FALSE(scrnsave::isCrashDumpName(other)) << other;
}

TEST(CrashDumpNames, TheOldestBeyondTheLimitGo)
{
    const std::vector<std::string> folder = {
        "crash-20270301-000000-1.dmp", "scrsaver.log",  "crash-20260101-235959-9.dmp", "crash-notes.dmp",
        "crash-20270104-090507-2.dmp", "app_scr.ini",   "crash-20270104-090507-1.dmp",
    };
    using List = std::vector<std::string>;
    struct Case {
        std::size_t keep;
        List deleted;
    } const cases[] = {
        {5, {}},
        {4, {}},
        {3, {"crash-20260101-235959-9.dmp"}},
        {1, {"crash-20260101-235959-9.dmp", "crash-20270104-090507-1.dmp", "crash-20270104-090507-2.dmp"}},
        {0, {"crash-20260101-235959-9.dmp", "crash-20270104-090507-1.dmp", "crash-20270104-090507-2.dmp",
             "crash-20270301-000000-1.dmp"}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(scrnsave::crashDumpsBeyond(folder, c.keep), c.deleted) << c.keep;
}

} // namespace
