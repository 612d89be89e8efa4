#pragma once

#include <windows.h>

// The screen saver entry layer: process entry, command line, the window of
// class "WindowsScreenSaverClass" and its message loop, and the closing on
// input. The program supplies the three functions below; the layer calls
// them. Declarations match the platform's screen saver header, so a program
// may include either.
#ifdef __cplusplus
extern "C" {
#endif

// The procedure of the screen saver window. Messages it does not consume go
// on to DefScreenSaverProc.
LRESULT WINAPI ScreenSaverProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam);

// The procedure of the configuration dialog.
BOOL WINAPI ScreenSaverConfigureDialog(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam);

// Called before the configuration dialog is made; FALSE cancels it.
BOOL WINAPI RegisterDialogClasses(HANDLE instance);

// Supplied by the layer: closes a full-screen saver on a key, a button,
// deactivation or a mouse move beyond a small distance from where the mouse
// was first seen; a preview never closes on input.
LRESULT WINAPI DefScreenSaverProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam);

#ifdef __cplusplus
}
#endif

// Template id of the configuration dialog the layer asks for.
#define DLG_SCRNSAVECONFIGURE 2003
