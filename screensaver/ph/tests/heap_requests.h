#pragma once

#include <cstddef>
#include <cstdint>

// What the test program asked of the C heap (malloc, calloc and realloc,
// from every part linked into it statically) since the watch began: the
// linker sends those calls through heap_requests.cpp (see the target of the
// same name). Request sizes, not what stayed in use.
class HeapRequestWatch {
public:
    HeapRequestWatch();  // starts counting anew
    size_t largest() const;
    uint64_t total() const;
};
