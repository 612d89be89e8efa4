#pragma once

#include <string>

// Finds the folder the extra configuration is relative to; false when none.
using AppDataFolderLookup = bool (*)(std::string& folder);

// The configured movie path (relative to the file-system base folder), or
// "" when any step fails: "../app.config" names, by its "extraConfig" key,
// an extra configuration under the application-data folder whose first
// "current_scr" line names the movie.
std::string lookupMovieUsing(AppDataFolderLookup appDataFolder);

// The first "current_scr" value of the file at path (used unchanged), or "".
std::string readCurrentScr(const std::string& path);

#if defined(_WIN32)
// lookupMovieUsing the user's roaming application-data folder.
std::string lookupMovie();
#endif
