#pragma once

#include <cstdint>

namespace wf {

// The vector forms of packing a row with half-width chroma, from an even
// column on: each packs whole runs of its own length (16 pixels for SSE2, 32
// for AVX2) and returns how many pixels it packed, leaving the rest of the
// row to the caller. Each equals the plain loop bit for bit; the tests compare
// every form this build and CPU can run.
using HalfChromaRuns = uint32_t (*)(const unsigned char* y, const unsigned char* cb, const unsigned char* cr,
                                    uint32_t width, uint32_t* out);

// Null when the build has no such form; the AVX2 one is also null on a CPU
// without AVX2.
HalfChromaRuns sse2HalfChromaRuns();
HalfChromaRuns avx2HalfChromaRuns();

} // namespace wf
