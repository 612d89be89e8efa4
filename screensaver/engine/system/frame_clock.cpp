/*
 * Turns readings of a wrapping millisecond clock into frame deltas, running time and a frame rate;
 * measure() must set rawElapsed before beginFrame() uses it.
 */
#include "screensaver/engine/system/frame_clock.h"

void FrameClock::restart(uint32_t now)
{
    time = 0.0f;
    frameStart = now;
    rateCountStart = now;
    frameCounter = 0;
    rawElapsed = 0;
    framesPerSecond = 0;
}

bool FrameClock::beginFrame(uint32_t now)
{
    frameDelta = static_cast<float>(rawElapsed) / 1000.0f;
    // A long stall (debugger, window drag) must not become one huge step.
    if (frameDelta > 0.2f)
        frameDelta = fixedFramePeriod != 0 ? static_cast<float>(fixedFramePeriod) / 1000.0f : 0.01f;
    time += frameDelta;

    frameStart = now;
    // Unsigned subtraction stays right across the clock's wrap: 5 - 0xFFFFFFFB is 10.
    if (now - rateCountStart > 1000u) {
        framesPerSecond = frameCounter;
        frameCounter = 0;
        rateCountStart = now;
        return true;
    }
    ++frameCounter;
    return false;
}

uint32_t fixedFramePeriodFor(int32_t frameRateSetting)
{
    // 60 gives 16 ms; settings above 1000 truncate to 0, which means no fixed period.
    return frameRateSetting > 0 ? static_cast<uint32_t>(1000 / frameRateSetting) : 0u;
}
