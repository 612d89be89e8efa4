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

// The decode order of a picture a clip handed out, -1 when the picture does
// not say it (it is not a VideoFrame).
inline int32_t frameNumberOf(const ph::Data<unsigned int>* picture)
{
    const auto* numbered = dynamic_cast<const VideoFrame*>(picture);
    return numbered ? numbered->frameNumber : -1;
}

} // namespace wf
