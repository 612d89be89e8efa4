#pragma once

#include <cstdint>
#include <optional>

// Bytes the program has allocated and not freed, through the C heap and
// operator new alike (a C library's buffers count as much as ours), or
// nothing where this build cannot tell.
std::optional<int64_t> heapBytesInUse();

// How heapBytesInUse counts in this build, for the test's log.
const char* heapCounting();
