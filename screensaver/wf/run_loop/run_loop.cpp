#include "screensaver/wf/run_loop/run_loop.h"

#include "screensaver/ph/pointer.h"
#include "screensaver/wf/run_loop/input_event.h"
#include "screensaver/wf/run_loop/run_loop_delegate.h"
#include "screensaver/wf/run_loop/run_loop_engine.h"

#include <algorithm>
#include <vector>

namespace wf {
namespace {

// Running loops, oldest first. Entries do not own their loops.
std::vector<RunLoop*>& runLoopStack()
{
    static std::vector<RunLoop*> stack;
    return stack;
}

} // namespace

RunLoop::~RunLoop()
{
    auto& stack = runLoopStack();
    stack.erase(std::remove(stack.begin(), stack.end(), this), stack.end());
}

RunLoop* RunLoop::top()
{
    auto& stack = runLoopStack();
    return stack.empty() ? nullptr : stack.back();
}

std::size_t RunLoop::stackDepth()
{
    return runLoopStack().size();
}

void RunLoop::leaveStack()
{
    // Normally this loop is the top; a frame run by hand on a loop further
    // down must not pop somebody else's.
    auto& stack = runLoopStack();
    auto it = std::find(stack.rbegin(), stack.rend(), this);
    if (it != stack.rend())
        stack.erase(std::next(it).base());
}

void RunLoop::run()
{
    if (delegate_)
        delegate_->willRun(*this);
    // The stack entry is not counted: hold the loop while it runs here.
    ph::Pointer<RunLoop> self(this);
    runLoopStack().push_back(this);
    flags_ |= kRunning;
    if (RunLoopEngine* engine = engine_) {
        engine->acquire();
        engine->setFrameFunction(&runLoopFrameCallback);
        engine->start();
        engine->release();
    }
}

bool RunLoop::frame()
{
    ph::Pointer<RunLoop> self(this);
    if (flags_ & kStopRequested) {
        leaveStack();
        flags_ &= ~(kRunning | kStopRequested);
        if (delegate_)
            delegate_->didStop(*this);
        return true;
    }

    RunLoopEngine* engine = engine_;
    if (engine)
        engine->acquire();
    const float dt = engine ? engine->frameDelta() : 0.0f;
    if (delegate_)
        delegate_->runFrame(*this, dt);

    // Without a delegate the events are still drained: nobody wants them.
    EngineInputRecord record;
    while (engine && engine->popEvent(record)) {
        if (!delegate_)
            continue;
        InputEvent event(record, eventScaleX_, eventScaleY_);
        delegate_->handleEvent(*this, event);
    }
    if (engine)
        engine->release();
    return false;
}

bool runLoopFrameCallback()
{
    RunLoop* loop = RunLoop::top();
    return loop ? loop->frame() : true;
}

} // namespace wf
