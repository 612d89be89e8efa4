#pragma once

namespace wf {

// The movie element's clock after dt more seconds: once the clip knows its
// duration (> 0), a time past it wraps around by one duration.
inline float advancePlaybackTime(float time, float dt, float duration)
{
    time += dt;
    if (duration > 0.0f && duration < time)
        time -= duration;
    return time;
}

} // namespace wf
