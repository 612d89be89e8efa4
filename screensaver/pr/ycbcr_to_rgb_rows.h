#pragma once

#include <cstdint>

namespace pr {

// The vector forms of the row conversion behind convertYCbCrRowFast. Each
// equals convertYCbCrRowScalar bit for bit; the tests compare every form
// this build and CPU can run.
using YCbCrRow = void (*)(const uint32_t* words, uint32_t count, uint8_t* texels);

// Null when the build has no such form. The SSSE3 and AVX2 forms may be
// built for a CPU that lacks those instructions: ssse3YCbCrRow() and
// avx2YCbCrRow() also ask the CPU.
YCbCrRow sse2YCbCrRow();
YCbCrRow ssse3YCbCrRowIfBuilt();
YCbCrRow ssse3YCbCrRow();
YCbCrRow avx2YCbCrRowIfBuilt();
YCbCrRow avx2YCbCrRow();

} // namespace pr
