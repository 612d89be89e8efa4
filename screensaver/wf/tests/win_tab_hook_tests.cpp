/*
 * Tests the decision whether the hook takes Win+Tab as a pure function of a conditions struct, so
 * no hook or key press is involved. Starting from a set that is accepted, each refused case
 * changes a single field, which ties a failure to that condition.
 */
#include "screensaver/wf/win_tab_hook.h"

#include <gtest/gtest.h>

namespace {

using wf::WinTabConditions;

// Every condition holding: full screen, active, Windows 6, Win held, Tab down.
constexpr WinTabConditions kTaken{true, true, true, true, true, 6, false};

TEST(WinTabHook, TakesWinTabOnlyWhenEveryConditionHolds)
{
    EXPECT_TRUE(wf::hookTakesWinTab(kTaken));
    // Version 10 must be accepted like 6, so an exact match on the version would fail here.
    WinTabConditions later = kTaken;
    later.osMajorVersion = 10;
    EXPECT_TRUE(wf::hookTakesWinTab(later));

    struct Case {
        const char* what;
        WinTabConditions conditions;
    };
    // Works on a copy, leaving kTaken intact for the next row.
    auto with = [](auto change) {
        WinTabConditions c = kTaken;
        change(c);
        return c;
    };
    const Case passedOn[] = {
        {"engine inactive", with([](WinTabConditions& c) { c.engineActive = false; })},
        {"not HC_ACTION", with([](WinTabConditions& c) { c.actionCode = false; })},
        {"key up", with([](WinTabConditions& c) { c.keyDownMessage = false; })},
        {"another key", with([](WinTabConditions& c) { c.tabKey = false; })},
        {"no Windows key", with([](WinTabConditions& c) { c.windowsKeyDown = false; })},
        {"Windows XP", with([](WinTabConditions& c) { c.osMajorVersion = 5; })},
        {"windowed", with([](WinTabConditions& c) { c.engineWindowed = true; })},
    };
    for (const Case& c : passedOn)
        EXPECT_FALSE(wf::hookTakesWinTab(c.conditions)) << c.what;
}

} // namespace
