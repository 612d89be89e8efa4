#pragma once

namespace wf {

// What the Win+Tab hook sees of one keyboard event and of the engine.
struct WinTabConditions {
    bool engineActive;
    bool actionCode;     // hook code HC_ACTION
    bool keyDownMessage; // WM_KEYDOWN
    bool tabKey;
    bool windowsKeyDown; // left or right Windows key held
    int osMajorVersion;
    bool engineWindowed;
};

// Whether the hook takes the event for itself: Tab pressed with a Windows
// key held while the engine runs full screen and active, on Windows 6 or
// later (whose window switcher needs the desktop).
bool hookTakesWinTab(const WinTabConditions& conditions);

} // namespace wf
