#pragma once

#include "screensaver/video/stored_picture.h"
#include "screensaver/video/ycbcr_packing.h"

#include <theora/codec.h>

#include <cstddef>
#include <cstdint>
#include <deque>
#include <memory>

namespace wf {

// The pictures most recently given to keep, oldest first, at most
// `capacity` of them. Storage of an evicted picture is reused for the next
// one, so steady playback does not allocate.
class PictureWindow {
public:
    explicit PictureWindow(size_t capacity);

    size_t capacity() const { return capacity_; }
    size_t size() const { return pictures_.size(); }

    const StoredPicture* find(int32_t frameNumber) const;

    // Keeps what `region` of `planes` needs as picture `frameNumber`,
    // evicting the oldest picture when full. False when the planes do not
    // cover the region or memory runs out; the picture is not kept then.
    bool keep(const th_img_plane planes[3], const PictureRegion& region, int32_t frameNumber);

    void clear();

private:
    size_t capacity_;
    std::deque<std::unique_ptr<StoredPicture>> pictures_;
    std::unique_ptr<StoredPicture> spare_;
};

} // namespace wf
