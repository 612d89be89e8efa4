// One run of the shipped x86 framehook.dll as the game's host uses it: bound
// by decorated names, called through stdcall pointers, on a real window.
#include "framehook/tests/framehook_api.h"
#include "framehook/tests/test_window.h"
#include "testing/win/module_exports.h"

#include <cstdio>

namespace {

int g_checks = 0;
int g_failures = 0;
int g_fullScreenCalls = 0;
void WINAPI fullScreenCallback() { ++g_fullScreenCalls; }

// Counts a failure and goes on, so one run can report several; main itself returns early where the
// next steps depend on a check.
void check(bool ok, const char* what)
{
    ++g_checks;
    std::printf("%s: %s\n", ok ? "ok  " : "FAIL", what);
    if (!ok)
        ++g_failures;
}

} // namespace

int main(int argc, char** argv)
{
    const char* path = argc > 1 ? argv[1] : "framehook.dll";
    std::printf("loading %s\n", path);
    FramehookApi api;
    check(api.load(path), "framehook.dll loads and every decorated export binds");
    if (!api.module)
        return 1;
    check(moduleExportNames(api.module) == FramehookApi::expectedExportNames(),
          "the export table holds exactly the seven decorated names");
    // A missing export leaves a null pointer that the calls below would jump through.
    if (g_failures)
        return 1;

    // The constructor makes this window active, which init relies on: it subclasses the active
    // window of the calling thread.
    TestWindow window(WS_POPUP | WS_VISIBLE);
    check(api.init(), "init subclasses the active window");
    window.received.clear();

    api.setFullScreenCallback(reinterpret_cast<void*>(&fullScreenCallback));
    // Bit 29 of lParam says Alt is down and the low word is a repeat count of 1. The window
    // belongs to this thread, so its procedure has finished when SendMessageA returns.
    SendMessageA(window.handle(), WM_SYSKEYDOWN, VK_RETURN, 0x20000001);
    check(g_fullScreenCalls == 1 && window.messagesOf(WM_SYSKEYDOWN).empty(),
          "Alt+Enter calls the callback once and bypasses the previous procedure");

    HCURSOR cross = LoadCursorA(nullptr, IDC_CROSS);
    api.setCursor(cross);
    LRESULT result = SendMessageA(window.handle(), WM_SETCURSOR, 0, HTCLIENT);
    check(result == 0 && GetCursor() == cross, "WM_SETCURSOR shows the game cursor");
    api.setCursor(nullptr);
    SendMessageA(window.handle(), WM_SETCURSOR, 0, HTCLIENT);
    check(GetCursor() == api.getDefaultCursor() && GetCursor() == LoadCursorA(nullptr, IDC_ARROW),
          "with no game cursor the arrow shows");

    api.release();
    // The callback is still set in the DLL, so a count that stays at 1 shows the interceptor is
    // out of the message path.
    SendMessageA(window.handle(), WM_SYSKEYDOWN, VK_RETURN, 0x20000001);
    check(g_fullScreenCalls == 1 && window.messagesOf(WM_SYSKEYDOWN).size() == 1,
          "after release the previous procedure gets Alt+Enter again");

    std::printf("%d passed, %d failed\n", g_checks - g_failures, g_failures);
    return g_failures ? 1 : 0;
}
