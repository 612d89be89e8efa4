#include "screensaver/scrnsave/command_line.h"
#include "screensaver/scrnsave/crash_dump_writer.h"
#include "screensaver/scrnsave/saver_session.h"

// The process entry of a screen saver: the system starts it with "/s",
// "/p <box>" or "/c" (or nothing) and the layer does the rest.
int WINAPI WinMain(HINSTANCE instance, HINSTANCE, LPSTR arguments, int)
{
    // Before anything can fault.
    scrnsave::installCrashDumps();
    const scrnsave::CommandLine commandLine = scrnsave::parseCommandLine(arguments);
    const HWND window = reinterpret_cast<HWND>(commandLine.window);
    switch (commandLine.mode) {
    case scrnsave::RunMode::FullScreen:
        return scrnsave::runSaverWindow(instance, nullptr);
    case scrnsave::RunMode::Preview:
        // A number that names no window is a bad handle, not a preview.
        if (!IsWindow(window))
            return 1;
        return scrnsave::runSaverWindow(instance, window);
    case scrnsave::RunMode::Configure:
        return scrnsave::runConfiguration(instance, IsWindow(window) ? window : nullptr);
    case scrnsave::RunMode::Invalid:
        break;
    }
    return 1;
}
