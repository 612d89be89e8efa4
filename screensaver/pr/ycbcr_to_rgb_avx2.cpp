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
// Windows does not keep the stack 32-byte aligned and GCC cannot realign it
// for 256-bit spills there: this function must keep every 256-bit value in
// registers (constants are read from memory operands). Check the assembly of
// both Windows builds when changing it: no ymm register may be stored to or
// loaded from the stack (the 64-bit build saves xmm6 and xmm7 there, as its
// calling convention asks; 16-byte stores, unaligned-safe).
#include "screensaver/pr/ycbcr_to_rgb.h"
#include "screensaver/pr/ycbcr_to_rgb_rows.h"

#if defined(__AVX2__)
#include <immintrin.h>

namespace pr {
namespace {

struct alignas(32) Vector {
    uint16_t lanes[16];
};

constexpr Vector repeat(uint16_t value)
{
    return {{value, value, value, value, value, value, value, value, value, value, value, value, value, value, value, value}};
}

// Every constant of the loop as a 256-bit vector in memory. The loop reads
// them through a pointer the compiler cannot see through, so they stay
// memory operands: GCC would otherwise build them from immediates, keep them
// in registers and spill what does not fit.
struct Constants {
    // Per 128-bit half of four words (bytes Cr, Cb, Y, unused): the 16-bit
    // lanes Y | Cb << 8 of the four pixels, then their lanes Cr | Y << 8.
    Vector split;
    // pmaddubsw factor pairs: the low byte of each 16-bit lane times the
    // first, the high byte times the second.
    Vector sumB, wholeB, sumGFromYCb, sumGFromCrY, wholeG, sumR, wholeR;
    Vector offsetSumB, offsetSumG, offsetSumR, offsetWholeBR, offsetWholeG;
};

constexpr uint16_t bytes(int low, int high)
{
    return static_cast<uint16_t>((low & 0xFF) | (high & 0xFF) << 8);
}

const Constants TheConstants = {
    {{bytes(2, 1), bytes(6, 5), bytes(10, 9), bytes(14, 13), bytes(0, 2), bytes(4, 6), bytes(8, 10), bytes(12, 14),
      bytes(2, 1), bytes(6, 5), bytes(10, 9), bytes(14, 13), bytes(0, 2), bytes(4, 6), bytes(8, 10), bytes(12, 14)}},
    // Products of one pair stay within -26265..11730: no saturation.
    repeat(bytes(42, 4)),     // 42Y + 4Cb
    repeat(bytes(1, 2)),      // Y + 2Cb
    repeat(bytes(42, -100)),  // 42Y - 100Cb
    repeat(bytes(48, 0)),     // 48Cr
    repeat(bytes(-1, 1)),     // Y - Cr
    repeat(bytes(-103, 42)),  // 42Y - 103Cr
    repeat(bytes(2, 1)),      // Y + 2Cr
    repeat(uint16_t(-1056)),
    repeat(6112),
    repeat(12640),
    repeat(uint16_t(-272)),
    repeat(112),
};

inline __m256i load(const Vector& constant)
{
    return _mm256_load_si256(reinterpret_cast<const __m256i*>(&constant));
}

void convertYCbCrRowAvx2(const uint32_t* words, uint32_t count, uint8_t* texels)
{
    const Constants* k = &TheConstants;
    asm("" : "+r"(k));
    // The one constant kept in a register: a mask the compiler can see lets
    // it blend without first testing the mask's sign bits.
    const __m256i alphaBytes = _mm256_set1_epi32(static_cast<int>(0xFF000000u));
    uint32_t i = 0;
    for (; i + 16 <= count; i += 16, texels += 64) {
        const __m256i w0 = _mm256_shuffle_epi8(_mm256_loadu_si256(reinterpret_cast<const __m256i*>(words + i)), load(k->split));
        const __m256i w1 = _mm256_shuffle_epi8(_mm256_loadu_si256(reinterpret_cast<const __m256i*>(words + i + 8)), load(k->split));
        // Lane order: pixels 0-3 and 8-11 in the low half, 4-7 and 12-15 in
        // the high half; the byte interleaving below undoes it.
        const __m256i yCb = _mm256_unpacklo_epi64(w0, w1);
        const __m256i crY = _mm256_unpackhi_epi64(w0, w1);

        const __m256i sumB = _mm256_add_epi16(_mm256_maddubs_epi16(yCb, load(k->sumB)), load(k->offsetSumB));
        const __m256i wholeB = _mm256_add_epi16(_mm256_maddubs_epi16(yCb, load(k->wholeB)), load(k->offsetWholeBR));
        const __m256i b = _mm256_add_epi16(wholeB, _mm256_srai_epi16(sumB, 8));

        const __m256i sumG = _mm256_add_epi16(_mm256_add_epi16(_mm256_maddubs_epi16(yCb, load(k->sumGFromYCb)),
                                                               _mm256_maddubs_epi16(crY, load(k->sumGFromCrY))),
                                              load(k->offsetSumG));
        const __m256i wholeG = _mm256_add_epi16(_mm256_maddubs_epi16(crY, load(k->wholeG)), load(k->offsetWholeG));
        const __m256i g = _mm256_add_epi16(wholeG, _mm256_srai_epi16(sumG, 8));

        const __m256i sumR = _mm256_add_epi16(_mm256_maddubs_epi16(crY, load(k->sumR)), load(k->offsetSumR));
        const __m256i wholeR = _mm256_add_epi16(_mm256_maddubs_epi16(crY, load(k->wholeR)), load(k->offsetWholeBR));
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
