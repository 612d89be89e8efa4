/*
 * Empty defaults, so a delegate overrides just the operations it needs.
 */
#include "screensaver/wf/run_loop/run_loop_delegate.h"

namespace wf {

void RunLoopDelegate::handleEvent(RunLoop&, InputEvent&) {}
void RunLoopDelegate::willRun(RunLoop&) {}
void RunLoopDelegate::didStop(RunLoop&) {}
void RunLoopDelegate::runFrame(RunLoop&, float) {}

} // namespace wf
