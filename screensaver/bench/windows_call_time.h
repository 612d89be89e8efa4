// Times the Windows calls that the screen saver's timer ticks and frames
// make (InvalidateRect, DefWindowProcA, BeginPaint/EndPaint, ValidateRect,
// timeGetTime), over this program's import slots while it lives: every call
// the program's code makes to them goes through a timer. The tree's update
// and the drawing make no other Windows calls of any weight; whatever else
// the code calls is counted as its own work.
#pragma once

#include <memory>
#include <string>
#include <vector>

class ComSlotOverride;

class WindowsCallTime {
public:
    WindowsCallTime();
    ~WindowsCallTime();
    WindowsCallTime(const WindowsCallTime&) = delete;
    WindowsCallTime& operator=(const WindowsCallTime&) = delete;

    // False, naming what is missing in `missing`, when the program imports
    // InvalidateRect or DefWindowProcA from nowhere it can find.
    bool install(std::string& missing);

    // CPU seconds spent inside the timed calls so far.
    static double seconds();
    // InvalidateRect's share of them, and how often it was called.
    static double invalidateSeconds();
    static unsigned long long invalidateCalls();
    // Each timed function's time and calls so far.
    struct Share {
        const char* function;
        double seconds;
        unsigned long long calls;
    };
    static std::vector<Share> shares();

private:
    std::vector<std::unique_ptr<ComSlotOverride>> overrides_;
};
