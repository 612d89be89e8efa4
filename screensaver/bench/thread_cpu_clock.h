// The calling thread's CPU time, fine enough to time a single call. Wine's
// GetThreadTimes moves in steps of 10 ms (it reads the kernel's clock ticks)
// and its QueryThreadCycleTime answers nothing, so under Wine on a 64-bit
// Linux host the kernel's per-thread clock is read itself, in nanoseconds;
// elsewhere GetThreadTimes.
#pragma once

// Seconds of CPU the calling thread has used.
double threadCpuSeconds();
// Which clock threadCpuSeconds reads, for the report.
const char* threadCpuClockName();
