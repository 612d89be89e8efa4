#pragma once

#include "screensaver/wf/run_loop/run_loop_engine.h"

class QTM;

namespace wf {

// The run-loop seam on the real engine: each operation is the one engine call
// RunLoopEngine names beside it. The engine is reached only through the
// references taken by acquire, so every other operation needs one held: with
// none they do nothing and report nothing (start false, delta 0, no events)
// instead of creating an engine that would vanish again at once.
class QtmRunLoopEngine : public RunLoopEngine {
public:
    QtmRunLoopEngine() = default;
    // References still held are given back, so a loop torn down in the middle
    // of a frame does not keep the engine alive for ever.
    ~QtmRunLoopEngine() override;

    QtmRunLoopEngine(const QtmRunLoopEngine&) = delete;
    QtmRunLoopEngine& operator=(const QtmRunLoopEngine&) = delete;

    void acquire() override;
    // A release without a matching acquire is ignored.
    void release() override;
    void setFrameFunction(FrameFunction frame) override;
    bool start() override;
    float frameDelta() override;
    bool popEvent(EngineInputRecord& record) override;

    int heldReferences() const { return held_; }

private:
    QTM* engine_ = nullptr;
    int held_ = 0;
};

} // namespace wf
