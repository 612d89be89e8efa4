#include "screensaver/pr/ycbcr_to_rgb.h"
#include "screensaver/pr/ycbcr_to_rgb_rows.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <utility>
#include <vector>

namespace {

using pr::YCbCrRow;

// Every vector form this build and CPU can run, and the one chosen for them.
std::vector<std::pair<std::string, YCbCrRow>> fastRows()
{
    std::vector<std::pair<std::string, YCbCrRow>> rows{{"chosen", pr::convertYCbCrRowFast}};
    if (YCbCrRow sse2 = pr::sse2YCbCrRow())
        rows.emplace_back("SSE2", sse2);
    if (YCbCrRow ssse3 = pr::ssse3YCbCrRow())
        rows.emplace_back("SSSE3", ssse3);
    if (YCbCrRow avx2 = pr::avx2YCbCrRow())
        rows.emplace_back("AVX2", avx2);
    return rows;
}

// Runs `convert` with the stack pointer moved down by `shift` bytes. Two
// calls 16 bytes apart put any stack slot on both sides of a 32-byte
// boundary, so a form that spills to a slot it wrongly takes as aligned
// faults on one of them.
__attribute__((noinline)) void convertWithStackShifted(YCbCrRow convert, size_t shift, const uint32_t* words,
                                                       uint32_t count, uint8_t* texels)
{
    volatile char* padding = static_cast<volatile char*>(__builtin_alloca(shift + 1));
    padding[0] = 0;
    convert(words, count, texels);
    padding[0] = 1;
}

uint32_t word(uint32_t y, uint32_t cb, uint32_t cr)
{
    return y << 16 | cb << 8 | cr;
}

struct ColourCase {
    const char* name;
    uint32_t y, cb, cr;
    uint8_t b, g, r;
};

class ColourTest : public testing::TestWithParam<ColourCase> {};

TEST_P(ColourTest, BothFormsGiveTheExpectedBytesAndKeepAlpha)
{
    const ColourCase& c = GetParam();
    auto rows = fastRows();
    rows.emplace_back("scalar", pr::convertYCbCrRowScalar);
    for (const auto& [name, convert] : rows) {
        // Sixteen equal pixels so every vector form takes its vector path.
        std::vector<uint32_t> words(16, word(c.y, c.cb, c.cr));
        std::vector<uint8_t> texels(64, 0x5A);
        convert(words.data(), 16, texels.data());
        for (int i = 0; i < 16; ++i) {
            EXPECT_EQ(texels[4 * i + 0], c.b) << name;
            EXPECT_EQ(texels[4 * i + 1], c.g) << name;
            EXPECT_EQ(texels[4 * i + 2], c.r) << name;
            EXPECT_EQ(texels[4 * i + 3], 0x5A) << name;
        }
    }
}

INSTANTIATE_TEST_SUITE_P(Examples, ColourTest, testing::Values(
    ColourCase{"black", 16, 128, 128, 0, 0, 0},
    ColourCase{"white", 235, 128, 128, 255, 255, 255},
    ColourCase{"redAfterClamping", 81, 90, 240, 0, 0, 255},
    // Y = 0 with Cb = Cr = 0: blue and red clamp at 0, green is
    // (-4768 + 12800 + 26624 + 128) >> 8 = 135.
    ColourCase{"lowestCorner", 0, 0, 0, 0, 135, 0},
    ColourCase{"highestCorner", 255, 255, 255, 255, 125, 255},
    ColourCase{"grey", 126, 128, 128, 128, 128, 128}),
    [](const testing::TestParamInfo<ColourCase>& info) { return std::string(info.param.name); });

// Every (Y, Cb, Cr) through every vector form, one Y at a time (65536
// pixels per row), from two stack alignments. The unused top byte of the
// words is set too: it must be ignored.
TEST(FastConversionTest, EqualsTheScalarFormForAllInputs)
{
    std::vector<uint32_t> words(65536);
    std::vector<uint8_t> expected(words.size() * 4), actual(words.size() * 4);
    for (uint32_t y = 0; y < 256; ++y) {
        for (uint32_t chroma = 0; chroma < 65536; ++chroma)
            words[chroma] = (chroma * 2654435761u) << 24 | y << 16 | chroma;
        for (size_t i = 0; i < expected.size(); ++i)
            expected[i] = static_cast<uint8_t>(i * 37);
        pr::convertYCbCrRowScalar(words.data(), static_cast<uint32_t>(words.size()), expected.data());
        for (const auto& [name, convert] : fastRows()) {
            const size_t shift = (y & 1) * 16;
            for (size_t i = 0; i < actual.size(); ++i)
                actual[i] = static_cast<uint8_t>(i * 37);
            convertWithStackShifted(convert, shift, words.data(), static_cast<uint32_t>(words.size()), actual.data());
            ASSERT_EQ(0, std::memcmp(expected.data(), actual.data(), expected.size()))
                << name << ", Y = " << y << ", stack shifted by " << shift;
        }
    }
}

// Lengths around each vector width (8 and 16 pixels) and misaligned rows.
TEST(FastConversionTest, RowsOfEveryLengthAndAlignmentStopAtTheirEnd)
{
    const uint32_t longest = 40;
    std::vector<uint32_t> words(longest + 3);
    for (size_t i = 0; i < words.size(); ++i)
        words[i] = word(static_cast<uint32_t>(16 + i * 5), static_cast<uint32_t>(40 + i * 3), static_cast<uint32_t>(250 - i * 4));
    for (const auto& [name, convert] : fastRows()) {
        for (uint32_t count = 0; count <= longest; ++count) {
            for (size_t offset : {0, 1, 3}) {
                std::vector<uint8_t> expected(4 * (longest + 4), 0xEE), actual(4 * (longest + 4), 0xEE);
                pr::convertYCbCrRowScalar(words.data() + offset, count, expected.data() + offset);
                convert(words.data() + offset, count, actual.data() + offset);
                ASSERT_EQ(expected, actual) << name << ": count " << count << " offset " << offset;
                ASSERT_EQ(actual[offset + 4 * count], 0xEE) << name << " wrote past the row";
            }
        }
    }
}

TEST(FrameConversionTest, PictureFillsTheTopLeftOfALargerSurface)
{
    const uint32_t width = 320, height = 240, surfaceWidth = 512, surfaceHeight = 256;
    std::vector<uint32_t> words(width * height);
    for (uint32_t y = 0; y < height; ++y) {
        for (uint32_t x = 0; x < width; ++x)
            words[y * width + x] = word(16 + (x + y) % 220, (x * 3) & 0xFF, (y * 5) & 0xFF);
    }
    // All ones: a texel written outside the picture would show as
    // something else.
    std::vector<uint8_t> surface(surfaceWidth * surfaceHeight * 4, 0xFF);
    const int32_t pitch = static_cast<int32_t>(surfaceWidth * 4);
    pr::convertYCbCrFrame(words.data(), width, height, surface.data(), pitch);

    auto texel = [&](uint32_t x, uint32_t y) { return &surface[y * pitch + x * 4]; };
    for (uint32_t y = 0; y < height; y += 17) {
        for (uint32_t x = 0; x < width; x += 13) {
            uint8_t expected[4] = {0, 0, 0, 0xFF};
            pr::convertYCbCrRowScalar(&words[y * width + x], 1, expected);
            ASSERT_EQ(0, std::memcmp(texel(x, y), expected, 4)) << x << "," << y;
        }
    }
    const uint8_t white[4] = {0xFF, 0xFF, 0xFF, 0xFF};
    for (auto [x, y] : {std::pair<uint32_t, uint32_t>{400, 10}, {320, 0}, {0, 240}, {511, 255}, {319, 250}})
        EXPECT_EQ(0, std::memcmp(texel(x, y), white, 4)) << x << "," << y;
}

} // namespace
