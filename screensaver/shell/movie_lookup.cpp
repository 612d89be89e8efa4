/*
 * Follows two configuration files to a movie path: the first gives a suffix, the callback gives
 * the folder, and the two joined name the file that readCurrentScr searches. A failed step yields
 * an empty string, so the caller cannot tell which one failed.
 */
#include "screensaver/shell/movie_lookup.h"

#include "screensaver/ph/file_system.h"
#include "screensaver/ph/pointer.h"
#include "screensaver/ph/read_line.h"
#include "screensaver/ph/split_string.h"
#include "screensaver/shell/config_map.h"

#if defined(_WIN32)
#include "screensaver/wf/desktop/shell_folder.h"
#endif

std::string readCurrentScr(const std::string& path)
{
    ph::Pointer<ph::IInputStream> stream(ph::FileSystem::instance()->openRead(path, true), ph::adopt);
    if (!stream)
        return std::string();
    // Unlike the game configuration, the first matching line wins and
    // pieces after the second are ignored.
    std::string line;
    while (readLine(*stream, line)) {
        const auto pieces = splitString(line, " = ");
        // A matching line with an empty value also ends the search, even if a later line has one.
        if (pieces.size() >= 2 && pieces[0] == "current_scr")
            return pieces[1];
    }
    return std::string();
}

std::string lookupMovieUsing(AppDataFolderLookup appDataFolder)
{
    const ConfigMap config = readConfigMap("../app.config");
    if (!config.loaded)
        return std::string();
    const std::string extra = config.lookup("extraConfig");
    // An absent key and an empty value look alike here; both stop before the folder is asked for.
    if (extra.empty())
        return std::string();
    std::string folder;
    if (!appDataFolder || !appDataFolder(folder))
        return std::string();
    // The value carries its own leading separator.
    return readCurrentScr(folder + extra);
}

#if defined(_WIN32)
std::string lookupMovie()
{
    return lookupMovieUsing(wf::roamingAppDataFolder);
}
#endif
