/*
 * Answers from the passed snapshot alone, keeping no state; one unmet condition is enough to
 * decline the event.
 */
#include "screensaver/wf/win_tab_hook.h"

namespace wf {

bool hookTakesWinTab(const WinTabConditions& conditions)
{
    return conditions.engineActive && conditions.actionCode && conditions.keyDownMessage && conditions.tabKey &&
           conditions.windowsKeyDown && conditions.osMajorVersion >= 6 && !conditions.engineWindowed;
}

} // namespace wf
