#pragma once

#include <windows.h>

namespace scrnsave {

// What the layer knows about the one screen saver window of the process.
struct SaverSession {
    bool preview = false;
    HWND window = nullptr;
    // The preview box; null in a full-screen run.
    HWND previewBox = nullptr;
    // Set once the window was asked to close, so input that follows posts
    // no second request.
    bool closing = false;
};

SaverSession& saverSession();

// Creates the saver window (full screen, or a child filling the preview
// box) and pumps its messages until it is destroyed. Returns the exit code
// of the quit message, or 1 when the window could not be made.
int runSaverWindow(HINSTANCE instance, HWND previewBox);

// Asks the configuration dialog of the program (none is shown when the
// program carries no template). Returns 0.
int runConfiguration(HINSTANCE instance, HWND owner);

} // namespace scrnsave
