#pragma once

#include <windows.h>

#include <cmath>
#include <cstdint>
#include <limits>

// pitch × frequency truncated to a whole frequency; kept within int32 so a
// wild pitch cannot overflow the conversion.
inline int32_t scaledFrequency(float pitch, DWORD frequency)
{
    const double value = static_cast<double>(pitch) * frequency;
    if (!(value > std::numeric_limits<int32_t>::min()))
        return std::isnan(value) ? 0 : std::numeric_limits<int32_t>::min();
    if (value >= std::numeric_limits<int32_t>::max())
        return std::numeric_limits<int32_t>::max();
    return static_cast<int32_t>(value);
}

// Seconds as whole milliseconds, truncated; negative times become 0.
inline DWORD wholeMilliseconds(float seconds)
{
    const double value = static_cast<double>(seconds) * 1000.0;
    if (!(value > 0.0))
        return 0;
    if (value >= 4294967295.0)
        return 0xFFFFFFFFu;
    return static_cast<DWORD>(value);
}

// Flags with the loop flag set or cleared.
inline DWORD withLoop(DWORD flags, bool loop) { return loop ? (flags | 0x4u) : (flags & ~0x4u); }

// Music position: order in the low word, row in bits 16 to 30, bit 31 set.
inline uint64_t musicPosition(int32_t order, int32_t row)
{
    return (static_cast<uint32_t>(order) & 0xFFFFu) | ((static_cast<uint32_t>(row) & 0x7FFFu) << 16) | 0x80000000u;
}
