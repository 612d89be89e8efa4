/*
 * Rewrites and cuts path strings by looking for the last separator or dot, without touching the
 * disk. The functions do not depend on each other and return new strings, so a caller can chain
 * them.
 */
#include "screensaver/wf/desktop/desktop_paths.h"

namespace wf {

std::string withBackslashes(std::string path)
{
    for (char& c : path)
        if (c == '/')
            c = '\\';
    return path;
}

std::string fileNamePart(const std::string& path)
{
    const std::string::size_type separator = path.find_last_of("\\/");
    return separator == std::string::npos ? path : path.substr(separator + 1);
}

std::string folderOfPath(const std::string& path)
{
    const std::string::size_type separator = path.find_last_of('\\');
    return separator == std::string::npos ? std::string() : path.substr(0, separator);
}

std::string screenSaverFileFor(const std::string& executablePath)
{
    const std::string::size_type separator = executablePath.find_last_of("\\/");
    const std::string::size_type nameStart = separator == std::string::npos ? 0 : separator + 1;
    const std::string::size_type dot = executablePath.find_last_of('.');
    // In "C:\my.dir\saver" the last dot is at 5 and the name starts at 10, so the dot belongs to
    // the folder and the result is "C:\my.dir\saver.scr".
    const bool nameHasDot = dot != std::string::npos && dot >= nameStart;
    return (nameHasDot ? executablePath.substr(0, dot) : executablePath) + ".scr";
}

} // namespace wf
