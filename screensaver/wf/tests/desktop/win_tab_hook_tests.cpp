/*
 * Tests the two halves of taking Win+Tab apart from each other. hookTakesWinTab makes the decision
 * from plain condition values, and takeWinTab carries it out through a WinTabSwitch. The tests
 * give the second a switch that writes each step into a journal, so the order of the steps can be
 * compared.
 */
#include "screensaver/wf/desktop/win_tab_hook.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using wf::WinTabConditions;

// Every condition holding: full screen, active, Windows 6, Win held, Tab down.
constexpr WinTabConditions kTaken{true, true, true, true, true, 6, false};

TEST(WinTabHook, TakesWinTabOnlyWhenEveryConditionHolds)
{
    EXPECT_TRUE(wf::hookTakesWinTab(kTaken));
    WinTabConditions later = kTaken;
    // 6 and 10 are taken and 5 is refused below, so the version is a lower limit and not an exact
    // match.
    later.osMajorVersion = 10;
    EXPECT_TRUE(wf::hookTakesWinTab(later));

    struct Case {
        const char* what;
        WinTabConditions conditions;
    };
    // Changes a single field of a copy of kTaken, so each refusal can be put down to that one
    // condition.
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

// Records what taking Win+Tab does, with the Windows keys as given and the
// toggle allowed or refused.
class RecordingSwitch : public wf::WinTabSwitch {
public:
    RecordingSwitch(bool toggleAllowed, bool left, bool right) : allowed_(toggleAllowed), left_(left), right_(right)
    {
    }

    bool toggleFullScreen() override
    {
        // A refused toggle is recorded too, which proves that it was tried.
        journal.push_back(allowed_ ? "toggle" : "toggle refused");
        return allowed_;
    }
    bool leftWindowsKeyState() override { return left_; }
    bool rightWindowsKeyState() override { return right_; }
    void sendWindowsKeyAndTab(bool left) override { journal.push_back(left ? "send left Win, Tab" : "send right Win, Tab"); }
    void armFullScreenReturn() override { journal.push_back("arm return"); }

    std::vector<std::string> journal;

private:
    bool allowed_, left_, right_;
};

TEST(WinTabHook, TakingItLeavesFullScreenAndSendsTheCombinationAgain)
{
    // The toggle has to come first and the return is armed last, after the keys are sent. The
    // Windows keys are asked for after the toggle: if neither is down by then, a second toggle
    // undoes the first and nothing is sent.
    const struct {
        const char* what;
        bool allowed, left, right;
        std::vector<std::string> journal;
    } cases[] = {
        {"left Windows key", true, true, false, {"toggle", "send left Win, Tab", "arm return"}},
        {"right Windows key", true, false, true, {"toggle", "send right Win, Tab", "arm return"}},
        {"both: the left one", true, true, true, {"toggle", "send left Win, Tab", "arm return"}},
        {"key let go meanwhile: toggle back", true, false, false, {"toggle", "toggle"}},
        {"toggle refused: nothing else", false, true, false, {"toggle refused"}},
    };
    for (const auto& c : cases) {
        // Each case needs a new recorder, as the journal just grows.
        RecordingSwitch recording(c.allowed, c.left, c.right);
        wf::takeWinTab(recording);
        EXPECT_EQ(recording.journal, c.journal) << c.what;
    }
}

} // namespace
