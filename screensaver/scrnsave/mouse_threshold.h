#pragma once

namespace scrnsave {

// Tells whether the mouse has moved far enough from where it was first
// seen to end a full-screen saver. Small jitter, and the move Windows
// reports when the window appears, do not count.
class MouseThreshold {
public:
    // Pixels the mouse may drift on either axis.
    static constexpr int kDistance = 4;

    // Records the first position; later positions are compared with it.
    bool movedFarFrom(int x, int y);

    void reset() { seen_ = false; }

private:
    bool seen_ = false;
    int firstX_ = 0;
    int firstY_ = 0;
};

} // namespace scrnsave
