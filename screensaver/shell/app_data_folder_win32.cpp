/*
 * Asks the Windows shell for the current user's roaming folder; folder is written only on S_OK.
 */
#include "screensaver/shell/app_data_folder.h"

#include <windows.h>
#include <shlobj.h>

bool roamingAppDataFolder(std::string& folder)
{
    char path[MAX_PATH] = {};
    if (SHGetFolderPathA(nullptr, CSIDL_APPDATA | CSIDL_FLAG_CREATE, nullptr, SHGFP_TYPE_CURRENT, path) != S_OK)
        return false;
    path[MAX_PATH - 1] = '\0';
    folder = path;
    return true;
}
