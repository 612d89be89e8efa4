/*
 * Checks the arithmetic behind the frame loop without a window or a real clock: the tests feed
 * made-up millisecond values to FrameClock and frame costs to FramePacing. FrameClock takes a time
 * through measure() and then beginFrame(), which sets the delta, the running time and the frames
 * per second. FramePacing keeps a moving average of the frame cost and returns how long to wait
 * beyond the fixed period.
 */
#include "screensaver/engine/system/frame_clock.h"
#include "screensaver/engine/system/frame_pacing.h"

#include <gtest/gtest.h>

TEST(FrameClock, FixedPeriodFromTheFrameRateSetting)
{
    // The period is 1000 / setting in whole milliseconds: 60 gives 16, and 2000 gives 0. Zero and
    // negative settings also give 0, which means no fixed period.
    struct Case {
        int32_t setting;
        uint32_t period;
    } const cases[] = {{60, 16}, {30, 33}, {1000, 1}, {2000, 0}, {0, 0}, {-1, 0}, {-5, 0}};
    for (const Case& c : cases)
        EXPECT_EQ(fixedFramePeriodFor(c.setting), c.period) << c.setting;
}

TEST(FrameClock, DeltaOfALongFrameIsReplaced)
{
    // Up to 200 ms the measured time is used as it is. From 201 ms on the delta becomes the fixed
    // period, 16 ms as 0.016, or 0.01 when there is none.
    struct Case {
        uint32_t rawElapsed, fixedPeriod;
        float delta;
    } const cases[] = {
        {16, 16, 0.016f}, {200, 0, 0.2f}, {201, 16, 0.016f}, {5000, 0, 0.01f},
    };
    for (const Case& c : cases) {
        FrameClock clock;
        clock.restart(1000);
        clock.fixedFramePeriod = c.fixedPeriod;
        clock.measure(1000 + c.rawElapsed);
        clock.beginFrame(1000 + c.rawElapsed);
        EXPECT_FLOAT_EQ(clock.frameDelta, c.delta) << c.rawElapsed;
        EXPECT_FLOAT_EQ(clock.time, c.delta);
    }
}

TEST(FrameClock, FramesPerSecondOnlyAfterAFullSecond)
{
    FrameClock clock;
    // The start lies 256 ms before the wrap, so the 26th step of 10 ms crosses it.
    clock.restart(0xFFFFFF00u);  // the millisecond clock wraps during the count
    uint32_t now = 0xFFFFFF00u;
    for (int frame = 0; frame < 100; ++frame) {
        now += 10;
        clock.measure(now);
        EXPECT_FALSE(clock.beginFrame(now));
        EXPECT_EQ(clock.framesPerSecond, 0);
    }
    // The hundred frames add up to exactly 1000 ms, which is not yet enough. The frame that passes
    // the mark reports the 100 before it and restarts the counter.
    now += 1;  // 1001 ms since the count started
    clock.measure(now);
    EXPECT_TRUE(clock.beginFrame(now));
    EXPECT_EQ(clock.framesPerSecond, 100);
    EXPECT_EQ(clock.frameCounter, 0);
}

TEST(FrameClock, DueAndSleepDecisions)
{
    FrameClock clock;
    clock.fixedFramePeriod = 16;
    clock.pacingExtraWait = 4;
    // A frame is due at 16 + 4 = 20 ms. Sleeping already stops at 13 ms, so from 13 to 19 the
    // clock is neither due nor willing to sleep.
    struct Case {
        uint32_t raw;
        bool due, sleep;
    } const cases[] = {{0, false, true}, {12, false, true}, {13, false, false},
                       {19, false, false}, {20, true, false}};
    for (const Case& c : cases) {
        clock.rawElapsed = c.raw;
        EXPECT_EQ(clock.isFrameDue(), c.due) << c.raw;
        EXPECT_EQ(clock.shouldSleep(), c.sleep) << c.raw;
    }
    clock.fixedFramePeriod = 0;
    clock.pacingExtraWait = 0;
    clock.rawElapsed = 0;
    EXPECT_TRUE(clock.isFrameDue());
    EXPECT_FALSE(clock.shouldSleep());
}

TEST(FramePacing, AverageAndExtraWait)
{
    FramePacing pacing;
    // First frame: the average moves 5 % of the way from 0.
    EXPECT_EQ(pacing.step(20.0f, 16), 0u);
    EXPECT_FLOAT_EQ(pacing.averageCost(), 1.0f);

    // Steady 20.5 ms frames: the period settles to 20 (1000 % 20 == 0), 4 over 16.
    for (int i = 0; i < 400; ++i)
        pacing.step(20.5f, 16);
    EXPECT_NEAR(pacing.averageCost(), 20.5f, 0.01f);
    EXPECT_EQ(pacing.step(20.5f, 16), 4u);
    // The settled period of 20 is already below the fixed 25, so no extra wait is added.
    EXPECT_EQ(pacing.step(20.5f, 25), 0u);
}

TEST(FramePacing, SlowdownsAdaptFastAndSmallGainsSlowly)
{
    FramePacing pacing;
    for (int i = 0; i < 400; ++i)
        pacing.step(20.0f, 0);
    // The average moves by 0.4 of the gap: 20 + 0.4 * 10 = 24. The next step moves by 0.001 of it:
    // 24 - 0.001 * 4 = 23.996.
    pacing.step(30.0f, 0);  // more than 10 % above an average over 15: rate 0.4
    EXPECT_NEAR(pacing.averageCost(), 24.0f, 0.01f);
    pacing.step(20.0f, 0);  // a little below the average: rate 0.001
    EXPECT_NEAR(pacing.averageCost(), 23.996f, 0.001f);
}

TEST(FramePacing, PeriodStretchedToWholeFramesPerSecond)
{
    // With a fixed period of 0 the extra wait is the whole settled period. Costs ending in .5 keep
    // the average, which climbs from below, clear of the whole number where truncation would drop
    // it by one.
    FramePacing pacing;
    for (int i = 0; i < 600; ++i)
        pacing.step(7.5f, 0);
    // 7 ms: 1000 % 7 = 6, 7 / 0.994 = 7.04 -> 7
    EXPECT_EQ(pacing.step(7.5f, 0), 7u);

    FramePacing uneven;
    for (int i = 0; i < 600; ++i)
        uneven.step(600.5f, 0);
    // 600 ms: 1000 % 600 = 400, 600 / 0.6 = 1000
    EXPECT_EQ(uneven.step(600.5f, 0), 1000u);

    FramePacing slow;
    for (int i = 0; i < 600; ++i)
        slow.step(1500.5f, 0);
    // Frames over a second: no division by zero, the period is the average.
    EXPECT_EQ(slow.step(1500.5f, 0), 1500u);
}
