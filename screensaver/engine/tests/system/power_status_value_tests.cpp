/*
 * Checks the order in which powerStatusValue weighs a reading: a failed reading comes first, then
 * mains, then the battery flag, and the percentage last.
 */
#include "screensaver/engine/system/power_status_value.h"
#include "screensaver/engine/qtm_states.h"

#include <gtest/gtest.h>

using namespace qtm_state;

TEST(PowerStatusValue, MainsFirstThenTheBatteryWhenTheSystemKnowsIt)
{
    // The flag cases sit on both sides of a boundary: 127 still returns the percentage 3, while
    // 128 and 255 give PowerUnknown. A percentage of 255 comes back as 255, so results are not
    // confined to 0..100.
    struct Case {
        const char* name;
        PowerReading reading;
        int32_t expected;
    } const cases[] = {
        {"no reading, whatever the record holds", {false, 1, 0, 80}, PowerUnknown},
        {"on mains, even without a battery", {true, 1, 128, 255}, PowerOnMains},
        {"no system battery", {true, 0, 128, 40}, PowerUnknown},
        {"battery state unknown", {true, 0, 255, 40}, PowerUnknown},
        {"charging battery", {true, 0, 8, 57}, 57},
        {"highest flag below no-battery", {true, 0, 127, 3}, 3},
        {"mains state unknown, battery full", {true, 255, 1, 100}, 100},
        {"percentage unknown is passed on", {true, 0, 0, 255}, 255},
        {"empty battery", {true, 0, 4, 0}, 0},
    };
    for (const Case& c : cases)
        EXPECT_EQ(powerStatusValue(c.reading), c.expected) << c.name;
}
