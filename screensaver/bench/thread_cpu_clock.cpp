/*
 * Reads the calling thread's CPU time from one of two clocks and names the one in use. The choice
 * is made once, at startup, and both public functions follow it, so the reported name fits the
 * values returned. A failed reading comes back as 0.
 */
#include "screensaver/bench/thread_cpu_clock.h"

#include <windows.h>

#include <cstdint>
#include <cstring>

namespace {

double fromGetThreadTimes()
{
    FILETIME created, exited, kernel, user;
    if (!GetThreadTimes(GetCurrentThread(), &created, &exited, &kernel, &user))
        return 0;
    // FILETIME counts units of 100 ns split into two 32-bit halves: high 0 and low 100000 give
    // 0.01 s.
    auto seconds = [](const FILETIME& t) { return (uint64_t(t.dwHighDateTime) << 32 | t.dwLowDateTime) * 1e-7; };
    return seconds(kernel) + seconds(user);
}

#if defined(__x86_64__)
// clock_gettime(CLOCK_THREAD_CPUTIME_ID) as a Linux system call: a Windows
// program under Wine runs on the host's kernel, which answers it directly.
double fromLinuxThreadClock()
{
    struct {
        long long seconds;
        long long nanoseconds;
    } now = {};
    long long result;
    const long long clockGettime = 228, threadCpuTimeClock = 3;
    // The syscall instruction overwrites rcx and r11, and the kernel fills now through its
    // pointer, which the compiler learns only from the memory clobber.
    __asm__ volatile("syscall"
                     : "=a"(result)
                     : "a"(clockGettime), "D"(threadCpuTimeClock), "S"(&now)
                     : "rcx", "r11", "memory");
    return result == 0 ? now.seconds + now.nanoseconds * 1e-9 : 0.0;
}
#endif

bool underWineOnLinux()
{
    using HostVersion = void(CDECL*)(const char** system, const char** release);
    const HMODULE ntdll = GetModuleHandleA("ntdll.dll");
    const auto hostVersion =
        ntdll ? reinterpret_cast<HostVersion>(GetProcAddress(ntdll, "wine_get_host_version")) : nullptr;
    if (!hostVersion)
        return false;
    const char* system = nullptr;
    const char* release = nullptr;
    hostVersion(&system, &release);
    // Wine runs on other hosts too, where the Linux system call number would not apply.
    return system && std::strcmp(system, "Linux") == 0;
}

#if defined(__x86_64__)
const bool kLinuxClock = underWineOnLinux();
#else
const bool kLinuxClock = false;
#endif

} // namespace

double threadCpuSeconds()
{
#if defined(__x86_64__)
    if (kLinuxClock)
        return fromLinuxThreadClock();
#endif
    return fromGetThreadTimes();
}

const char* threadCpuClockName()
{
    return kLinuxClock ? "the host kernel's per-thread CPU clock, in ns (Wine's GetThreadTimes steps by 10 ms)"
                       : "GetThreadTimes (steps of the system's clock tick)";
}
