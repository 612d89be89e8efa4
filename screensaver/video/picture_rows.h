#pragma once

#include "screensaver/ph/data.h"
#include "screensaver/ph/pointer.h"
#include "screensaver/video/ycbcr_packing.h"

#include <theora/codec.h>

#include <cstdint>

namespace wf {

// One movie picture as rows of packed words (VideoFrame's layout), read
// either from a packed picture or from a decoder's planes, which are packed
// a row at a time into the caller's row buffer: a row packed while it is
// written out stays in the cache, where a whole packed picture would not.
// The planes belong to the clip that decoded them and hold the picture only
// until that clip's next call.
class PictureRows {
public:
    // No picture.
    PictureRows() = default;
    // width x height words of `words`; no picture when it holds fewer.
    PictureRows(ph::Pointer<ph::Data<unsigned int>> words, uint32_t width, uint32_t height, int32_t number);
    // The region of the planes; no picture when the planes do not cover it.
    PictureRows(const th_img_plane planes[3], const PictureRegion& region, int32_t number);

    explicit operator bool() const { return width_ != 0; }
    uint32_t width() const { return width_; }
    uint32_t height() const { return height_; }
    // Decode order of the picture in its clip, -1 when not known.
    int32_t number() const { return number_; }

    // Row `row` (0 at the top) of width() words: in the packed picture
    // itself, or packed into `scratch`, which holds width() words. Null from
    // height() on.
    const uint32_t* row(uint32_t row, uint32_t* scratch) const;

private:
    ph::Pointer<ph::Data<unsigned int>> words_;
    th_img_plane planes_[3] = {};
    PictureRegion region_;
    uint32_t width_ = 0;
    uint32_t height_ = 0;
    int32_t number_ = -1;
};

} // namespace wf
