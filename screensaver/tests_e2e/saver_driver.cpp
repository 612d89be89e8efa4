// Drives a running screen saver from another process for the end-to-end
// tests: input into its window, and a preview box to run it in.
//   saver_driver key                     key press on the saver's window
//   saver_driver mouse X Y               one mouse move to (X, Y)
//   saver_driver preview SCR SECONDS     runs SCR /p in a 152 x 112 box
#include <windows.h>

#include <cstdio>
#include <cstdlib>
#include <string>

namespace {

const char kSaverClass[] = "WindowsScreenSaverClass";

// The window that gets input: the application window over the saver's
// client area when there is one, else the saver window itself.
HWND inputWindow()
{
    HWND saver = FindWindowA(kSaverClass, nullptr);
    if (!saver)
        return nullptr;
    HWND child = FindWindowExA(saver, nullptr, nullptr, nullptr);
    return child ? child : saver;
}

int sendKey()
{
    HWND target = inputWindow();
    if (!target) {
        std::printf("no saver window\n");
        return 1;
    }
    PostMessageA(target, WM_KEYDOWN, VK_SPACE, 0x00390001);
    PostMessageA(target, WM_KEYUP, VK_SPACE, 0xC0390001);
    std::printf("key sent\n");
    return 0;
}

int sendMouse(int x, int y)
{
    HWND target = inputWindow();
    if (!target) {
        std::printf("no saver window\n");
        return 1;
    }
    PostMessageA(target, WM_MOUSEMOVE, 0, MAKELPARAM(x, y));
    std::printf("mouse sent\n");
    return 0;
}

LRESULT CALLBACK boxProcedure(HWND window, UINT message, WPARAM wParam, LPARAM lParam)
{
    return DefWindowProcA(window, message, wParam, lParam);
}

void pump(DWORD milliseconds)
{
    const DWORD start = GetTickCount();
    while (GetTickCount() - start < milliseconds) {
        MSG message;
        while (PeekMessageA(&message, nullptr, 0, 0, PM_REMOVE)) {
            TranslateMessage(&message);
            DispatchMessageA(&message);
        }
        Sleep(10);
    }
}

int preview(const char* screenSaver, int seconds)
{
    WNDCLASSA windowClass = {};
    windowClass.lpfnWndProc = boxProcedure;
    windowClass.hInstance = GetModuleHandleA(nullptr);
    windowClass.lpszClassName = "PreviewBox";
    windowClass.hbrBackground = static_cast<HBRUSH>(GetStockObject(GRAY_BRUSH));
    RegisterClassA(&windowClass);
    RECT frame = {0, 0, 152, 112};
    AdjustWindowRect(&frame, WS_OVERLAPPEDWINDOW, FALSE);
    HWND box = CreateWindowA("PreviewBox", "preview", WS_OVERLAPPEDWINDOW | WS_VISIBLE | WS_CLIPCHILDREN, 50, 50,
                             frame.right - frame.left, frame.bottom - frame.top, nullptr, nullptr,
                             windowClass.hInstance, nullptr);
    if (!box) {
        std::printf("no box\n");
        return 1;
    }
    std::string commandLine = std::string("\"") + screenSaver + "\" /p " +
                              std::to_string(reinterpret_cast<uintptr_t>(box));
    STARTUPINFOA startup = {};
    startup.cb = sizeof(startup);
    PROCESS_INFORMATION process = {};
    if (!CreateProcessA(nullptr, &commandLine[0], nullptr, nullptr, FALSE, 0, nullptr, nullptr, &startup, &process)) {
        std::printf("cannot start %s\n", screenSaver);
        return 1;
    }

    // Wait for the saver's window to appear in the box, then let it play.
    HWND saver = nullptr;
    for (int i = 0; i < seconds * 10 && !saver; ++i) {
        pump(100);
        saver = FindWindowExA(box, nullptr, kSaverClass, nullptr);
    }
    pump(static_cast<DWORD>(seconds) * 1000 / 2);
    int children = 0;
    for (HWND w = FindWindowExA(box, nullptr, nullptr, nullptr); w; w = FindWindowExA(box, w, nullptr, nullptr))
        ++children;
    std::printf("box children: %d\n", children);
    if (saver) {
        RECT client = {};
        GetClientRect(saver, &client);
        RECT placed = {};
        GetWindowRect(saver, &placed);
        MapWindowPoints(nullptr, box, reinterpret_cast<POINT*>(&placed), 2);
        const LONG style = GetWindowLongA(saver, GWL_STYLE);
        std::printf("saver window: child=%d parent-is-box=%d at %ld,%ld size %ldx%ld\n", (style & WS_CHILD) ? 1 : 0,
                    GetParent(saver) == box ? 1 : 0, placed.left, placed.top, client.right - client.left,
                    client.bottom - client.top);
        HWND application = FindWindowExA(saver, nullptr, nullptr, nullptr);
        std::printf("application window: %s\n", application ? "present" : "absent");
    } else {
        std::printf("saver window: none\n");
    }
    std::fflush(stdout);

    DestroyWindow(box);
    pump(200);
    const DWORD waited = WaitForSingleObject(process.hProcess, 20000);
    DWORD exitCode = 0;
    GetExitCodeProcess(process.hProcess, &exitCode);
    std::printf("exited after box destroyed: %d code %lu\n", waited == WAIT_OBJECT_0 ? 1 : 0, exitCode);
    if (waited != WAIT_OBJECT_0)
        TerminateProcess(process.hProcess, 1);
    CloseHandle(process.hThread);
    CloseHandle(process.hProcess);
    return 0;
}

} // namespace

int main(int argc, char** argv)
{
    const std::string command = argc > 1 ? argv[1] : "";
    if (command == "key")
        return sendKey();
    if (command == "mouse" && argc > 3)
        return sendMouse(std::atoi(argv[2]), std::atoi(argv[3]));
    if (command == "preview" && argc > 3)
        return preview(argv[2], std::atoi(argv[3]));
    std::printf("usage: saver_driver key | mouse X Y | preview SCR SECONDS\n");
    return 2;
}
