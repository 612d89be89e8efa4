/*
 * Checks frameSeconds on plain, zero and wrapped intervals: from 0xFFFFFFF0 to 0x10 the unsigned
 * difference is 32 ticks, hence 0.032 seconds.
 */
#include "screensaver/shell/screen_saver_frame_time.h"

#include <gtest/gtest.h>

namespace {

TEST(FrameSeconds, MeasuresTheIntervalAcrossACounterWrap)
{
    struct Case {
        uint32_t last, now;
        float seconds;
    } cases[] = {
        {1000, 1016, 0.016f},
        {5, 5, 0.0f},
        {0xFFFFFFF0u, 0x10u, 0.032f},
        {0xFFFFFFFFu, 0u, 0.001f},
    };
    for (const Case& c : cases)
        EXPECT_FLOAT_EQ(frameSeconds(c.last, c.now), c.seconds) << c.last << " -> " << c.now;
}

} // namespace
