// Drives a running screen saver from another process for the end-to-end
// tests: input into its window, the pointer, and a preview box to run it in.
//   saver_driver info                    the screen, the saver's window and its child
//   saver_driver key [CODE]              key press (default space) on the saver's window
//   saver_driver mouse X Y               one mouse move to (X, Y) in the window
//   saver_driver mouse here              one mouse move to where the pointer is
//   saver_driver cursor X Y              puts the pointer at (X, Y) on the screen
//   saver_driver preview SCR SECONDS     runs SCR /p in a 152 x 112 box until the
//                                        box is closed or SECONDS have passed
//   saver_driver close-preview           closes that box
#include <windows.h>

#include <cstdio>
#include <cstdlib>
#include <string>

namespace {

const char kSaverClass[] = "WindowsScreenSaverClass";
const char kBoxClass[] = "PreviewBox";

// The saver's window: a top-level one, or the child in a preview box.
HWND saverWindow()
{
    HWND saver = FindWindowA(kSaverClass, nullptr);
    if (saver)
        return saver;
    HWND box = FindWindowA(kBoxClass, nullptr);
    return box ? FindWindowExA(box, nullptr, kSaverClass, nullptr) : nullptr;
}

// The window that gets input: the application window over the saver's
// client area when there is one, else the saver window itself.
HWND inputWindow()
{
    HWND saver = saverWindow();
    if (!saver)
        return nullptr;
    HWND child = FindWindowExA(saver, nullptr, nullptr, nullptr);
    return child ? child : saver;
}

int sendKey(UINT key)
{
    HWND target = inputWindow();
    if (!target) {
        std::printf("no saver window\n");
        return 1;
    }
    const LPARAM scanCode = static_cast<LPARAM>(MapVirtualKeyA(key, MAPVK_VK_TO_VSC)) << 16;
    PostMessageA(target, WM_KEYDOWN, key, scanCode | 1);
    PostMessageA(target, WM_KEYUP, key, scanCode | 0xC0000001);
    std::printf("key sent\n");
    return 0;
}

int describe()
{
    std::printf("screen: %d,%d %dx%d\n", GetSystemMetrics(SM_XVIRTUALSCREEN), GetSystemMetrics(SM_YVIRTUALSCREEN),
                GetSystemMetrics(SM_CXVIRTUALSCREEN), GetSystemMetrics(SM_CYVIRTUALSCREEN));
    HWND saver = saverWindow();
    if (!saver) {
        std::printf("no saver window\n");
        return 1;
    }
    RECT placed = {};
    GetWindowRect(saver, &placed);
    const LONG style = GetWindowLongA(saver, GWL_STYLE);
    const LONG extended = GetWindowLongA(saver, GWL_EXSTYLE);
    std::printf("saver window: %ld,%ld %ldx%ld popup=%d topmost=%d visible=%d\n", placed.left, placed.top,
                placed.right - placed.left, placed.bottom - placed.top, (style & WS_POPUP) ? 1 : 0,
                (extended & WS_EX_TOPMOST) ? 1 : 0, IsWindowVisible(saver) ? 1 : 0);
    HWND application = FindWindowExA(saver, nullptr, nullptr, nullptr);
    char className[64] = "";
    if (application)
        GetClassNameA(application, className, sizeof(className));
    std::printf("application window: %s child=%d\n", application ? className : "absent",
                application && GetParent(application) == saver && (GetWindowLongA(application, GWL_STYLE) & WS_CHILD)
                    ? 1
                    : 0);
    return 0;
}

int placeCursor(int x, int y)
{
    // The display takes the move in its own time: ask until it has it.
    POINT at = {};
    BOOL placed = FALSE;
    BOOL read = FALSE;
    for (int attempt = 0; attempt < 30; ++attempt) {
        placed = SetCursorPos(x, y);
        Sleep(100);
        read = GetCursorPos(&at);
        if (at.x == x && at.y == y)
            break;
    }
    std::printf("cursor at %ld,%ld (set %d, read %d, error %lu)\n", at.x, at.y, placed, read, GetLastError());
    return at.x == x && at.y == y ? 0 : 1;
}

int sendMouse(int x, int y, bool whereThePointerIs)
{
    HWND target = inputWindow();
    if (!target) {
        std::printf("no saver window\n");
        return 1;
    }
    if (whereThePointerIs) {
        POINT at = {};
        GetCursorPos(&at);
        ScreenToClient(target, &at);
        x = at.x;
        y = at.y;
    }
    PostMessageA(target, WM_MOUSEMOVE, 0, MAKELPARAM(x, y));
    std::printf("mouse sent to %d,%d\n", x, y);
    return 0;
}

int closePreview()
{
    HWND box = FindWindowA(kBoxClass, nullptr);
    if (!box) {
        std::printf("no preview box\n");
        return 1;
    }
    PostMessageA(box, WM_CLOSE, 0, 0);
    std::printf("preview closing\n");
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
    windowClass.lpszClassName = kBoxClass;
    windowClass.hbrBackground = static_cast<HBRUSH>(GetStockObject(GRAY_BRUSH));
    RegisterClassA(&windowClass);
    RECT frame = {0, 0, 152, 112};
    AdjustWindowRect(&frame, WS_OVERLAPPEDWINDOW, FALSE);
    HWND box = CreateWindowA(kBoxClass, "preview", WS_OVERLAPPEDWINDOW | WS_VISIBLE | WS_CLIPCHILDREN, 50, 50,
                             frame.right - frame.left, frame.bottom - frame.top, nullptr, nullptr,
                             windowClass.hInstance, nullptr);
    if (!box) {
        std::printf("no box\n");
        return 1;
    }
    // A bare name would be looked for beside this program first: make it
    // the file in the current folder, the installation under test.
    char fullPath[MAX_PATH] = "";
    if (GetFullPathNameA(screenSaver, MAX_PATH, fullPath, nullptr) == 0) {
        std::printf("bad path %s\n", screenSaver);
        return 1;
    }
    std::string commandLine = std::string("\"") + fullPath + "\" /p " +
                              std::to_string(reinterpret_cast<uintptr_t>(box));
    STARTUPINFOA startup = {};
    startup.cb = sizeof(startup);
    PROCESS_INFORMATION process = {};
    if (!CreateProcessA(nullptr, &commandLine[0], nullptr, nullptr, FALSE, 0, nullptr, nullptr, &startup, &process)) {
        std::printf("cannot start %s\n", screenSaver);
        return 1;
    }

    // Wait for the saver's window to have its application window inside,
    // describe it, then let it play until the box is closed or time is up.
    const DWORD start = GetTickCount();
    const DWORD limit = static_cast<DWORD>(seconds) * 1000;
    HWND saver = nullptr;
    while (GetTickCount() - start < limit) {
        pump(100);
        saver = FindWindowExA(box, nullptr, kSaverClass, nullptr);
        if (saver && FindWindowExA(saver, nullptr, nullptr, nullptr))
            break;
    }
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
    while (IsWindow(box) && GetTickCount() - start < limit)
        pump(100);

    if (IsWindow(box))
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
    if (command == "info")
        return describe();
    if (command == "key")
        return sendKey(argc > 2 ? static_cast<UINT>(std::atoi(argv[2])) : VK_SPACE);
    if (command == "mouse" && argc > 2 && std::string(argv[2]) == "here")
        return sendMouse(0, 0, true);
    if (command == "mouse" && argc > 3)
        return sendMouse(std::atoi(argv[2]), std::atoi(argv[3]), false);
    if (command == "cursor" && argc > 3)
        return placeCursor(std::atoi(argv[2]), std::atoi(argv[3]));
    if (command == "preview" && argc > 3)
        return preview(argv[2], std::atoi(argv[3]));
    if (command == "close-preview")
        return closePreview();
    std::printf("usage: saver_driver info | key [CODE] | mouse X Y | mouse here | cursor X Y |"
                " preview SCR SECONDS | close-preview\n");
    return 2;
}
