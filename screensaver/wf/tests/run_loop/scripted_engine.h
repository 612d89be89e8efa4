#pragma once

#include "screensaver/wf/run_loop/run_loop_engine.h"

#include <deque>

// Test stand-in for the engine side of a run loop: a queue of input events,
// a fixed frame delta, and a frame loop that calls the frame function until
// it returns true, at most framesPerStart times per start (1 behaves like an
// engine with a parent window).
class ScriptedEngine : public wf::RunLoopEngine {
public:
    void acquire() override { ++references; }
    void release() override { --references; }
    void setFrameFunction(FrameFunction function) override { frame = function; }
    bool start() override
    {
        ++starts;
        if (!frame)
            return false;
        for (int i = 0; i < framesPerStart; ++i) {
            ++framesRun;
            if (frame())
                break;
        }
        return true;
    }
    float frameDelta() override { return delta; }
    bool popEvent(wf::EngineInputRecord& record) override
    {
        if (queue.empty())
            return false;
        record = queue.front();
        queue.pop_front();
        return true;
    }

    int framesPerStart = 1;
    float delta = 0.25f;
    std::deque<wf::EngineInputRecord> queue;
    FrameFunction frame = nullptr;
    int references = 0;
    int starts = 0;
    int framesRun = 0;
};
