#include "screensaver/video/tests/heap_in_use.h"

#if defined(_WIN32)
#include "screensaver/video/tests/heap_counting_win32.h"
#elif defined(__SANITIZE_ADDRESS__)
#include <cstddef>
// The sanitizer runtime's own interface (GCC installs no header for it).
extern "C" size_t __sanitizer_get_current_allocated_bytes();
#elif defined(__GLIBC__)
#include <malloc.h>
#endif

// Windows: malloc, calloc, realloc and free are wrapped at link time
// (heap_counting_win32.cpp), which also counts what the C++ runtime, libogg
// and libtheora allocate, since they are linked statically. AddressSanitizer
// keeps its own heap, which mallinfo2 does not see, and says what is in use.
std::optional<int64_t> heapBytesInUse()
{
#if defined(_WIN32)
    return countedHeapBytes();
#elif defined(__SANITIZE_ADDRESS__)
    return static_cast<int64_t>(__sanitizer_get_current_allocated_bytes());
#elif defined(__GLIBC__)
    const struct mallinfo2 info = mallinfo2();
    return static_cast<int64_t>(info.uordblks + info.hblkhd);
#else
    return std::nullopt;
#endif
}

const char* heapCounting()
{
#if defined(_WIN32)
    return "the allocation functions, wrapped at link time";
#elif defined(__SANITIZE_ADDRESS__)
    return "AddressSanitizer's allocator";
#elif defined(__GLIBC__)
    return "the C library's mallinfo2";
#else
    return "nothing: this build cannot count its heap";
#endif
}
