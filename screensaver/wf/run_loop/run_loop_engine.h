#pragma once

#include "screensaver/wf/run_loop/engine_input_record.h"

namespace wf {

// The engine operations a run loop drives, and nothing more. The engine core
// provides the implementation the program uses; each operation stands for
// one call on the engine interface, named beside it.
class RunLoopEngine {
public:
    // Called once per engine frame; true makes the frame loop return.
    using FrameFunction = bool (*)();

    virtual ~RunLoopEngine() = default;

    // QTM::create: one more reference to the engine.
    virtual void acquire() = 0;
    // Release: gives back a reference taken by acquire.
    virtual void release() = 0;
    // System_SetFunc with the frame function state (8).
    virtual void setFrameFunction(FrameFunction frame) = 0;
    // System_Start: runs frames until the frame function returns true or the
    // engine's frame loop ends for its own reasons (one frame per start with
    // a parent window). False when the engine cannot start.
    virtual bool start() = 0;
    // Timer_FrameDelta: seconds of the last frame.
    virtual float frameDelta() = 0;
    // Input_PopEvent: the oldest queued input event; false when none is left.
    virtual bool popEvent(EngineInputRecord& record) = 0;
};

} // namespace wf
