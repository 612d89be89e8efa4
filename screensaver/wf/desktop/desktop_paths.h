#pragma once

#include <string>

namespace wf {

// Path rules of the desktop services; no Windows calls, so they build and
// are tested everywhere.

// The path with every '/' turned into '\\'.
std::string withBackslashes(std::string path);

// The part after the last backslash or slash (the whole path when it has
// none); empty when the path ends in a separator.
std::string fileNamePart(const std::string& path);

// The executable's path up to, not including, its last backslash; empty
// when it has none.
std::string folderOfPath(const std::string& path);

// The screen saver file beside an executable: its extension replaced by
// ".scr", or ".scr" appended when its file name has no dot. A dot in a
// folder name is not an extension.
std::string screenSaverFileFor(const std::string& executablePath);

} // namespace wf
