#pragma once

#include <cstdint>
#include <cstdlib>

// Resource buffers come from the C runtime heap and are freed with
// Resource_Release. Larger resources are refused outright: no caller needs
// them. A pack entry's buffer grows as its bytes come out (see
// ph::readZipEntry), so what a damaged pack claims is no allocation.
constexpr uint64_t kMaxResourceSize = 1u << 30;

// Null when the size is over the limit or the heap has no room; a resource
// of 0 bytes still gets a valid buffer.
inline void* allocateResourceBuffer(uint64_t size)
{
    if (size > kMaxResourceSize)
        return nullptr;
    return std::malloc(size != 0 ? static_cast<size_t>(size) : 1u);
}

inline void freeResourceBuffer(void* buffer) { std::free(buffer); }
