/*
 * Runs the engine's main loop: messages first, then, once the clock says a frame is due, the frame
 * function, the render function and frame pacing. With a parent window it leaves after one frame,
 * so the host has to call again for the next.
 */
#include "screensaver/engine/qtm_impl.h"

#include <mmsystem.h>

bool QTM_Impl::System_Start()
{
    if (window_ == nullptr) {
        fail("System_Start: System_Initiate wasn't called");
        return false;
    }
    if (frameFunction_ == nullptr) {
        fail("System_Start: No frame function defined");
        return false;
    }

    // Counts nested calls, so that an inner loop that ends leaves active_ set for the outer one.
    ++startNesting_;
    active_ = true;
    for (;;) {
        // A child window's messages belong to its host's loop.
        if (parentWindow_ == nullptr) {
            MSG message;
            if (PeekMessageA(&message, nullptr, 0, 0, PM_REMOVE)) {
                if (message.message == WM_QUIT)
                    break;
                DispatchMessageA(&message);
                continue;
            }
        }
        updateMouseInside();
        if (!active_ && !keepRunningInactive_) {
            Sleep(1);
            continue;
        }

        uint32_t now;
        // Spins until the millisecond clock has moved on, so that a frame never measures an
        // elapsed time of 0.
        do
            now = timeGetTime();
        while (now == clock_.frameStart);
        clock_.measure(now);

        if (clock_.isFrameDue()) {
            if (clock_.beginFrame(timeGetTime()))
                refreshPowerStatus();
            // A true result ends the loop before this frame is rendered.
            if (frameFunction_())
                break;
            if (renderFunction_ != nullptr)
                renderFunction_();
            if (framePacingOn_) {
                if (!pacing_)
                    pacing_ = std::make_unique<FramePacing>();
                // beginFrame set frameStart just before the frame function ran, so this covers
                // both callbacks.
                const float cost = static_cast<float>(timeGetTime() - clock_.frameStart);
                clock_.pacingExtraWait = pacing_->step(cost, clock_.fixedFramePeriod);
            }
            if (parentWindow_ != nullptr)
                break;
            // Input lasts for one frame; the early exits above reach the clearInput after the loop
            // instead.
            clearInput();
        } else if (clock_.shouldSleep()) {
            Sleep(1);
        }

        if (fullScreenReturnTime_ > 0.0f && Timer_Time() >= fullScreenReturnTime_) {
            toggleFullScreen();
            fullScreenReturnTime_ = -1.0f;
        }
    }

    clearInput();
    if (--startNesting_ == 0)
        active_ = false;
    return true;
}

float QTM_Impl::Timer_Time() { return clock_.time; }
float QTM_Impl::Timer_FrameDelta() { return clock_.frameDelta; }
int32_t QTM_Impl::Timer_Fps() { return clock_.framesPerSecond; }
