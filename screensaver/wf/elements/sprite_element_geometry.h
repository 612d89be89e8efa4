#pragma once

#include <cstdint>

namespace wf {

// Axis-aligned box: x, y, width, height.
struct Bounds {
    float x = 0.0f;
    float y = 0.0f;
    float w = 0.0f;
    float h = 0.0f;

    // Inclusive at both ends.
    bool contains(float px, float py) const { return x <= px && px <= x + w && y <= py && py <= y + h; }
};

// The box around four corners (x0, y0, ..., x3, y3).
Bounds boundsOfCorners(const float corners[8]);

// The colour a sprite element draws with: the base colour with its alpha
// scaled by the element's opacity, rounded toward zero.
uint32_t spriteDrawColour(float alpha, uint32_t baseColour);

// Opacities below this draw nothing.
constexpr float kInvisibleAlpha = 0.01f;

} // namespace wf
