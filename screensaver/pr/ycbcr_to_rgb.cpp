/*
 * Converts packed Y/Cb/Cr words to texels with the fastest row routine that both the build and the
 * CPU allow. The lookup functions give null for a form that cannot run, and fastestRow() tries
 * them from AVX2 down to SSE2 before settling on the scalar form. The frame conversion calls the
 * chosen routine once per row.
 */
#include "screensaver/pr/ycbcr_to_rgb.h"
#include "screensaver/pr/ycbcr_to_rgb_rows.h"

#include <cstddef>

namespace pr {
namespace {

inline uint8_t clampToByte(int32_t value)
{
    return static_cast<uint8_t>(value < 0 ? 0 : value > 255 ? 255 : value);
}

YCbCrRow fastestRow()
{
    // A function-local static is set on the first call and then kept, so the CPU is not queried
    // again for each row.
    static const YCbCrRow fastest = [] {
        if (const YCbCrRow avx2 = avx2YCbCrRow())
            return avx2;
        if (const YCbCrRow ssse3 = ssse3YCbCrRow())
            return ssse3;
        if (const YCbCrRow sse2 = sse2YCbCrRow())
            return sse2;
        return YCbCrRow(convertYCbCrRowScalar);
    }();
    return fastest;
}

} // namespace

YCbCrRow ssse3YCbCrRow()
{
#if defined(__i386__) || defined(__x86_64__)
    const YCbCrRow row = ssse3YCbCrRowIfBuilt();
    __builtin_cpu_init();
    return row && __builtin_cpu_supports("ssse3") ? row : nullptr;
#else
    return nullptr;
#endif
}

YCbCrRow avx2YCbCrRow()
{
#if defined(__i386__) || defined(__x86_64__)
    const YCbCrRow row = avx2YCbCrRowIfBuilt();
    __builtin_cpu_init();
    return row && __builtin_cpu_supports("avx2") ? row : nullptr;
#else
    return nullptr;
#endif
}

void convertYCbCrRowScalar(const uint32_t* words, uint32_t count, uint8_t* texels)
{
    for (uint32_t i = 0; i < count; ++i, texels += 4) {
        const uint32_t word = words[i];
        // For white (235, 128, 128), c is 219 and d and e are 0, so each channel is (298 * 219 +
        // 128) >> 8 = 255.
        const int32_t c = static_cast<int32_t>((word >> 16) & 0xFF) - 16;
        const int32_t d = static_cast<int32_t>((word >> 8) & 0xFF) - 128;
        const int32_t e = static_cast<int32_t>(word & 0xFF) - 128;
        // >> of a negative value rounds toward minus infinity (arithmetic
        // shift) with every compiler we build with.
        texels[0] = clampToByte((298 * c + 516 * d + 128) >> 8);
        texels[1] = clampToByte((298 * c - 100 * d - 208 * e + 128) >> 8);
        texels[2] = clampToByte((298 * c + 409 * e + 128) >> 8);
    }
}

void convertYCbCrRowFast(const uint32_t* words, uint32_t count, uint8_t* texels)
{
    fastestRow()(words, count, texels);
}

void convertYCbCrFrame(const uint32_t* words, uint32_t width, uint32_t height, uint8_t* surface, int32_t pitch)
{
    if (!words || !surface)
        return;
    const YCbCrRow convertRow = fastestRow();
    for (uint32_t row = 0; row < height; ++row) {
        // Picture rows follow each other without a gap, while surface rows are `pitch` bytes
        // apart; the signed offset also works for a negative pitch.
        convertRow(words + static_cast<size_t>(row) * width, width, surface + static_cast<ptrdiff_t>(row) * pitch);
    }
}

} // namespace pr
