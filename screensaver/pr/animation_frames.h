#pragma once

#include <cstdint>

namespace pr {

// Where frame n of an animation lies in its texture: frames run left to
// right, then top to bottom, from the source position, as many per row as
// whole frame widths fit into the image width.
struct FramePlace {
    int32_t frame;  // n reduced into 0 … count − 1
    float x, y;     // the frame's top-left texel
};

FramePlace framePlace(int32_t n, int32_t frameCount, int32_t imageWidth, float sourceX,
                      float sourceY, float width, float height);

} // namespace pr
