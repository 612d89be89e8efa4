// The test program's operator new, which fails on request.
#include "screensaver/pr/tests/renderer/allocation_failure.h"

#include <cstdlib>
#include <new>

bool failAllocations = false;

void* operator new(std::size_t size)
{
    // A zero size asks malloc for one byte: malloc(0) may return null, which would count here as
    // running out of memory.
    if (!failAllocations)
        if (void* block = std::malloc(size ? size : 1))
            return block;
    throw std::bad_alloc();
}

void operator delete(void* block) noexcept
{
    std::free(block);
}

void operator delete(void* block, std::size_t) noexcept
{
    std::free(block);
}
