#include "screensaver/bench/platform_call_time.h"

#include "screensaver/bench/thread_cpu_clock.h"

namespace {

// Only the window thread makes the timed calls.
int g_depth = 0;
double g_seconds = 0;

} // namespace

PlatformCallTime::PlatformCallTime(double& total)
    : total_(total), start_(0), outermost_(g_depth++ == 0)
{
    if (outermost_)
        start_ = threadCpuSeconds();
}

PlatformCallTime::~PlatformCallTime()
{
    --g_depth;
    if (!outermost_)
        return;
    const double taken = threadCpuSeconds() - start_;
    total_ += taken;
    g_seconds += taken;
}

double PlatformCallTime::seconds()
{
    return g_seconds;
}
