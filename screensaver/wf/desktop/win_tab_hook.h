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

// What taking Win+Tab does to the engine and the keyboard.
class WinTabSwitch {
public:
    virtual ~WinTabSwitch() = default;
    // The engine's full-screen toggle; false when it was refused.
    virtual bool toggleFullScreen() = 0;
    // Whether the left, respectively right, Windows key reports any state.
    virtual bool leftWindowsKeyState() = 0;
    virtual bool rightWindowsKeyState() = 0;
    // Synthesises a key-down of that Windows key, then one of Tab.
    virtual void sendWindowsKeyAndTab(bool left) = 0;
    // The engine goes back to full screen when its window is active again.
    virtual void armFullScreenReturn() = 0;
};

// Leaves full screen and sends the combination again, so that it reaches
// the desktop's window switcher; when the Windows key was let go meanwhile
// the engine toggles back instead. A refused toggle does nothing more.
void takeWinTab(WinTabSwitch& winTabSwitch);

} // namespace wf
