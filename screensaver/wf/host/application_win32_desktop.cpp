#include "screensaver/wf/host/application_win32.h"

#include "screensaver/wf/desktop/desktop_services.h"

#include <shlobj.h>

namespace wf {

// The desktop services as operations of the host.

intptr_t ApplicationWin32::openDocument(const std::string& path)
{
    return openWithShell(path);
}

LONG ApplicationWin32::registerScreenSaver(bool enable)
{
    return registerScreenSaverFor(runningExecutablePath(), enable);
}

void ApplicationWin32::setWallpaper(const std::string& path)
{
    setWallpaperBeside(programFolder(), path);
}

void ApplicationWin32::runProgramAndWait(const std::string& program, const std::string& commandLine)
{
    runProgramBesideAndWait(programFolder(), program, commandLine);
}

bool ApplicationWin32::copyToDesktop(const std::string& path, bool failIfExists)
{
    return copyIntoShellFolder(CSIDL_DESKTOPDIRECTORY, programFolder(), path, failIfExists);
}

bool ApplicationWin32::copyToDocuments(const std::string& path, bool failIfExists)
{
    return copyIntoShellFolder(CSIDL_PERSONAL, programFolder(), path, failIfExists);
}

std::string ApplicationWin32::documentsPath(const std::string& path)
{
    return pathInShellFolder(CSIDL_PERSONAL, path);
}

} // namespace wf
