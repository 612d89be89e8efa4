#pragma once

#include <windows.h>

namespace wf {

// The low-level keyboard hook that lets Win+Tab reach the desktop while the
// game runs full screen: it switches the engine to windowed, sends the key
// combination again and arms the engine's return to full screen.
LRESULT CALLBACK winTabKeyboardHook(int code, WPARAM wParam, LPARAM lParam);

// Installs the hook for all threads of the desktop; null on failure.
HHOOK installWinTabKeyboardHook(HINSTANCE module);

} // namespace wf
