#pragma once

#include <map>
#include <string>

// Settings of a game configuration file: "key = value" lines.
struct ConfigMap {
    std::map<std::string, std::string> entries;
    // True once a file was read through.
    bool loaded = false;

    // The stored value, or "" when key is absent. Never adds an entry.
    std::string lookup(const std::string& key) const;
};

// Reads name (relative to the file-system base folder). Only lines that
// split at " = " into exactly two pieces count; a later key wins. Nothing is
// trimmed. A missing file leaves the map empty and not loaded.
ConfigMap readConfigMap(const std::string& name);
