#pragma once

#include "screensaver/ph/ycbcr_rows.h"
#include "screensaver/video/ycbcr_packing.h"

#include <theora/codec.h>

namespace wf {

// The region of a decoder's planes as rows of packed words, each packed into
// the caller's scratch row when it is asked for. The planes belong to the
// decoder and hold the picture only until its next call: the clip lends
// these rows for the length of one call (VideoClip::lendPictureAt).
class PlaneRows final : public ph::YCbCrRows {
public:
    // No picture when the planes do not cover the region.
    PlaneRows(const th_img_plane planes[3], const PictureRegion& region);

private:
    const uint32_t* madeRow(uint32_t row, uint32_t* scratch) const override;

    th_img_plane planes_[3] = {};
    PictureRegion region_;
};

} // namespace wf
