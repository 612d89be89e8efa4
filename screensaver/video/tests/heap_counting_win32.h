#pragma once

#include <cstdint>

// Bytes live through malloc, calloc and realloc less free since the program
// started (the test program is linked with --wrap for each of them).
int64_t countedHeapBytes();
