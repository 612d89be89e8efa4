/*
 * Pins down the random generator: a fixed sequence for a given seed, integer ranges that include
 * both ends, and a real range that leaves out its upper end. The seed is shared state, so each
 * test sets it before drawing and does not depend on which tests ran earlier.
 */
#include "screensaver/engine/system/random.h"

#include <gtest/gtest.h>

#include <climits>
#include <vector>

TEST(EngineRandom, SeedOneGivesTheKnownSequence)
{
    engine_random::setSeed(1);
    std::vector<int32_t> drawn;
    for (int i = 0; i < 5; ++i)
        drawn.push_back(engine_random::nextInteger(0, 9));
    // Fails if the arithmetic changes or if a draw steps the seed a different number of times.
    EXPECT_EQ(drawn, (std::vector<int32_t>{9, 2, 7, 3, 1}));
}

TEST(EngineRandom, IntegerRangeEdges)
{
    struct Case {
        int32_t min, max, low, high;
    } const cases[] = {
        {5, 5, 5, 5},
        {-3, 3, -3, 3},
        {9, 0, 0, 9},                    // reversed: swapped, no division by zero
        {1, 0, 0, 1},                    // max = min - 1 would make the count 0
        {INT_MIN, INT_MAX, INT_MIN, INT_MAX},
        {INT_MAX - 1, INT_MAX, INT_MAX - 1, INT_MAX},
    };
    engine_random::setSeed(12345);
    for (const Case& c : cases) {
        for (int i = 0; i < 200; ++i) {
            const int32_t value = engine_random::nextInteger(c.min, c.max);
            ASSERT_GE(value, c.low) << c.min << ".." << c.max;
            ASSERT_LE(value, c.high) << c.min << ".." << c.max;
        }
    }
}

TEST(EngineRandom, RealStaysBelowTheUpperBound)
{
    engine_random::setSeed(7);
    // With equal bounds there is no value below the upper one, so the bound itself comes back.
    EXPECT_EQ(engine_random::nextReal(2.0f, 2.0f), 2.0f);
    for (int i = 0; i < 1000; ++i) {
        const float value = engine_random::nextReal(-1.0f, 1.0f);
        ASSERT_GE(value, -1.0f);
        ASSERT_LT(value, 1.0f);
    }
}

TEST(EngineRandom, OneSeedIsSharedByAllDraws)
{
    engine_random::setSeed(99);
    const int32_t first = engine_random::nextInteger(0, 1000000);
    engine_random::nextReal(0.0f, 1.0f);
    // Reseeding must wipe out both draws, the real one included; state kept outside the seed would
    // change the next integer.
    engine_random::setSeed(99);
    EXPECT_EQ(engine_random::nextInteger(0, 1000000), first);
    EXPECT_NE(engine_random::seed(), 99u);
}
