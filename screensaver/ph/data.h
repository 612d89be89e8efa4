#pragma once

#include "screensaver/ph/ref_counter.h"

#include <cstdint>
#include <cstdlib>

namespace ph {

// Counted fixed-size array of T, allocated once at construction.
template <typename T>
class Data : public RefCounter {
public:
    static constexpr uint8_t OwnsBuffer = 0x01;

    // Contents are left uninitialised. When the allocation fails the buffer
    // stays null and count 0, so callers see an empty buffer instead of a
    // count that promises memory which is not there.
    explicit Data(uint32_t elementCount)
    {
        if (elementCount > 0 && elementCount <= SIZE_MAX / sizeof(T)) {
            elements = static_cast<T*>(std::malloc(static_cast<size_t>(elementCount) * sizeof(T)));
            if (elements)
                count = elementCount;
        }
    }

    ~Data() override
    {
        if ((flags & OwnsBuffer) && count != 0) {
            std::free(elements);
            elements = nullptr;
            count = 0;
        }
    }

    uint8_t flags = OwnsBuffer;
    uint32_t count = 0;
    T* elements = nullptr;
};

} // namespace ph
