#pragma once

#include "screensaver/ph/data.h"
#include "screensaver/ph/pointer.h"
#include "screensaver/ph/ref_counter.h"
#include "screensaver/video/picture_rows.h"

#include <cstdint>

namespace wf {

struct FrameSize {
    int32_t width = 0;
    int32_t height = 0;
};

// A movie as a sequence of pictures asked for by playback time. Slot order is
// relied on by the movie element; new slots go at the end.
class VideoClip : public ph::RefCounter {
public:
    virtual bool isOpen() = 0;
    virtual FrameSize frameSize() = 0;
    virtual bool isFinished() = 0;
    // Seconds; -1 until the end of the movie has been decoded.
    virtual float duration() = 0;
    // The picture to show at `time`, or null when there is nothing new to show.
    virtual ph::Pointer<ph::Data<unsigned int>> frameAt(float time) = 0;
    // 6: the same answer as frameAt, as rows that a clip with a decoder may
    // read straight from its planes (see PictureRows); a caller takes one
    // path or the other. Here, the rows of frameAt's picture.
    virtual PictureRows pictureRowsAt(float time);
};

} // namespace wf
