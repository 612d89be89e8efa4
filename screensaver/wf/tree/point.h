#pragma once

namespace wf {

// A pair of floats: positions, scales and anchors of elements.
struct Point {
    float x = 0.0f;
    float y = 0.0f;

    bool operator==(const Point& other) const { return x == other.x && y == other.y; }
    bool operator!=(const Point& other) const { return !(*this == other); }
};

} // namespace wf
