/*
 * Asks Windows for the current path of a shell folder and returns it as a string. The caller's
 * string is left untouched when the call fails.
 */
#include "screensaver/wf/desktop/shell_folder.h"

#include <windows.h>
#include <shlobj.h>

namespace wf {

bool shellFolder(int csidl, std::string& folder, bool create)
{
    char path[MAX_PATH] = {};
    if (SHGetFolderPathA(nullptr, csidl | (create ? CSIDL_FLAG_CREATE : 0), nullptr, SHGFP_TYPE_CURRENT, path) !=
        S_OK)
        return false;
    path[MAX_PATH - 1] = '\0';
    folder = path;
    return true;
}

bool roamingAppDataFolder(std::string& folder)
{
    return shellFolder(CSIDL_APPDATA, folder, true);
}

} // namespace wf
