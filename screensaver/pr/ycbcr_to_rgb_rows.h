#pragma once

#include <cstdint>

namespace pr {

// The vector forms of the row conversion behind convertYCbCrRowFast. Each
// equals convertYCbCrRowScalar bit for bit; the tests compare every form
// this build and CPU can run.
using YCbCrRow = void (*)(const uint32_t* words, uint32_t count, uint8_t* texels);

// Null when the build has no such form. The AVX2 form may be built for a
// CPU that lacks AVX2: avx2YCbCrRow() also asks the CPU.
YCbCrRow sse2YCbCrRow();
YCbCrRow avx2YCbCrRowIfBuilt();
YCbCrRow avx2YCbCrRow();

} // namespace pr
