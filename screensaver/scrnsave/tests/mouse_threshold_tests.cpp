/*
 * Checks when pointer movement counts as far. The first position handed to movedFarFrom becomes
 * the reference and answers false; later ones are compared with it until reset drops it. Each test
 * or table case builds its own MouseThreshold, so no reference carries over.
 */
#include "screensaver/scrnsave/mouse_threshold.h"

#include <gtest/gtest.h>

namespace {

using scrnsave::MouseThreshold;

TEST(ScreenSaverMouseThreshold, FirstPositionNeverCloses)
{
    MouseThreshold threshold;
    EXPECT_FALSE(threshold.movedFarFrom(500, 300));
}

TEST(ScreenSaverMouseThreshold, ComparesWithTheFirstPositionOnEitherAxis)
{
    constexpr int d = MouseThreshold::kDistance;
    struct Case {
        int x, y;
        bool far;
    } const cases[] = {
        {100, 100, false},         {100 + d, 100, false},     {100 - d, 100 + d, false},
        {100 + d + 1, 100, true},  {100, 100 - d - 1, true},  {100 - d - 1, 100 + d + 1, true},
        {-1000, -1000, true},
    };
    for (const Case& c : cases) {
        MouseThreshold threshold;
        threshold.movedFarFrom(100, 100);
        EXPECT_EQ(threshold.movedFarFrom(c.x, c.y), c.far) << c.x << ", " << c.y;
    }
}

// Drifting one pixel at a time stays measured from the first position, so
// a slow drift still ends the saver once it is far enough.
TEST(ScreenSaverMouseThreshold, SlowDriftAddsUp)
{
    MouseThreshold threshold;
    threshold.movedFarFrom(0, 0);
    int x = 0;
    // The increment comes before the call, so x is the position just judged. The assertion ends
    // the loop if the threshold never trips.
    while (!threshold.movedFarFrom(++x, 0))
        ASSERT_LE(x, MouseThreshold::kDistance);
    EXPECT_EQ(x, MouseThreshold::kDistance + 1);
}

TEST(ScreenSaverMouseThreshold, ResetForgetsTheFirstPosition)
{
    MouseThreshold threshold;
    threshold.movedFarFrom(0, 0);
    threshold.reset();
    EXPECT_FALSE(threshold.movedFarFrom(900, 900));
    // One pixel from (900, 900) on each axis, so still near if that position became the new
    // reference.
    EXPECT_FALSE(threshold.movedFarFrom(901, 899));
}

} // namespace
