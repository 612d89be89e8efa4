// A screen saver made of the entry layer and the smallest program: its
// procedure names its window so a test can see it was called, and its
// dialog hooks leave a mark in the file named by PROBE_SAVER_MARK.
#include "screensaver/scrnsave/screen_saver_entry.h"

#include <cstdio>
#include <cstdlib>

namespace {

void mark(const char* text)
{
    const char* path = std::getenv("PROBE_SAVER_MARK");
    if (path == nullptr)
        return;
    if (FILE* file = std::fopen(path, "a")) {
        std::fputs(text, file);
        std::fputs("\n", file);
        std::fclose(file);
    }
}

} // namespace

extern "C" LRESULT WINAPI ScreenSaverProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam)
{
    if (message == WM_CREATE)
        SetWindowTextA(window, "probe saver");
    return DefScreenSaverProc(window, message, wParam, lParam);
}

extern "C" BOOL WINAPI ScreenSaverConfigureDialog(HWND, UINT, WPARAM, LPARAM)
{
    mark("dialog");
    return FALSE;
}

extern "C" BOOL WINAPI RegisterDialogClasses(HANDLE)
{
    mark("register");
    return TRUE;
}
