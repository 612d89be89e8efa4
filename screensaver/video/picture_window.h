#pragma once

#include "screensaver/ph/pointer.h"
#include "screensaver/video/video_frame.h"

#include <cstddef>
#include <cstdint>
#include <deque>

namespace wf {

// The most recently decoded pictures, oldest first, at most `capacity` of
// them. An evicted picture nobody else holds is kept as a spare buffer so
// steady playback does not allocate.
class PictureWindow {
public:
    explicit PictureWindow(size_t capacity);

    size_t capacity() const { return capacity_; }
    size_t size() const { return pictures_.size(); }

    VideoFrame* find(int32_t frameNumber) const;

    // A buffer of `pixelCount` words for the picture `frameNumber`; null when
    // it cannot be allocated.
    ph::Pointer<VideoFrame> makeFrame(uint32_t pixelCount, int32_t frameNumber);

    void add(const ph::Pointer<VideoFrame>& frame);
    void clear();

private:
    size_t capacity_;
    std::deque<ph::Pointer<VideoFrame>> pictures_;
    ph::Pointer<VideoFrame> spare_;
};

} // namespace wf
