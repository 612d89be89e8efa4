/*
 * Connects the Win+Tab rules to the real keyboard and engine. For each keyboard event the hook
 * gathers the conditions, lets hookTakesWinTab() decide, and either passes the event along the
 * hook chain or runs takeWinTab() and swallows it. EngineWinTabSwitch carries out the steps on the
 * engine host, which it only refers to, so the host must outlive it.
 */
#include "screensaver/wf/desktop/win_tab_keyboard_hook.h"

#include "screensaver/engine/engine_host_startup.h"
#include "screensaver/engine/qtm.h"
#include "screensaver/wf/desktop/win_tab_hook.h"

namespace wf {

namespace {

// A failed query gives 0, which is below the required 6, so the hook then leaves Win+Tab alone.
int osMajorVersion()
{
    OSVERSIONINFOA version = {};
    version.dwOSVersionInfoSize = sizeof version;
    return GetVersionExA(&version) ? static_cast<int>(version.dwMajorVersion) : 0;
}

bool isHeld(int key)
{
    // The high bit says that the key is down at this moment.
    return (GetAsyncKeyState(key) & 0x8000) != 0;
}

INPUT keyDown(WORD key)
{
    INPUT input = {};
    input.type = INPUT_KEYBOARD;
    input.ki.wVk = key;
    return input;
}

// Win+Tab taken on the engine and the real keyboard.
class EngineWinTabSwitch : public WinTabSwitch {
public:
    explicit EngineWinTabSwitch(EngineHostStartup& host) : host_(host) {}

    bool toggleFullScreen() override { return host_.toggleFullScreen(); }
    // Unlike isHeld(), this accepts any non-zero state, including the low bit for a press since
    // the last query.
    bool leftWindowsKeyState() override { return GetAsyncKeyState(VK_LWIN) != 0; }
    bool rightWindowsKeyState() override { return GetAsyncKeyState(VK_RWIN) != 0; }
    void sendWindowsKeyAndTab(bool left) override
    {
        // These events pass through the hook as well. The engine is windowed by then, so the hook
        // lets them go on to the desktop.
        INPUT keys[2] = {keyDown(left ? VK_LWIN : VK_RWIN), keyDown(VK_TAB)};
        SendInput(2, keys, sizeof(INPUT));
    }
    void armFullScreenReturn() override { host_.setFullScreenReturnPending(true); }

private:
    EngineHostStartup& host_;
};

} // namespace

LRESULT CALLBACK winTabKeyboardHook(int code, WPARAM wParam, LPARAM lParam)
{
    EngineHostStartup host;
    const auto* key = reinterpret_cast<const KBDLLHOOKSTRUCT*>(lParam);
    // Cheap tests first: most events are not Tab key-downs.
    if (!host.exists() || code != HC_ACTION || wParam != WM_KEYDOWN || key == nullptr || key->vkCode != VK_TAB)
        return CallNextHookEx(nullptr, code, wParam, lParam);

    // The three fixed values were already tested above, and host.exists() has to hold before
    // engine() is used here.
    const WinTabConditions conditions{host.isActive(),
                                      true,
                                      true,
                                      true,
                                      isHeld(VK_LWIN) || isHeld(VK_RWIN),
                                      osMajorVersion(),
                                      host.engine()->System_GetBool(qtm_state::Windowed)};
    if (!hookTakesWinTab(conditions))
        return CallNextHookEx(nullptr, code, wParam, lParam);

    EngineWinTabSwitch winTabSwitch(host);
    takeWinTab(winTabSwitch);
    // A non-zero result keeps the original Tab from the rest of the system.
    return 1;
}

HHOOK installWinTabKeyboardHook(HINSTANCE module)
{
    // Windows calls a low-level hook on the thread that installed it, so that thread must keep
    // running a message loop.
    return SetWindowsHookExA(WH_KEYBOARD_LL, winTabKeyboardHook, module, 0);
}

} // namespace wf
