#pragma once

#include "screensaver/video/ycbcr_packing.h"

#include <theora/codec.h>

#include <cstdint>
#include <memory>

namespace wf {

// One decoded picture kept compactly until it is handed out: the samples of
// the decoder's planes that the picture region uses, at their own sampling
// (1.5 bytes a pixel for 4:2:0, where packed words take 4). A window of these
// stays a third of the size of the same pictures packed, and packing only the
// picture handed out writes into a buffer that is still in the cache.
class StoredPicture {
public:
    // Copies what `region` of `planes` needs. False, keeping nothing, when
    // the planes do not cover the region or memory runs out.
    bool store(const th_img_plane planes[3], const PictureRegion& region, int32_t frameNumber);

    // The picture as width x height words Y << 16 | Cb << 8 | Cr.
    bool pack(uint32_t* words) const;

    int32_t frameNumber() const { return frameNumber_; }
    uint32_t pixelCount() const { return region_.width * region_.height; }

private:
    int32_t frameNumber_ = -1;
    std::unique_ptr<unsigned char[]> bytes_;
    size_t capacity_ = 0;
    th_img_plane planes_[3] = {};
    PictureRegion region_;
};

} // namespace wf
