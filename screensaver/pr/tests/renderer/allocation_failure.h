#pragma once

// Every allocation through operator new of the test program fails while this
// is set: the paths that run out of memory.
extern bool failAllocations;
