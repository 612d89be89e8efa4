#include "screensaver/video/tests/heap_counting_win32.h"

#include <malloc.h>

#include <atomic>
#include <cstddef>

// Every reference to these functions in the program's objects and static
// libraries lands here (-Wl,--wrap=...). Walking the C runtime's heap would
// not do: under Wine the walk leaves out the large blocks, which are the ones
// that matter here. Each block's own size can still be asked for.
namespace {
std::atomic<int64_t> liveBytes{0};
}

extern "C" {
void* __real_malloc(size_t size);
void* __real_calloc(size_t count, size_t size);
void* __real_realloc(void* block, size_t size);
void __real_free(void* block);

void* __wrap_malloc(size_t size)
{
    void* block = __real_malloc(size);
    if (block)
        liveBytes += static_cast<int64_t>(_msize(block));
    return block;
}

void* __wrap_calloc(size_t count, size_t size)
{
    void* block = __real_calloc(count, size);
    if (block)
        liveBytes += static_cast<int64_t>(_msize(block));
    return block;
}

void* __wrap_realloc(void* block, size_t size)
{
    const int64_t before = block ? static_cast<int64_t>(_msize(block)) : 0;
    void* moved = __real_realloc(block, size);
    if (moved)
        liveBytes += static_cast<int64_t>(_msize(moved)) - before;
    else if (size == 0)
        liveBytes -= before; // realloc to nothing frees the block
    return moved;
}

void __wrap_free(void* block)
{
    if (block)
        liveBytes -= static_cast<int64_t>(_msize(block));
    __real_free(block);
}
}

int64_t countedHeapBytes()
{
    return liveBytes.load();
}
