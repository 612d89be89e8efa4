/*
 * Wrappers note each request's size in two process-wide atomics before forwarding to the real
 * allocator; a watch zeroes and reads them.
 */
#include "screensaver/ph/tests/heap_requests.h"

#include <atomic>

namespace {

std::atomic<size_t> largestRequest{0};
std::atomic<uint64_t> totalRequested{0};

void note(size_t size)
{
    totalRequested += size;
    size_t seen = largestRequest.load();
    // A failed exchange reloads seen, so the loop ends once the maximum is at least size.
    while (size > seen && !largestRequest.compare_exchange_weak(seen, size)) {
    }
}

} // namespace

// The linker's --wrap names: calls to malloc arrive at __wrap_malloc, and
// __real_malloc is the C runtime's own.
extern "C" {
void* __real_malloc(size_t size);
void* __real_calloc(size_t count, size_t size);
void* __real_realloc(void* block, size_t size);

void* __wrap_malloc(size_t size)
{
    note(size);
    return __real_malloc(size);
}

void* __wrap_calloc(size_t count, size_t size)
{
    note(count * size);
    return __real_calloc(count, size);
}

void* __wrap_realloc(void* block, size_t size)
{
    // Counts the whole new size, not the growth: 64 to 128 KiB adds 128 KiB.
    note(size);
    return __real_realloc(block, size);
}
}

HeapRequestWatch::HeapRequestWatch()
{
    // The counters are shared, so a second watch also resets an earlier one.
    largestRequest = 0;
    totalRequested = 0;
}

size_t HeapRequestWatch::largest() const
{
    return largestRequest.load();
}

uint64_t HeapRequestWatch::total() const
{
    return totalRequested.load();
}
