/*
 * Loads a configuration file line by line into a map and answers lookups from it.
 */
#include "screensaver/shell/config_map.h"

#include "screensaver/ph/file_system.h"
#include "screensaver/ph/pointer.h"
#include "screensaver/ph/read_line.h"
#include "screensaver/ph/split_string.h"

std::string ConfigMap::lookup(const std::string& key) const
{
    // Uses find because operator[] would insert the absent key.
    const auto found = entries.find(key);
    return found == entries.end() ? std::string() : found->second;
}

ConfigMap readConfigMap(const std::string& name)
{
    ConfigMap config;
    ph::Pointer<ph::IInputStream> stream(ph::FileSystem::instance()->openRead(name, false), ph::adopt);
    if (!stream)
        return config;
    std::string line;
    while (readLine(*stream, line)) {
        const auto pieces = splitString(line, " = ");
        if (pieces.size() == 2)
            config.entries[pieces[0]] = pieces[1];
    }
    // Set after the loop, so an empty file counts as loaded and an unopened one does not.
    config.loaded = true;
    return config;
}
