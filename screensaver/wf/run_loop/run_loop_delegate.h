#pragma once

namespace wf {

class InputEvent;
class RunLoop;

// Does the work of a run loop's frames. Every operation does nothing by
// default; the slot order is fixed.
class RunLoopDelegate {
public:
    RunLoopDelegate() = default;
    RunLoopDelegate(const RunLoopDelegate&) = delete;
    RunLoopDelegate& operator=(const RunLoopDelegate&) = delete;

    // Slot 0: one input event of the frame; it lives only during this call.
    virtual void handleEvent(RunLoop& loop, InputEvent& event);
    // Slot 1: before the loop is started.
    virtual void willRun(RunLoop& loop);
    // Slot 2: after the loop stopped.
    virtual void didStop(RunLoop& loop);
    // Slot 3: the frame's work, before its input events.
    virtual void runFrame(RunLoop& loop, float dt);
    // Appended after the operations, so their slots stay as they are.
    virtual ~RunLoopDelegate() = default;
};

} // namespace wf
