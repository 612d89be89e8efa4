#pragma once

#include <cstdint>

// Frame pacing: a running average of what frames cost, turned into extra
// milliseconds of wait so that frames come at an even rate a second divides
// into.
class FramePacing {
public:
    // Takes the cost in milliseconds of the last frame and render call and
    // answers the wait to add to the fixed frame period.
    uint32_t step(float cost, uint32_t fixedFramePeriod);

    float averageCost() const { return average_; }

private:
    float average_ = 0.0f;
};
