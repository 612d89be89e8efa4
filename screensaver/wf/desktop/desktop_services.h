#pragma once

#include "screensaver/wf/desktop/shell_folder.h"

#include <windows.h>

#include <string>

namespace wf {

// The desktop services behind ApplicationWin32's slots 2 to 9. Paths are
// relative to the program folder unless stated otherwise.

// "Control Panel\Desktop" under HKEY_CURRENT_USER.
constexpr const char* kDesktopKey = "Control Panel\\Desktop";

// Full path of the running executable; empty when Windows cannot give it.
std::string runningExecutablePath();
// That path up to, not including, its last backslash.
std::string programFolder();

// The shell's "open" of the path; above 32 means success.
intptr_t openWithShell(const std::string& path);

// Registers the screen saver file beside `executablePath` as the user's
// screen saver ("SCRNSAVE.EXE" = its short path, "ScreenSaveActive" = "1"),
// or with enable false deletes "SCRNSAVE.EXE" alone. When no short form can
// be made (the file is missing, say) the long path is written instead, so
// the value always names the file. Returns the error of opening the key, or
// of closing it.
LONG registerScreenSaverFor(const std::string& executablePath, bool enable);

// "WallpaperStyle" = "2", "TileWallpaper" = "0" (when the key opens), then
// program folder + "\\" + path becomes the desktop wallpaper.
void setWallpaperBeside(const std::string& programFolderPath, const std::string& path);

// Starts program folder + "\\" + program and waits until it ends, the
// engine window minimised (and switched out of full screen) meanwhile.
void runProgramBesideAndWait(const std::string& programFolderPath, const std::string& program,
                             const std::string& commandLine);

// Copies program folder + "\\" + path into the shell folder under its file
// name. False when the folder is unknown, the name empty or the copy fails.
bool copyIntoShellFolder(int csidl, const std::string& programFolderPath, const std::string& path,
                         bool failIfExists);

// shell folder + "\\" + the file name of path; empty when the folder is
// unknown or the name is empty.
std::string pathInShellFolder(int csidl, const std::string& path);

} // namespace wf
