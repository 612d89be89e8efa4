#pragma once

#include <cstdint>

// Blend modes are bit sets. Bit 0x8 selects explicit blend factors; then the
// first set bit of each group names the factor (values are Direct3D 8's
// D3DBLEND numbers), with SRCALPHA / INVSRCALPHA when no bit of a group is set.
namespace blend_mode {

constexpr int32_t ColourAdd = 0x1;
constexpr int32_t AlphaBlend = 0x2;
constexpr int32_t DepthWrite = 0x4;
constexpr int32_t ExplicitFactors = 0x8;

int32_t explicitSourceFactor(int32_t mode);
int32_t explicitDestinationFactor(int32_t mode);

} // namespace blend_mode
