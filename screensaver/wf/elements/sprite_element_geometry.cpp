#include "screensaver/wf/elements/sprite_element_geometry.h"

#include <algorithm>

namespace wf {

Bounds boundsOfCorners(const float corners[8])
{
    float minX = corners[0], maxX = corners[0];
    float minY = corners[1], maxY = corners[1];
    for (int i = 1; i < 4; ++i) {
        minX = std::min(minX, corners[2 * i]);
        maxX = std::max(maxX, corners[2 * i]);
        minY = std::min(minY, corners[2 * i + 1]);
        maxY = std::max(maxY, corners[2 * i + 1]);
    }
    return {minX, minY, maxX - minX, maxY - minY};
}

uint32_t spriteDrawColour(float alpha, uint32_t baseColour)
{
    const float scaled = alpha * static_cast<float>(baseColour >> 24);
    // Opacity is at most 1 in practice; the clamp keeps a stray factor from
    // wrapping the byte.
    const auto alphaByte = static_cast<uint32_t>(std::clamp(scaled, 0.0f, 255.0f));
    return alphaByte << 24 | (baseColour & 0xFFFFFFu);
}

} // namespace wf
