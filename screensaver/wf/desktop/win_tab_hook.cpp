/*
 * Decides whether a key event is a Win+Tab to take over, and carries out the switch as ordered
 * steps on an interface. Full screen is left first, and the Windows keys are looked at only after
 * that.
 */
#include "screensaver/wf/desktop/win_tab_hook.h"

namespace wf {

bool hookTakesWinTab(const WinTabConditions& conditions)
{
    return conditions.engineActive && conditions.actionCode && conditions.keyDownMessage && conditions.tabKey &&
           conditions.windowsKeyDown && conditions.osMajorVersion >= 6 && !conditions.engineWindowed;
}

void takeWinTab(WinTabSwitch& winTabSwitch)
{
    if (!winTabSwitch.toggleFullScreen())
        return;
    const bool left = winTabSwitch.leftWindowsKeyState();
    const bool right = winTabSwitch.rightWindowsKeyState();
    if (!left && !right) {
        // Nothing left to switch with: back to full screen.
        winTabSwitch.toggleFullScreen();
        return;
    }
    // When both Windows keys report a state, the left one is sent.
    winTabSwitch.sendWindowsKeyAndTab(left);
    winTabSwitch.armFullScreenReturn();
}

} // namespace wf
