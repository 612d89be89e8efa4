/*
 * Answers questions about back-buffer formats from one small table, so that ranking, naming and
 * colour depth agree.
 */
#include "screensaver/engine/graphics/format.h"

namespace {

struct RankedFormat {
    D3DFORMAT format;
    int rank;
    const char* name;
};

// Ranks must rise with preference and keep the 32-bit formats at 4 and above, because
// colourDepthOf tests that limit.
constexpr RankedFormat kRankedFormats[] = {
    {D3DFMT_R5G6B5, 1, "R5G6B5"},     {D3DFMT_X1R5G5B5, 2, "X1R5G5B5"}, {D3DFMT_A1R5G5B5, 3, "A1R5G5B5"},
    {D3DFMT_X8R8G8B8, 4, "X8R8G8B8"}, {D3DFMT_A8R8G8B8, 5, "A8R8G8B8"},
};

const RankedFormat* find(D3DFORMAT format)
{
    for (const RankedFormat& entry : kRankedFormats)
        if (entry.format == format)
            return &entry;
    return nullptr;
}

} // namespace

int backBufferFormatRank(D3DFORMAT format)
{
    const RankedFormat* entry = find(format);
    return entry != nullptr ? entry->rank : 0;
}

const char* backBufferFormatName(D3DFORMAT format)
{
    const RankedFormat* entry = find(format);
    return entry != nullptr ? entry->name : "UNKNOWN";
}

int colourDepthOf(D3DFORMAT format)
{
    // An unknown format has rank 0 and so reports 16.
    return backBufferFormatRank(format) >= 4 ? 32 : 16;
}
