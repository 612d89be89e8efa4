#pragma once

#include <cstdint>

// The frame loop's timing, kept apart from the clock that feeds it: every
// time value is a reading of a millisecond clock that wraps at 2^32.
struct FrameClock {
    float time = 0.0f;               // seconds since start-up, sum of deltas
    float frameDelta = 0.0f;         // seconds of the last frame
    uint32_t fixedFramePeriod = 0;   // ms per frame, 0 = none
    int32_t framesPerSecond = 0;     // frames in the last complete second
    uint32_t frameStart = 0;
    uint32_t rateCountStart = 0;
    uint32_t rawElapsed = 0;
    int32_t frameCounter = 0;
    uint32_t pacingExtraWait = 0;

    void restart(uint32_t now);

    // Stores now - frame start (wrapping) as the raw elapsed time.
    void measure(uint32_t now) { rawElapsed = now - frameStart; }
    bool isFrameDue() const { return rawElapsed >= fixedFramePeriod + pacingExtraWait; }
    // Sleeping is only worth it more than 3 ms before the frame is due.
    bool shouldSleep() const { return fixedFramePeriod != 0 && rawElapsed + 3 < fixedFramePeriod; }

    // Starts a frame measured by rawElapsed at clock reading now; answers
    // true when a one-second count completed with it.
    bool beginFrame(uint32_t now);
};

// Milliseconds per frame for the frame-rate setting: 1000 / n truncated for
// n > 0, none for unlimited (0) and vertical sync (-1).
uint32_t fixedFramePeriodFor(int32_t frameRateSetting);
