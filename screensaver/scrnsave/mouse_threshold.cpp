/*
 * Keeps the first position after a reset as a fixed reference, so slow drift adds up.
 */
#include "screensaver/scrnsave/mouse_threshold.h"

#include <cstdlib>

namespace scrnsave {

bool MouseThreshold::movedFarFrom(int x, int y)
{
    if (!seen_) {
        seen_ = true;
        firstX_ = x;
        firstY_ = y;
        return false;
    }
    // A drift of exactly 4 still counts as near.
    return std::abs(x - firstX_) > kDistance || std::abs(y - firstY_) > kDistance;
}

} // namespace scrnsave
