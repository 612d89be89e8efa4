#include "screensaver/engine/system/frame_pacing.h"

uint32_t FramePacing::step(float cost, uint32_t fixedFramePeriod)
{
    // Adapt slowly, barely for small gains, and fast only when frames above
    // 15 ms get more than 10 % slower.
    float rate = 0.05f;
    if (average_ * 1.1f < cost && average_ > 15.0f)
        rate = 0.4f;
    else if (average_ > cost && average_ * 0.75f < cost)
        rate = 0.001f;
    average_ = average_ + rate * (cost - average_);

    int32_t period = 0;
    if (average_ != 0.0f) {
        period = static_cast<int32_t>(average_);
        // Stretch the period so that whole frames fill a second. From 1000 ms
        // on a second holds no whole frame and the divisor would be 0.
        if (period != 0 && period < 1000) {
            const double divisor = 1.0 - static_cast<double>(1000 % period) / 1000.0;
            period = static_cast<int32_t>(period / divisor);
        }
    }
    if (period > 0 && fixedFramePeriod < static_cast<uint32_t>(period))
        return static_cast<uint32_t>(period) - fixedFramePeriod;
    return 0;
}
