// Compiled with AVX2 enabled; only reached through avx2YCbCrRow(), which
// checks the CPU first.
//
// The integer formula in 16-bit lanes, exactly. With c = Y - 16,
// d = Cb - 128, e = Cr - 128, split 298 = 256 + 42, 516 = 512 + 4,
// -208 = -256 + 48 and 409 = 512 - 103; since (256k + x) >> 8 = k + (x >> 8)
// for any integer k:
//   B = c + 2d + ((42c + 4d + 128) >> 8)
//   G = c - e + ((42c - 100d + 48e + 128) >> 8)
//   R = c + 2e + ((42c - 103e + 128) >> 8)
// Over all inputs the shifted sums lie within -19388..29062 and the results
// within -300..500, so 16-bit lanes hold every value (sums may wrap on the
// way; the final value fits, so it is exact), and the arithmetic shift of a
// 16-bit lane is the same floor as the scalar one. Written with the raw
// bytes, the offsets fold into one constant per sum and per whole part, and
// each sum or whole part is one pmaddubsw of byte pairs (Y, Cb) or (Cr, Y).
//
// Windows does not keep the stack 32-byte aligned, and GCC does not realign
// it there for 256-bit spills (it cannot on x64): the Windows builds assemble
// this file with every aligned vector move made unaligned (see
// CMakeLists.txt), so whatever the compiler spills cannot fault. The tests call each row from two
// stack positions 16 bytes apart, which would catch a spill that can.
#include "screensaver/pr/ycbcr_to_rgb.h"
#include "screensaver/pr/ycbcr_to_rgb_rows.h"

#if defined(__AVX2__)
#include <immintrin.h>

namespace pr {
namespace {

constexpr int16_t bytes(int low, int high)
{
    return static_cast<int16_t>((low & 0xFF) | (high & 0xFF) << 8);
}

void convertYCbCrRowAvx2(const uint32_t* words, uint32_t count, uint8_t* texels)
{
    // Per 128-bit half of four words (bytes Cr, Cb, Y, unused): the 16-bit
    // lanes Y | Cb << 8 of the four pixels, then their lanes Cr | Y << 8.
    const __m256i split = _mm256_setr_epi16(
        bytes(2, 1), bytes(6, 5), bytes(10, 9), bytes(14, 13), bytes(0, 2), bytes(4, 6), bytes(8, 10), bytes(12, 14),
        bytes(2, 1), bytes(6, 5), bytes(10, 9), bytes(14, 13), bytes(0, 2), bytes(4, 6), bytes(8, 10), bytes(12, 14));
    // pmaddubsw factor pairs: the low byte of each 16-bit lane times the
    // first, the high byte times the second. Products of one pair stay
    // within -26265..11730: no saturation.
    const __m256i factorsSumB = _mm256_set1_epi16(bytes(42, 4));            // 42Y + 4Cb
    const __m256i factorsWholeB = _mm256_set1_epi16(bytes(1, 2));           // Y + 2Cb
    const __m256i factorsSumGFromYCb = _mm256_set1_epi16(bytes(42, -100));  // 42Y - 100Cb
    const __m256i factorsSumGFromCrY = _mm256_set1_epi16(bytes(48, 0));     // 48Cr
    const __m256i factorsWholeG = _mm256_set1_epi16(bytes(-1, 1));          // Y - Cr
    const __m256i factorsSumR = _mm256_set1_epi16(bytes(-103, 42));         // 42Y - 103Cr
    const __m256i factorsWholeR = _mm256_set1_epi16(bytes(2, 1));           // Y + 2Cr
    const __m256i offsetSumB = _mm256_set1_epi16(-1056);
    const __m256i offsetSumG = _mm256_set1_epi16(6112);
    const __m256i offsetSumR = _mm256_set1_epi16(12640);
    const __m256i offsetWholeBR = _mm256_set1_epi16(-272);
    const __m256i offsetWholeG = _mm256_set1_epi16(112);
    const __m256i alphaBytes = _mm256_set1_epi32(static_cast<int>(0xFF000000u));
    uint32_t i = 0;
    for (; i + 16 <= count; i += 16, texels += 64) {
        const __m256i w0 = _mm256_shuffle_epi8(_mm256_loadu_si256(reinterpret_cast<const __m256i*>(words + i)), split);
        const __m256i w1 = _mm256_shuffle_epi8(_mm256_loadu_si256(reinterpret_cast<const __m256i*>(words + i + 8)), split);
        // Lane order: pixels 0-3 and 8-11 in the low half, 4-7 and 12-15 in
        // the high half; the byte interleaving below undoes it.
        const __m256i yCb = _mm256_unpacklo_epi64(w0, w1);
        const __m256i crY = _mm256_unpackhi_epi64(w0, w1);

        const __m256i sumB = _mm256_add_epi16(_mm256_maddubs_epi16(yCb, factorsSumB), offsetSumB);
        const __m256i wholeB = _mm256_add_epi16(_mm256_maddubs_epi16(yCb, factorsWholeB), offsetWholeBR);
        const __m256i b = _mm256_add_epi16(wholeB, _mm256_srai_epi16(sumB, 8));

        const __m256i sumG = _mm256_add_epi16(_mm256_add_epi16(_mm256_maddubs_epi16(yCb, factorsSumGFromYCb),
                                                               _mm256_maddubs_epi16(crY, factorsSumGFromCrY)),
                                              offsetSumG);
        const __m256i wholeG = _mm256_add_epi16(_mm256_maddubs_epi16(crY, factorsWholeG), offsetWholeG);
        const __m256i g = _mm256_add_epi16(wholeG, _mm256_srai_epi16(sumG, 8));

        const __m256i sumR = _mm256_add_epi16(_mm256_maddubs_epi16(crY, factorsSumR), offsetSumR);
        const __m256i wholeR = _mm256_add_epi16(_mm256_maddubs_epi16(crY, factorsWholeR), offsetWholeBR);
        const __m256i r = _mm256_add_epi16(wholeR, _mm256_srai_epi16(sumR, 8));

        // Unsigned saturation clamps to 0..255. Per half: B G R 0 bytes of
        // eight pixels, interleaved into texels.
        const __m256i bg = _mm256_packus_epi16(b, g);
        const __m256i r0 = _mm256_packus_epi16(r, _mm256_setzero_si256());
        const __m256i br = _mm256_unpacklo_epi8(bg, r0);
        const __m256i g0 = _mm256_unpackhi_epi8(bg, r0);
        __m256i* out = reinterpret_cast<__m256i*>(texels);
        const __m256i texels0 = _mm256_unpacklo_epi8(br, g0);
        const __m256i texels1 = _mm256_unpackhi_epi8(br, g0);
        _mm256_storeu_si256(out, _mm256_blendv_epi8(texels0, _mm256_loadu_si256(out), alphaBytes));
        _mm256_storeu_si256(out + 1, _mm256_blendv_epi8(texels1, _mm256_loadu_si256(out + 1), alphaBytes));
    }
    // Fewer than sixteen pixels left.
    const YCbCrRow rest = sse2YCbCrRow();
    (rest ? rest : convertYCbCrRowScalar)(words + i, count - i, texels);
}

} // namespace

YCbCrRow avx2YCbCrRowIfBuilt()
{
    return convertYCbCrRowAvx2;
}

} // namespace pr

#else

namespace pr {

YCbCrRow avx2YCbCrRowIfBuilt()
{
    return nullptr;
}

} // namespace pr

#endif
