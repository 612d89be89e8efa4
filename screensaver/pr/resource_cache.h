#pragma once

#include "screensaver/ph/pointer.h"
#include "screensaver/pr/font.h"

#include <map>
#include <string>

// The program's fonts by name, starting with the built-in "SystemFont".
// Made once the renderer exists (the built-in font needs its texture factory).
class ResourceCache {
public:
    ResourceCache();
    virtual ~ResourceCache() = default;
    ResourceCache(const ResourceCache&) = delete;
    ResourceCache& operator=(const ResourceCache&) = delete;

    // The font of that name, read on first use (and kept even when empty);
    // owned by the cache.
    pr::Font* fontNamed(const std::string& name);

private:
    std::map<std::string, ph::Pointer<pr::Font>> fonts_;
};
