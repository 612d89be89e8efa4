// The AVX2 kernel alone is compiled for AVX2 (its target attribute): the
// rest of the file, the CPU check included, runs on any CPU.
#include "screensaver/video/ycbcr_packing_runs.h"

#if defined(__i386__) || defined(__x86_64__)
#include <immintrin.h>

namespace wf {
namespace {

// Thirty-two pixels a step, as the SSE2 form packs sixteen: the Cr/Cb pairs,
// each doubled, are the low halves of the words and the luma bytes their high
// halves. The unpacks work within each 128-bit half (pixels 0-15 in the low
// one, 16-31 in the high one); the last permutes put the halves in order.
__attribute__((target("avx2")))
uint32_t packThirtyTwoPixelRuns(const unsigned char* y, const unsigned char* cb, const unsigned char* cr,
                                uint32_t width, uint32_t* out)
{
    const __m256i zero = _mm256_setzero_si256();
    uint32_t col = 0;
    for (; col + 32 <= width; col += 32) {
        const __m256i luma = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(y + col));
        const __m128i crRow = _mm_loadu_si128(reinterpret_cast<const __m128i*>(cr + col / 2));
        const __m128i cbRow = _mm_loadu_si128(reinterpret_cast<const __m128i*>(cb + col / 2));
        const __m256i pairs = _mm256_set_m128i(_mm_unpackhi_epi8(crRow, cbRow), _mm_unpacklo_epi8(crRow, cbRow));
        const __m256i chromaLow = _mm256_unpacklo_epi16(pairs, pairs);  // pixels 0-7 and 16-23
        const __m256i chromaHigh = _mm256_unpackhi_epi16(pairs, pairs); // pixels 8-15 and 24-31
        const __m256i lumaLow = _mm256_unpacklo_epi8(luma, zero);
        const __m256i lumaHigh = _mm256_unpackhi_epi8(luma, zero);
        const __m256i words0 = _mm256_unpacklo_epi16(chromaLow, lumaLow);   // 0-3, 16-19
        const __m256i words1 = _mm256_unpackhi_epi16(chromaLow, lumaLow);   // 4-7, 20-23
        const __m256i words2 = _mm256_unpacklo_epi16(chromaHigh, lumaHigh); // 8-11, 24-27
        const __m256i words3 = _mm256_unpackhi_epi16(chromaHigh, lumaHigh); // 12-15, 28-31
        __m256i* words = reinterpret_cast<__m256i*>(out + col);
        _mm256_storeu_si256(words, _mm256_permute2x128_si256(words0, words1, 0x20));
        _mm256_storeu_si256(words + 1, _mm256_permute2x128_si256(words2, words3, 0x20));
        _mm256_storeu_si256(words + 2, _mm256_permute2x128_si256(words0, words1, 0x31));
        _mm256_storeu_si256(words + 3, _mm256_permute2x128_si256(words2, words3, 0x31));
    }
    return col;
}

} // namespace

HalfChromaRuns avx2HalfChromaRuns()
{
    __builtin_cpu_init();
    return __builtin_cpu_supports("avx2") ? packThirtyTwoPixelRuns : nullptr;
}

} // namespace wf

#else

namespace wf {

HalfChromaRuns avx2HalfChromaRuns()
{
    return nullptr;
}

} // namespace wf

#endif
