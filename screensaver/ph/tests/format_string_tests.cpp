/*
 * Checks printf-style formatting and its limit: a result longer than 1023 characters is cut there,
 * without an error.
 */
#include "screensaver/ph/format_string.h"

#include <gtest/gtest.h>

namespace {

TEST(FormatStringTest, FormatsLikePrintf)
{
    EXPECT_EQ(formatString("Version: %d.%d.%d.%d", 8, 1, 0, 2600), "Version: 8.1.0.2600");
    EXPECT_EQ(formatString("Mode: %d x %d x %s", 800, 600, "X8R8G8B8"), "Mode: 800 x 600 x X8R8G8B8");
    EXPECT_EQ(formatString("%s", ""), "");
}

TEST(FormatStringTest, CutsLongResultsAt1023Characters)
{
    const std::string long1023(1023, 'a');
    EXPECT_EQ(formatString("%s", long1023.c_str()), long1023);
    const std::string long5000(5000, 'b');
    EXPECT_EQ(formatString("%s!", long5000.c_str()), std::string(1023, 'b'));
    // The first argument fills all 1023 places, so the 7 is dropped entirely.
    EXPECT_EQ(formatString("%s%d", long1023.c_str(), 7), long1023);
}

} // namespace
