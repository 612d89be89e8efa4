/*
 * Joins, normalises and cuts resource paths purely as text, without asking the file system.
 */
#include "screensaver/engine/resources/path.h"

#include <cstring>

bool isAbsoluteResourceName(const char* name)
{
    if (name[0] == '\\' || name[0] == '/')
        return true;
    return name[0] != '\0' && name[1] == ':';
}

bool composeFullPath(const char* applicationFolder, const char* name, std::string& out)
{
    std::string path;
    if (name == nullptr)
        path = applicationFolder;
    else if (isAbsoluteResourceName(name))
        path = name;
    else
        path = std::string(applicationFolder) + name;
    // The terminator needs a place too: 259 characters fit, 260 do not.
    if (path.size() >= kMaxResourcePath)
        return false;
    for (char& c : path)
        if (c == '/')
            c = '\\';
    out = path;
    return true;
}

void toUpperAscii(std::string& text)
{
    for (char& c : text)
        if (c >= 'a' && c <= 'z')
            c = static_cast<char>(c - 'a' + 'A');
}

std::string packEntryKey(const char* name)
{
    std::string key = name;
    toUpperAscii(key);
    for (char& c : key)
        if (c == '/')
            c = '\\';
    return key;
}

std::string folderOfModulePath(const char* modulePath)
{
    const char* lastBackslash = std::strrchr(modulePath, '\\');
    // "C:\Saver\a.scr" is cut to "C:\Saver\", while "a.scr" has no backslash and gives "a". An
    // empty path stays empty.
    if (lastBackslash == nullptr)
        return std::string(modulePath, modulePath[0] != '\0' ? 1 : 0);
    return std::string(modulePath, static_cast<size_t>(lastBackslash - modulePath) + 1);
}
