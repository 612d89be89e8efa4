#pragma once

#include <string>

// A path with forward slashes (as the temporary folders of the tests give
// them) written with backslashes, as the Windows calls under test expect.
inline std::string windowsPath(std::string path)
{
    for (char& c : path)
        if (c == '/')
            c = '\\';
    return path;
}
