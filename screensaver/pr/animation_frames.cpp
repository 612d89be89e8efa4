#include "screensaver/pr/animation_frames.h"

namespace pr {

FramePlace framePlace(int32_t n, int32_t frameCount, int32_t imageWidth, float sourceX,
                      float sourceY, float width, float height)
{
    // A count below one would be a division by zero: it counts as one frame.
    int64_t count = frameCount < 1 ? 1 : frameCount;
    int64_t frame = n % count;
    if (frame < 0)
        frame += count;

    // A frame narrower than one texel has no whole frames per row: every
    // frame then sits at the source position, like the zero-per-row case.
    // (A width beyond the image, or not a number, fits no frame either.)
    int64_t perRow = 0;
    if (width >= 1 && width <= static_cast<float>(imageWidth))
        perRow = imageWidth / static_cast<int64_t>(width);
    int64_t row = 0, column = 0;
    if (perRow > 0) {
        row = frame / perRow;
        column = frame % perRow;
    }
    return {static_cast<int32_t>(frame), column * width + sourceX, row * height + sourceY};
}

} // namespace pr
