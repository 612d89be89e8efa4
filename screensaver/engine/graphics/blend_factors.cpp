/*
 * Turns the factor bits of a blend mode into Direct3D blend numbers. Source and destination each
 * have a table of bits, and both public functions pass their table and a default to one shared
 * search. Neither function tests bit 0x8, so the caller decides whether explicit factors apply.
 */
#include "screensaver/engine/graphics/blend_factors.h"

#include <cstddef>

namespace blend_mode {
namespace {

// D3DBLEND values, spelled out so this file needs no Direct3D header.
enum Factor : int32_t {
    Zero = 1,
    One = 2,
    SourceColour = 3,
    InverseSourceColour = 4,
    SourceAlpha = 5,
    InverseSourceAlpha = 6,
    DestinationAlpha = 7,
    InverseDestinationAlpha = 8,
    DestinationColour = 9,
    InverseDestinationColour = 10,
};

struct FactorBit {
    int32_t bit;
    Factor factor;
};

// Table order is priority. SourceAlpha has no entry because it is the fallback, so a mode with
// just 0x100 in this range also yields it.
constexpr FactorBit kSourceBits[] = {
    {0x10, Zero},
    {0x20, One},
    {0x40, SourceColour},
    {0x80, InverseSourceColour},
    {0x200, InverseSourceAlpha},
    {0x400, DestinationAlpha},
    {0x800, InverseDestinationAlpha},
    {0x1000, DestinationColour},
    {0x2000, InverseDestinationColour},
};

constexpr FactorBit kDestinationBits[] = {
    {0x4000, Zero},
    {0x8000, One},
    {0x10000, SourceColour},
    {0x20000, InverseSourceColour},
    {0x40000, SourceAlpha},
    {0x100000, DestinationAlpha},
    {0x200000, InverseDestinationAlpha},
    {0x400000, DestinationColour},
    {0x800000, InverseDestinationColour},
};

template <std::size_t N>
int32_t firstFactor(const FactorBit (&table)[N], int32_t mode, Factor fallback)
{
    // The first match wins: mode 0x30 against the source table gives Zero, as 0x10 is listed
    // before 0x20.
    for (const FactorBit& entry : table)
        if ((mode & entry.bit) != 0)
            return entry.factor;
    return fallback;
}

} // namespace

int32_t explicitSourceFactor(int32_t mode)
{
    return firstFactor(kSourceBits, mode, SourceAlpha);
}

int32_t explicitDestinationFactor(int32_t mode)
{
    return firstFactor(kDestinationBits, mode, InverseSourceAlpha);
}

} // namespace blend_mode
