#pragma once

#include "screensaver/engine/qtm.h"

#include <cstdint>

// What a sound loader hands to the audio library: with size 0 the argument
// names a resource that is read here (and must be released by the loader),
// otherwise it is the caller's own data.
struct SoundSource {
    const void* data = nullptr;
    uint32_t size = 0;
    void* resource = nullptr; // set when read through Resource_Read
};

inline SoundSource readSoundSource(QTM& engine, const void* nameOrData, uint32_t size)
{
    SoundSource source;
    if (size != 0) {
        source.data = nameOrData;
        source.size = size;
        return source;
    }
    source.resource = engine.Resource_Read(static_cast<const char*>(nameOrData), &source.size);
    source.data = source.resource;
    return source;
}
