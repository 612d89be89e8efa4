#pragma once

#include "screensaver/ph/data.h"

#include <cstdint>

namespace wf {

// One decoded picture: width x height words Y << 16 | Cb << 8 | Cr, rows
// without padding.
class VideoFrame : public ph::Data<unsigned int> {
public:
    VideoFrame(uint32_t pixelCount, int32_t number) : ph::Data<unsigned int>(pixelCount), frameNumber(number) {}

    // Decode order of the picture in its clip, 0 for the first.
    int32_t frameNumber;
};

} // namespace wf
