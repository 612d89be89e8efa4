/*
 * Default lending for clips without their own: frameAt's packed picture, held until the callback
 * returns, is passed on as rows.
 */
#include "screensaver/video/video_clip.h"

#include "screensaver/video/video_frame.h"

namespace wf {

bool VideoClip::lendPictureAt(float time, const PictureUse& use)
{
    const ph::Pointer<ph::Data<unsigned int>> picture = frameAt(time);
    const FrameSize size = frameSize();
    // Multiplied in 64 bits: 65536 x 65536 would wrap to 0 in 32 and pass any buffer.
    if (!picture || size.width <= 0 || size.height <= 0
        || picture->count < uint64_t(size.width) * uint64_t(size.height))
        return false;
    const ph::YCbCrRows rows(picture->elements, uint32_t(size.width), uint32_t(size.height));
    if (!rows)
        return false;
    use(rows, frameNumberOf(picture.get()));
    return true;
}

} // namespace wf
