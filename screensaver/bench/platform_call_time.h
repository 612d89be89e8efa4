// The window thread's CPU time inside the platform's calls that the
// benchmark interposes (Windows' in windows_call_time.h, Direct3D's in
// direct3d_call_time.h): what the program's steps take besides these calls
// is its own work. A call made from inside another timed call (Windows
// calling back into Direct3D, say) is part of the outer one and counted once.
#pragma once

class PlatformCallTime {
public:
    // Times the call made while it lives, into `total` (seconds) and the
    // sum of all platform calls.
    explicit PlatformCallTime(double& total);
    ~PlatformCallTime();
    PlatformCallTime(const PlatformCallTime&) = delete;
    PlatformCallTime& operator=(const PlatformCallTime&) = delete;

    // CPU seconds inside every timed call so far, nests counted once.
    static double seconds();

private:
    double& total_;
    double start_;
    bool outermost_;
};
