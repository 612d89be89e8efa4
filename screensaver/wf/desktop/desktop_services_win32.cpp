/*
 * Carries out the desktop services with registry, shell and process calls. Functions that need the
 * program folder or the executable path take it as an argument and join file names to it with a
 * backslash. Screen saver and wallpaper settings go through openDesktopKey() and writeText() into
 * the same registry key, while the copy and path functions get their target from shellFolder().
 * runProgramBesideAndWait() blocks its caller until the started program ends.
 */
#include "screensaver/wf/desktop/desktop_services.h"

#include "screensaver/engine/qtm.h"
#include "screensaver/wf/desktop/desktop_paths.h"

#include <shellapi.h>

#include <vector>

namespace wf {

namespace {

// On success the caller owns the key and must close it.
LONG openDesktopKey(HKEY& key)
{
    return RegOpenKeyExA(HKEY_CURRENT_USER, kDesktopKey, 0, KEY_ALL_ACCESS, &key);
}

void writeText(HKEY key, const char* valueName, const std::string& text)
{
    // The size of a REG_SZ value includes the terminating zero, so "1" is written as 2 bytes.
    RegSetValueExA(key, valueName, 0, REG_SZ, reinterpret_cast<const BYTE*>(text.c_str()),
                   static_cast<DWORD>(text.size() + 1));
}

// The 8.3 form of an existing file's path; empty when Windows cannot make
// it (the file is missing, or the volume keeps no short names).
std::string shortPathOf(const std::string& path)
{
    // Without a buffer the call returns the size it needs, terminating zero included.
    const DWORD needed = GetShortPathNameA(path.c_str(), nullptr, 0);
    if (needed == 0)
        return std::string();
    std::vector<char> buffer(needed + 1, '\0');
    const DWORD length = GetShortPathNameA(path.c_str(), buffer.data(), static_cast<DWORD>(buffer.size()));
    // On success the length leaves out the zero. A length that reaches the buffer size means the
    // path no longer fits and the buffer holds no usable result.
    if (length == 0 || length >= buffer.size())
        return std::string();
    return std::string(buffer.data(), length);
}

} // namespace

std::string runningExecutablePath()
{
    // Grow the buffer until the whole path fits: a cut path names another file.
    std::vector<char> buffer(MAX_PATH);
    // The sizes tried are 260, 520 and so on up to 16640; the next doubling, 33280, is over the
    // limit and the result is an empty path.
    while (buffer.size() <= 32768) {
        const DWORD length = GetModuleFileNameA(nullptr, buffer.data(), static_cast<DWORD>(buffer.size()));
        if (length == 0)
            return std::string();
        // A path that was cut reports the full buffer size, so only a smaller length proves that
        // all of it fitted.
        if (length < buffer.size())
            return std::string(buffer.data(), length);
        buffer.resize(buffer.size() * 2);
    }
    return std::string();
}

std::string programFolder()
{
    return folderOfPath(runningExecutablePath());
}

intptr_t openWithShell(const std::string& path)
{
    return reinterpret_cast<intptr_t>(ShellExecuteA(nullptr, "open", path.c_str(), nullptr, nullptr, SW_SHOW));
}

LONG registerScreenSaverFor(const std::string& executablePath, bool enable)
{
    HKEY key = nullptr;
    const LONG opened = openDesktopKey(key);
    if (opened != ERROR_SUCCESS)
        return opened;
    if (enable && executablePath.empty()) {
        // No path to name: write nothing rather than a bare ".scr".
        RegCloseKey(key);
        return ERROR_INVALID_NAME;
    }
    if (enable) {
        const std::string saverPath = screenSaverFileFor(executablePath);
        const std::string shortPath = shortPathOf(saverPath);
        // Without a short form the long path still names the file.
        writeText(key, "SCRNSAVE.EXE", shortPath.empty() ? saverPath : shortPath);
        writeText(key, "ScreenSaveActive", "1");
    } else {
        // The result of the delete is ignored, so switching off a screen saver that is not
        // registered still succeeds.
        RegDeleteValueA(key, "SCRNSAVE.EXE");
    }
    return RegCloseKey(key);
}

void setWallpaperBeside(const std::string& programFolderPath, const std::string& path)
{
    HKEY key = nullptr;
    if (openDesktopKey(key) == ERROR_SUCCESS) {
        // The style values are written before the wallpaper is set, so that they are in place when
        // Windows applies the picture.
        writeText(key, "WallpaperStyle", "2");
        writeText(key, "TileWallpaper", "0");
        RegCloseKey(key);
    }
    // The call below takes a non-const pointer, hence a local string that can be modified.
    std::string fullPath = withBackslashes(programFolderPath + "\\" + path);
    SystemParametersInfoA(SPI_SETDESKWALLPAPER, 0, &fullPath[0], SPIF_UPDATEINIFILE);
}

void runProgramBesideAndWait(const std::string& programFolderPath, const std::string& program,
                             const std::string& commandLine)
{
    QTM* engine = QTM::create();
    const HWND window = engine->System_GetHwnd(qtm_state::EngineWindow);
    // The mode is remembered so that only an engine found in full screen is put back there at the
    // end.
    const bool wasFullScreen = !engine->System_GetBool(qtm_state::Windowed);
    if (wasFullScreen)
        engine->System_SetBool(qtm_state::Windowed, true);
    ShowWindow(window, SW_SHOWMINNOACTIVE);

    const std::string programPath = programFolderPath + "\\" + program;
    // CreateProcessA takes a non-const command line, so the text is copied into a writable buffer
    // with its own terminating zero. The program's path is passed separately and is not added to
    // this text.
    std::vector<char> writableCommandLine(commandLine.begin(), commandLine.end());
    writableCommandLine.push_back('\0');
    STARTUPINFOA startup = {};
    startup.cb = sizeof startup;
    PROCESS_INFORMATION process = {};
    if (CreateProcessA(programPath.c_str(), writableCommandLine.data(), nullptr, nullptr, FALSE,
                       NORMAL_PRIORITY_CLASS, nullptr, nullptr, &startup, &process)) {
        WaitForSingleObject(process.hProcess, INFINITE);
        // Nothing uses the handles after the wait.
        CloseHandle(process.hThread);
        CloseHandle(process.hProcess);
    }

    // This also runs when the program could not be started, so the window comes back either way.
    ShowWindow(window, SW_RESTORE);
    if (wasFullScreen)
        engine->System_SetBool(qtm_state::Windowed, false);
    engine->Release();
}

bool copyIntoShellFolder(int csidl, const std::string& programFolderPath, const std::string& path,
                         bool failIfExists)
{
    std::string folder;
    if (!shellFolder(csidl, folder))
        return false;
    // "pics/a.jpg" is read from pics\a.jpg in the program folder and lands as a.jpg directly in
    // the shell folder.
    const std::string sourcePath = withBackslashes(path);
    const std::string fileName = fileNamePart(sourcePath);
    if (fileName.empty())
        return false;
    const std::string source = programFolderPath + "\\" + sourcePath;
    const std::string target = folder + "\\" + fileName;
    // With failIfExists an existing target makes the copy fail; without it the target is
    // overwritten.
    return CopyFileA(source.c_str(), target.c_str(), failIfExists) != FALSE;
}

std::string pathInShellFolder(int csidl, const std::string& path)
{
    std::string folder;
    const std::string fileName = fileNamePart(withBackslashes(path));
    if (fileName.empty() || !shellFolder(csidl, folder))
        return std::string();
    return folder + "\\" + fileName;
}

} // namespace wf
