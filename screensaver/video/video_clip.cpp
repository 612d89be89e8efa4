#include "screensaver/video/video_clip.h"

#include "screensaver/video/video_frame.h"

namespace wf {

PictureRows VideoClip::pictureRowsAt(float time)
{
    ph::Pointer<ph::Data<unsigned int>> picture = frameAt(time);
    if (!picture)
        return {};
    const FrameSize size = frameSize();
    if (size.width <= 0 || size.height <= 0)
        return {};
    const int32_t number = frameNumberOf(picture.get());
    return PictureRows(picture, uint32_t(size.width), uint32_t(size.height), number);
}

} // namespace wf
