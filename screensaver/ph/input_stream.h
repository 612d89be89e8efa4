#pragma once

#include "screensaver/ph/ref_counter.h"

#include <cstdint>

namespace ph {

// Counted readable byte source. Slot order is relied on by callers.
class IInputStream : public RefCounter {
public:
    // Number of bytes delivered.
    virtual uint32_t read(void* buffer, uint32_t count) = 0;
    virtual uint32_t size() = 0;
    // Absolute position from the start.
    virtual bool seek(uint32_t position) = 0;
    // Whole contents in memory, or null.
    virtual const char* data() = 0;
    virtual uint32_t tell() = 0;
    virtual bool eof() = 0;
};

} // namespace ph
