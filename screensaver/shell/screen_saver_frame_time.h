#pragma once

#include <cstdint>

// Seconds between two readings of the millisecond clock. Unsigned
// arithmetic, so a wrap of the counter still gives the small difference.
inline float frameSeconds(uint32_t lastTick, uint32_t now)
{
    const uint32_t elapsed = now - lastTick;
    return static_cast<float>(elapsed) / 1000.0f;
}
