#pragma once

#include <cstdint>

namespace pr {

// A picture of packed Y/Cb/Cr words (the layout of ycbcr_to_rgb.h) handed
// over a row at a time, for a source that makes each row when it is asked
// for: the row is converted while it is still in the cache.
class YCbCrRows {
public:
    // Row `row` (0 at the top) of the picture's width in words: the
    // source's own, or made into `scratch`, which holds that many words.
    // Null past the last row.
    virtual const uint32_t* row(uint32_t row, uint32_t* scratch) const = 0;

protected:
    ~YCbCrRows() = default;
};

} // namespace pr
