/*
 * Checks how a blend mode's bits are turned into Direct3D source and destination factors, each
 * case giving one mode and the pair expected from it. With no factor bit set the pair is SRCALPHA
 * and INVSRCALPHA.
 */
#include "screensaver/engine/graphics/blend_factors.h"

#include <gtest/gtest.h>

using namespace blend_mode;

namespace {

// Direct3D 8's D3DBLEND numbers.
enum { ZERO = 1, ONE, SRCCOLOR, INVSRCCOLOR, SRCALPHA, INVSRCALPHA, DESTALPHA, INVDESTALPHA, DESTCOLOR, INVDESTCOLOR };

} // namespace

TEST(BlendFactors, FirstSetBitOfEachGroupWins)
{
    // Where a group has two bits set, the lower one decides: 0x40 together with 0x1000 gives the
    // source SRCCOLOR.
    const struct {
        int32_t mode;
        int32_t source, destination;
    } cases[] = {
        {ExplicitFactors, SRCALPHA, INVSRCALPHA},
        {ExplicitFactors | 0x10 | 0x4000, ZERO, ZERO},
        {ExplicitFactors | 0x20 | 0x8000, ONE, ONE},
        {ExplicitFactors | 0x200 | 0x40000, INVSRCALPHA, SRCALPHA},
        {ExplicitFactors | 0x2000 | 0x800000, INVDESTCOLOR, INVDESTCOLOR},
        {ExplicitFactors | 0x1000 | 0x40 | 0x400000 | 0x10000, SRCCOLOR, SRCCOLOR},
        {ExplicitFactors | 0x400 | 0x800 | 0x100000 | 0x200000, DESTALPHA, DESTALPHA},
        // 0x100 and 0x80000 name no factor.
        {ExplicitFactors | 0x100 | 0x80000, SRCALPHA, INVSRCALPHA},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(explicitSourceFactor(c.mode), c.source) << std::hex << c.mode;
        EXPECT_EQ(explicitDestinationFactor(c.mode), c.destination) << std::hex << c.mode;
    }
}
