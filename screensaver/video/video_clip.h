#pragma once

#include "screensaver/ph/data.h"
#include "screensaver/ph/pointer.h"
#include "screensaver/ph/ref_counter.h"

#include <cstdint>

namespace wf {

struct FrameSize {
    int32_t width = 0;
    int32_t height = 0;
};

// A movie as a sequence of pictures asked for by playback time. Slot order is
// relied on by the movie element.
class VideoClip : public ph::RefCounter {
public:
    virtual bool isOpen() = 0;
    virtual FrameSize frameSize() = 0;
    virtual bool isFinished() = 0;
    // Seconds; -1 until the end of the movie has been decoded.
    virtual float duration() = 0;
    // The picture to show at `time`, or null when there is nothing new to show.
    virtual ph::Pointer<ph::Data<unsigned int>> frameAt(float time) = 0;
};

} // namespace wf
