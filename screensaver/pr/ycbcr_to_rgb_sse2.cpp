#include "screensaver/pr/ycbcr_to_rgb.h"
#include "screensaver/pr/ycbcr_to_rgb_rows.h"

#if defined(__SSE2__)
#include <emmintrin.h>

namespace pr {
namespace {

// B, G, R of four pixels as 32-bit values, exactly the integer formula
// before clamping. The offsets of Y, Cb and Cr are folded into one constant
// per channel; _mm_madd_epi16 keeps the full 32-bit products. The masked word
// itself pairs Cr (low 16 bits) with Y (high 16 bits).
inline void convertFour(__m128i words, __m128i& b, __m128i& g, __m128i& r)
{
    const __m128i crY = _mm_and_si128(words, _mm_set1_epi32(0x00FF00FF));
    const __m128i cb = _mm_and_si128(_mm_srli_epi32(words, 8), _mm_set1_epi32(0xFF));
    // Constants: 128 - 298 * 16 - 516 * 128, and likewise for G and R.
    b = _mm_srai_epi32(_mm_add_epi32(_mm_add_epi32(_mm_madd_epi16(crY, _mm_set1_epi32(298 << 16)),
                                                   _mm_madd_epi16(cb, _mm_set1_epi32(516))),
                                     _mm_set1_epi32(-70688)), 8);
    g = _mm_srai_epi32(_mm_add_epi32(_mm_add_epi32(_mm_madd_epi16(crY, _mm_set1_epi32(298 << 16 | (-208 & 0xFFFF))),
                                                   _mm_madd_epi16(cb, _mm_set1_epi32(-100 & 0xFFFF))),
                                     _mm_set1_epi32(34784)), 8);
    r = _mm_srai_epi32(_mm_add_epi32(_mm_madd_epi16(crY, _mm_set1_epi32(298 << 16 | 409)), _mm_set1_epi32(-56992)), 8);
}

void convertYCbCrRowSse2(const uint32_t* words, uint32_t count, uint8_t* texels)
{
    const __m128i alphaMask = _mm_set1_epi32(static_cast<int>(0xFF000000u));
    const __m128i zero = _mm_setzero_si128();
    uint32_t i = 0;
    for (; i + 8 <= count; i += 8, texels += 32) {
        __m128i b0, g0, r0, b1, g1, r1;
        convertFour(_mm_loadu_si128(reinterpret_cast<const __m128i*>(words + i)), b0, g0, r0);
        convertFour(_mm_loadu_si128(reinterpret_cast<const __m128i*>(words + i + 4)), b1, g1, r1);
        // Signed saturation to 16 bits keeps every value (they lie within
        // -300..500), then unsigned saturation to bytes clamps to 0..255.
        const __m128i b = _mm_packus_epi16(_mm_packs_epi32(b0, b1), zero);
        const __m128i g = _mm_packus_epi16(_mm_packs_epi32(g0, g1), zero);
        const __m128i r = _mm_packus_epi16(_mm_packs_epi32(r0, r1), zero);
        const __m128i bg = _mm_unpacklo_epi8(b, g);
        const __m128i rz = _mm_unpacklo_epi8(r, zero);
        __m128i* out = reinterpret_cast<__m128i*>(texels);
        const __m128i alpha0 = _mm_and_si128(_mm_loadu_si128(out), alphaMask);
        const __m128i alpha1 = _mm_and_si128(_mm_loadu_si128(out + 1), alphaMask);
        _mm_storeu_si128(out, _mm_or_si128(_mm_unpacklo_epi16(bg, rz), alpha0));
        _mm_storeu_si128(out + 1, _mm_or_si128(_mm_unpackhi_epi16(bg, rz), alpha1));
    }
    convertYCbCrRowScalar(words + i, count - i, texels);
}

} // namespace

YCbCrRow sse2YCbCrRow()
{
    return convertYCbCrRowSse2;
}

} // namespace pr

#else

namespace pr {

YCbCrRow sse2YCbCrRow()
{
    return nullptr;
}

} // namespace pr

#endif
