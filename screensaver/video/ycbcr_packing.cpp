/*
 * Packs a region of a planar YCbCr frame into one 32-bit word per pixel. packYCbCr checks the
 * planes against the region once, then hands each row to packYCbCrRow, which finds the row's
 * samples and picks the half-width or full-width chroma loop. With half-width chroma the vector
 * forms take what whole runs they can, the widest first, and a plain loop finishes the row. The
 * row functions test no bounds, so planesCover has to succeed before them.
 */
#include "screensaver/video/ycbcr_packing.h"
#include "screensaver/video/ycbcr_packing_runs.h"

#include <cstddef>
#include <initializer_list>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace wf {
namespace {

const unsigned char* rowOf(const th_img_plane& plane, uint32_t row)
{
    // The row is made signed before multiplying: as uint32_t it would turn a negative stride into
    // a huge positive offset.
    return plane.data + static_cast<ptrdiff_t>(row) * plane.stride;
}

bool covers(const th_img_plane& plane, uint64_t lastColumn, uint64_t lastRow)
{
    // The signs are tested first, since a negative size cast to uint64_t would pass for a huge
    // plane.
    return plane.data && plane.width > 0 && plane.height > 0
        && lastColumn < static_cast<uint64_t>(plane.width) && lastRow < static_cast<uint64_t>(plane.height);
}

#if defined(__SSE2__)
// Sixteen pixels a step: the interleaved Cr/Cb pairs, each doubled, become
// the low halves of the words and the luma bytes their high halves.
uint32_t packSixteenPixelRuns(const unsigned char* y, const unsigned char* cb, const unsigned char* cr,
                              uint32_t width, uint32_t* out)
{
    const __m128i zero = _mm_setzero_si128();
    // Plain stores: streaming stores that bypass the cache measured slower
    // into a buffer that is read again soon.
    uint32_t col = 0;
    for (; col + 16 <= width; col += 16) {
        const __m128i luma = _mm_loadu_si128(reinterpret_cast<const __m128i*>(y + col));
        // Cr comes first and so lands in the low byte: Cr 0x80 with Cb 0x40 makes the 16-bit pair
        // 0x4080. Under luma 0x10, widened to 0x0010, the finished word is 0x00104080.
        const __m128i crCb = _mm_unpacklo_epi8(_mm_loadl_epi64(reinterpret_cast<const __m128i*>(cr + col / 2)),
                                               _mm_loadl_epi64(reinterpret_cast<const __m128i*>(cb + col / 2)));
        const __m128i chromaLow = _mm_unpacklo_epi16(crCb, crCb);
        const __m128i chromaHigh = _mm_unpackhi_epi16(crCb, crCb);
        const __m128i lumaLow = _mm_unpacklo_epi8(luma, zero);
        const __m128i lumaHigh = _mm_unpackhi_epi8(luma, zero);
        __m128i* words = reinterpret_cast<__m128i*>(out + col);
        _mm_storeu_si128(words, _mm_unpacklo_epi16(chromaLow, lumaLow));
        _mm_storeu_si128(words + 1, _mm_unpackhi_epi16(chromaLow, lumaLow));
        _mm_storeu_si128(words + 2, _mm_unpacklo_epi16(chromaHigh, lumaHigh));
        _mm_storeu_si128(words + 3, _mm_unpackhi_epi16(chromaHigh, lumaHigh));
    }
    return col;
}
#endif

// The vector forms this build and CPU have, widest first.
struct Runs {
    HalfChromaRuns wide = avx2HalfChromaRuns();
    HalfChromaRuns narrow = sse2HalfChromaRuns();
};

const Runs& runs()
{
    // Built on the first call, so the CPU is asked once and not for each row.
    static const Runs chosen;
    return chosen;
}

// Half-width chroma: each pair of pixels shares one Cb/Cr sample.
void packRowHalfChroma(const unsigned char* y, const unsigned char* cb, const unsigned char* cr,
                       uint32_t firstColumn, uint32_t width, uint32_t* out)
{
    uint32_t col = 0;
    // An odd start is the second pixel of its chroma pair, so it is packed alone to leave the rest
    // on an even column. From x = 5 with width 4, column 5 takes chroma sample 2, columns 6 and 7
    // take sample 3 and column 8 takes sample 4.
    if (firstColumn & 1) {
        out[0] = uint32_t(y[0]) << 16 | uint32_t(cb[0]) << 8 | cr[0];
        ++col;
        ++cb;
        ++cr;
    }
    for (HalfChromaRuns form : {runs().wide, runs().narrow}) {
        if (!form)
            continue;
        const uint32_t packed = form(y + col, cb, cr, width - col, out + col);
        // Both forms return a multiple of 16, so halving it is exact. Of 60 pixels, the 32-wide
        // form takes 32, the 16-wide one 16, and the loop below the last 12.
        col += packed;
        cb += packed / 2;
        cr += packed / 2;
    }
    for (; col + 1 < width; col += 2, ++cb, ++cr) {
        const uint32_t chroma = uint32_t(*cb) << 8 | *cr;
        out[col] = uint32_t(y[col]) << 16 | chroma;
        out[col + 1] = uint32_t(y[col + 1]) << 16 | chroma;
    }
    if (col < width)
        out[col] = uint32_t(y[col]) << 16 | uint32_t(*cb) << 8 | *cr;
}

void packRowFullChroma(const unsigned char* y, const unsigned char* cb, const unsigned char* cr,
                       uint32_t width, uint32_t* out)
{
    for (uint32_t col = 0; col < width; ++col)
        out[col] = uint32_t(y[col]) << 16 | uint32_t(cb[col]) << 8 | cr[col];
}

} // namespace

HalfChromaRuns sse2HalfChromaRuns()
{
#if defined(__SSE2__)
    return packSixteenPixelRuns;
#else
    return nullptr;
#endif
}

ChromaShift chromaShiftOf(const th_img_plane planes[3])
{
    // Only Cb is compared with luma; planesCover then holds Cr to the same shift.
    return {planes[1].width < planes[0].width ? 1u : 0u, planes[1].height < planes[0].height ? 1u : 0u};
}

bool planesCover(const th_img_plane planes[3], const PictureRegion& region)
{
    // An empty region has to fail here: x = 5 with width 0 would give 4 as last column, which
    // could pass.
    if (region.width == 0 || region.height == 0)
        return false;
    // Summed in 64 bits, because x = 0xFFFFFFFF with width 2 would wrap to column 0 in 32.
    const uint64_t lastColumn = uint64_t(region.x) + region.width - 1;
    const uint64_t lastRow = uint64_t(region.y) + region.height - 1;
    if (!covers(planes[0], lastColumn, lastRow))
        return false;
    const ChromaShift shift = chromaShiftOf(planes);
    for (int p = 1; p < 3; ++p) {
        if (!covers(planes[p], lastColumn >> shift.x, lastRow >> shift.y))
            return false;
    }
    return true;
}

void packYCbCrRow(const th_img_plane planes[3], const PictureRegion& region, uint32_t row, uint32_t* words)
{
    const ChromaShift shift = chromaShiftOf(planes);
    const uint32_t lumaRow = region.y + row;
    const unsigned char* y = rowOf(planes[0], lumaRow) + region.x;
    const unsigned char* cb = rowOf(planes[1], lumaRow >> shift.y) + (region.x >> shift.x);
    const unsigned char* cr = rowOf(planes[2], lumaRow >> shift.y) + (region.x >> shift.x);
    if (shift.x)
        packRowHalfChroma(y, cb, cr, region.x, region.width, words);
    else
        packRowFullChroma(y, cb, cr, region.width, words);
}

bool packYCbCr(const th_img_plane planes[3], const PictureRegion& region, uint32_t* words)
{
    if (!planesCover(planes, region))
        return false;
    for (uint32_t row = 0; row < region.height; ++row)
        packYCbCrRow(planes, region, row, words + static_cast<size_t>(row) * region.width);
    return true;
}

} // namespace wf
