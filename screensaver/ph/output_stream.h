#pragma once

#include "screensaver/ph/ref_counter.h"

#include <cstdint>

namespace ph {

// Counted writable byte sink. Slot order is relied on by callers.
class IOutputStream : public RefCounter {
public:
    // count when every byte was written, otherwise 0.
    virtual uint32_t write(const void* buffer, uint32_t count) = 0;
    // Relative to the current position.
    virtual bool seek(int32_t offset) = 0;
};

} // namespace ph
