#pragma once

#include "screensaver/ph/ref_counter.h"

#include <cstddef>
#include <cstdint>

namespace wf {

class RunLoopDelegate;
class RunLoopEngine;

// Drives frames: hands the engine a frame function that lets the delegate
// do the frame's work and then feeds it the frame's input events. Running
// loops form a process-wide stack whose top receives the engine's frames.
class RunLoop : public ph::RefCounter {
public:
    static constexpr uint32_t kRunning = 1u << 0;
    static constexpr uint32_t kStopRequested = 1u << 1;

    RunLoop() = default;
    // A loop destroyed while still on the stack leaves it, so the engine's
    // next frame cannot reach a dead loop.
    ~RunLoop() override;

    // Starts the loop and runs engine frames until the engine's frame loop
    // returns. The loop stays on the stack, running, when the engine returned
    // for its own reasons (a parent window: one frame per start).
    void run();
    // The loop ends at the start of its next frame.
    void requestStop() { flags_ |= kStopRequested; }
    // One frame; true when the loop stopped in it.
    bool frame();

    uint32_t flags() const { return flags_; }
    bool running() const { return (flags_ & kRunning) != 0; }

    // Not counted: the owner of the loop is usually its delegate.
    RunLoopDelegate* delegate() const { return delegate_; }
    void setDelegate(RunLoopDelegate* delegate) { delegate_ = delegate; }

    // Not owned; must outlive the loop's frames. Without one the loop cannot
    // start and its frames see no time pass and no input.
    RunLoopEngine* engine() const { return engine_; }
    void setEngine(RunLoopEngine* engine) { engine_ = engine; }

    // The render context's scale: engine positions are divided by it so that
    // events use the element tree's logical coordinates.
    void setEventScale(float x, float y)
    {
        eventScaleX_ = x;
        eventScaleY_ = y;
    }

    // The most recently started loop still on the stack, or null.
    static RunLoop* top();
    static std::size_t stackDepth();

private:
    void leaveStack();

    uint32_t flags_ = 0;
    RunLoopDelegate* delegate_ = nullptr;
    RunLoopEngine* engine_ = nullptr;
    float eventScaleX_ = 1.0f;
    float eventScaleY_ = 1.0f;
};

// The engine's frame function: one frame of the top loop. With no loop on the
// stack there is nothing to drive, and it asks the engine to return.
bool runLoopFrameCallback();

} // namespace wf
