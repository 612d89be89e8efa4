// Compiled with SSSE3 enabled; only reached through ssse3YCbCrRow(), which
// checks the CPU first. The same exact 16-bit form as the AVX2 row (see the
// derivation there), eight pixels at a time, for CPUs without AVX2.
#include "screensaver/pr/ycbcr_to_rgb.h"
#include "screensaver/pr/ycbcr_to_rgb_rows.h"

#if defined(__SSSE3__)
#include <tmmintrin.h>

namespace pr {
namespace {

// A pmaddubsw factor pair: the low byte of each 16-bit lane times `low`, the
// high byte times `high`.
inline __m128i factors(int low, int high)
{
    return _mm_set1_epi16(static_cast<short>((low & 0xFF) | (high & 0xFF) << 8));
}

void convertYCbCrRowSsse3(const uint32_t* words, uint32_t count, uint8_t* texels)
{
    // Per four words (bytes Cr, Cb, Y, unused): the 16-bit lanes Y | Cb << 8
    // of the four pixels, then their lanes Cr | Y << 8.
    const __m128i split = _mm_setr_epi8(2, 1, 6, 5, 10, 9, 14, 13, 0, 2, 4, 6, 8, 10, 12, 14);
    const __m128i alphaMask = _mm_set1_epi32(static_cast<int>(0xFF000000u));
    uint32_t i = 0;
    for (; i + 8 <= count; i += 8, texels += 32) {
        const __m128i w0 = _mm_shuffle_epi8(_mm_loadu_si128(reinterpret_cast<const __m128i*>(words + i)), split);
        const __m128i w1 = _mm_shuffle_epi8(_mm_loadu_si128(reinterpret_cast<const __m128i*>(words + i + 4)), split);
        const __m128i yCb = _mm_unpacklo_epi64(w0, w1);
        const __m128i crY = _mm_unpackhi_epi64(w0, w1);

        const __m128i sumB = _mm_add_epi16(_mm_maddubs_epi16(yCb, factors(42, 4)), _mm_set1_epi16(-1056));
        const __m128i wholeB = _mm_add_epi16(_mm_maddubs_epi16(yCb, factors(1, 2)), _mm_set1_epi16(-272));
        const __m128i b = _mm_add_epi16(wholeB, _mm_srai_epi16(sumB, 8));

        const __m128i sumG = _mm_add_epi16(_mm_add_epi16(_mm_maddubs_epi16(yCb, factors(42, -100)),
                                                         _mm_maddubs_epi16(crY, factors(48, 0))),
                                           _mm_set1_epi16(6112));
        const __m128i wholeG = _mm_add_epi16(_mm_maddubs_epi16(crY, factors(-1, 1)), _mm_set1_epi16(112));
        const __m128i g = _mm_add_epi16(wholeG, _mm_srai_epi16(sumG, 8));

        const __m128i sumR = _mm_add_epi16(_mm_maddubs_epi16(crY, factors(-103, 42)), _mm_set1_epi16(12640));
        const __m128i wholeR = _mm_add_epi16(_mm_maddubs_epi16(crY, factors(2, 1)), _mm_set1_epi16(-272));
        const __m128i r = _mm_add_epi16(wholeR, _mm_srai_epi16(sumR, 8));

        // Unsigned saturation clamps to 0..255; then B G R 0 bytes per pixel.
        const __m128i bg = _mm_packus_epi16(b, g);
        const __m128i r0 = _mm_packus_epi16(r, _mm_setzero_si128());
        const __m128i br = _mm_unpacklo_epi8(bg, r0);
        const __m128i g0 = _mm_unpackhi_epi8(bg, r0);
        __m128i* out = reinterpret_cast<__m128i*>(texels);
        const __m128i alpha0 = _mm_and_si128(_mm_loadu_si128(out), alphaMask);
        const __m128i alpha1 = _mm_and_si128(_mm_loadu_si128(out + 1), alphaMask);
        _mm_storeu_si128(out, _mm_or_si128(_mm_unpacklo_epi8(br, g0), alpha0));
        _mm_storeu_si128(out + 1, _mm_or_si128(_mm_unpackhi_epi8(br, g0), alpha1));
    }
    convertYCbCrRowScalar(words + i, count - i, texels);
}

} // namespace

YCbCrRow ssse3YCbCrRowIfBuilt()
{
    return convertYCbCrRowSsse3;
}

} // namespace pr

#else

namespace pr {

YCbCrRow ssse3YCbCrRowIfBuilt()
{
    return nullptr;
}

} // namespace pr

#endif
