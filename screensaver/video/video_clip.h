#pragma once

#include "screensaver/ph/data.h"
#include "screensaver/ph/pointer.h"
#include "screensaver/ph/ref_counter.h"
#include "screensaver/ph/ycbcr_rows.h"

#include <cstdint>
#include <functional>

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
    // 6: the same answer as frameAt, lent as rows to `use` for the length
    // of that call, with the picture's decode order (-1 when not known): a
    // clip with a decoder lends its planes, which hold the picture only until
    // its next call. A caller takes this path or frameAt's. True when a
    // picture was lent. Here, the rows of frameAt's picture.
    using PictureUse = std::function<void(const ph::YCbCrRows& rows, int32_t number)>;
    virtual bool lendPictureAt(float time, const PictureUse& use);
};

} // namespace wf
