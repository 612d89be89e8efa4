/*
 * Checks the packing of separate luma and chroma planes into one 32-bit word per pixel, with luma
 * in bits 16 to 23, Cb in bits 8 to 15 and Cr in the low byte. Planes are filled with values
 * computed from their coordinates, so the expected word for a pixel can be worked out again
 * without reading the planes. The packed picture is then the reference for reading the same region
 * row by row. The vector run functions are also called directly on random rows. Guard words of
 * 0xDEADBEEF after the output reveal writes past its end.
 */
#include "screensaver/video/plane_rows.h"
#include "screensaver/video/ycbcr_packing.h"
#include "screensaver/video/ycbcr_packing_runs.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <string>
#include <vector>

namespace {

using wf::PictureRegion;

// Planes laid out in memory; strides may be made negative (bottom-up).
struct Planes {
    // Rows are stored without padding, so each stride starts out equal to its plane's width.
    Planes(int width, int height, int chromaWidth, int chromaHeight)
    {
        const int sizes[3][2] = {{width, height}, {chromaWidth, chromaHeight}, {chromaWidth, chromaHeight}};
        for (int p = 0; p < 3; ++p) {
            bytes[p].assign(static_cast<size_t>(sizes[p][0] * sizes[p][1]), 0);
            planes[p] = {sizes[p][0], sizes[p][1], sizes[p][0], bytes[p].data()};
        }
    }
    // Addresses the bytes in memory order and ignores the stride, so after flip() y still counts
    // from the first row in memory, not from the top of the picture.
    void set(int plane, int x, int y, unsigned char value) { bytes[plane][y * planes[plane].width + x] = value; }
    void flip()
    {
        // Each plane now starts at its last row and steps backwards; no sample moves. For 40x8
        // luma, data advances 7 * 40 = 280 bytes and the stride becomes -40.
        for (auto& plane : planes) {
            plane.data += (plane.height - 1) * plane.stride;
            plane.stride = -plane.stride;
        }
    }
    std::vector<unsigned char> bytes[3];
    // These point into the vectors above. Moving the struct keeps them valid because the vectors
    // hand over their buffers, but a copy would still point at the source's samples.
    th_img_plane planes[3];
};

TEST(PackYCbCrTest, TwoByTwoPictureGivesOneWordPerPixel)
{
    Planes p(2, 2, 1, 1);
    p.set(0, 0, 0, 10);
    p.set(0, 1, 0, 20);
    p.set(0, 0, 1, 30);
    p.set(0, 1, 1, 40);
    p.set(1, 0, 0, 100);
    p.set(2, 0, 0, 200);
    std::vector<uint32_t> words(4);
    ASSERT_TRUE(wf::packYCbCr(p.planes, PictureRegion{0, 0, 2, 2}, words.data()));
    EXPECT_EQ(words, (std::vector<uint32_t>{0x000A64C8, 0x001464C8, 0x001E64C8, 0x002864C8}));
}

// Labels that mix column and row, so a sample taken from the wrong place
// shows.
unsigned char lumaLabel(int x, int y) { return static_cast<unsigned char>(x * 7 + y * 31); }
// The cast keeps the low eight bits: at cx 19, cy 3 the sum is 264 and the label is 8.
unsigned char cbLabel(int cx, int cy) { return static_cast<unsigned char>(cx * 13 + cy * 5 + 2); }
unsigned char crLabel(int cx, int cy) { return static_cast<unsigned char>(cx * 3 + cy * 17 + 1); }

// Both are even, so halving them for subsampled chroma loses nothing: 4:2:0 gives 20x4 chroma
// planes.
const int PlaneWidth = 40, PlaneHeight = 8;

Planes labelledPlanes(int xShift, int yShift)
{
    Planes p(PlaneWidth, PlaneHeight, PlaneWidth >> xShift, PlaneHeight >> yShift);
    for (int y = 0; y < PlaneHeight; ++y) {
        for (int x = 0; x < PlaneWidth; ++x)
            p.set(0, x, y, lumaLabel(x, y));
    }
    for (int y = 0; y < PlaneHeight >> yShift; ++y) {
        for (int x = 0; x < PlaneWidth >> xShift; ++x) {
            p.set(1, x, y, cbLabel(x, y));
            p.set(2, x, y, crLabel(x, y));
        }
    }
    return p;
}

// Coordinates are those of the plane in memory. With both shifts 1, pixel (3, 1) has luma 21 + 31
// = 52 and chroma position (1, 0), giving Cb 15 and Cr 4, so the word is 0x00340F04.
uint32_t expectedWord(int x, int y, int xShift, int yShift)
{
    const int cx = x >> xShift, cy = y >> yShift;
    return uint32_t(lumaLabel(x, y)) << 16 | uint32_t(cbLabel(cx, cy)) << 8 | crLabel(cx, cy);
}

struct RegionCase {
    const char* name;
    int xShift, yShift;
    PictureRegion region;
    bool bottomUp;
};

class PackYCbCrRegionTest : public testing::TestWithParam<RegionCase> {};

TEST_P(PackYCbCrRegionTest, EveryPixelTakesItsOwnLumaAndCoveringChroma)
{
    const RegionCase& c = GetParam();
    Planes p = labelledPlanes(c.xShift, c.yShift);
    if (c.bottomUp)
        p.flip();
    // A guard word after the picture catches writes past its end.
    std::vector<uint32_t> words(c.region.width * c.region.height + 1, 0xDEADBEEF);
    ASSERT_TRUE(wf::packYCbCr(p.planes, c.region, words.data()));
    for (uint32_t row = 0; row < c.region.height; ++row) {
        for (uint32_t col = 0; col < c.region.width; ++col) {
            const int x = static_cast<int>(c.region.x + col), y = static_cast<int>(c.region.y + row);
            // In a flipped picture, row 2 is memory row 5. Its chroma row is 5 >> 1 = 2, which is
            // also where flipped chroma row 1 lies; the two agree because the plane height is
            // even.
            const int planeY = c.bottomUp ? PlaneHeight - 1 - y : y;
            // Flipping reverses the rows: recompute what that row holds.
            uint32_t expected = expectedWord(x, planeY, c.xShift, c.yShift);
            ASSERT_EQ(words[row * c.region.width + col], expected) << "pixel " << col << "," << row;
        }
    }
    EXPECT_EQ(words.back(), 0xDEADBEEFu);

    // Row by row from the planes, each packed into a row buffer, and from
    // the packed words: the same rows.
    words.pop_back();
    const wf::PlaneRows fromPlanes(p.planes, c.region);
    const ph::YCbCrRows fromWords(words.data(), c.region.width, c.region.height);
    // The cast gives both list entries the same pointer type, without which the braced list could
    // not be deduced.
    for (const ph::YCbCrRows* rows : {static_cast<const ph::YCbCrRows*>(&fromPlanes), &fromWords}) {
        ASSERT_TRUE(*rows);
        EXPECT_EQ(rows->width(), c.region.width);
        EXPECT_EQ(rows->height(), c.region.height);
        std::vector<uint32_t> scratch(c.region.width + 1, 0xDEADBEEF);
        for (uint32_t row = 0; row < c.region.height; ++row) {
            // Contents are compared through the returned pointer, not through scratch, so the test
            // does not require the row to have been placed in the buffer.
            const uint32_t* got = rows->row(row, scratch.data());
            ASSERT_NE(got, nullptr);
            const std::vector<uint32_t> expected(words.begin() + row * c.region.width,
                                                 words.begin() + (row + 1) * c.region.width);
            EXPECT_EQ(std::vector<uint32_t>(got, got + c.region.width), expected) << "row " << row;
        }
        // Row numbers end at height - 1, so asking for row height must give null.
        EXPECT_EQ(rows->row(c.region.height, scratch.data()), nullptr);
        EXPECT_EQ(scratch.back(), 0xDEADBEEFu);
    }
}

// Regions read x, y, width, height. An odd x starts on the second pixel of a chroma pair: from
// column 3, the first word uses chroma column 1 and the next two share column 2. The 37-wide case
// also leaves room for a 32-pixel run after its first lone pixel. The name becomes part of the
// test's name, so it must be unique and alphanumeric.
INSTANTIATE_TEST_SUITE_P(Layouts, PackYCbCrRegionTest, testing::Values(
    RegionCase{"whole420", 1, 1, {0, 0, 40, 8}, false},
    RegionCase{"oddSizeWritesLastColumnAndRow", 1, 1, {0, 0, 39, 7}, false},
    RegionCase{"oddOffset", 1, 1, {3, 1, 9, 5}, false},
    RegionCase{"oddOffsetWide", 1, 1, {1, 1, 37, 6}, false},
    RegionCase{"oneColumnAtOddOffset", 1, 1, {5, 3, 1, 4}, false},
    RegionCase{"onePixel", 1, 1, {6, 2, 1, 1}, false},
    RegionCase{"bottomUpPlanes", 1, 1, {2, 2, 34, 5}, true},
    RegionCase{"chroma422", 1, 0, {1, 0, 38, 8}, false},
    RegionCase{"chroma444", 0, 0, {0, 3, 40, 5}, false}),
    [](const testing::TestParamInfo<RegionCase>& info) { return std::string(info.param.name); });

TEST(PackYCbCrTest, RefusesRegionsThePlanesDoNotCover)
{
    Planes p = labelledPlanes(1, 1);
    // The 64 spare words keep a wrongly accepted region inside the buffer: 41x8 needs 328 words
    // and 40x9 needs 360, out of 384.
    std::vector<uint32_t> words(PlaneWidth * PlaneHeight + 64, 0xDEADBEEF);
    // The regions are one column too wide, one row too tall, shifted past the right edge, and
    // empty. In the last, x + width wraps to 1 in 32-bit arithmetic, so a plain comparison of that
    // sum with the plane width would let it through.
    const PictureRegion outside[] = {
        {0, 0, 41, 8}, {0, 0, 40, 9}, {1, 0, 40, 8}, {0, 0, 0, 8}, {0xFFFFFFFF, 0, 2, 2}};
    for (const PictureRegion& region : outside)
        EXPECT_FALSE(wf::packYCbCr(p.planes, region, words.data())) << region.x << "," << region.width;
    Planes small = labelledPlanes(1, 1);
    // Only the stated height changes, not the buffer. Eight luma rows at half vertical resolution
    // need four chroma rows.
    small.planes[2].height = 3; // a chroma plane too short for the picture
    EXPECT_FALSE(wf::packYCbCr(small.planes, PictureRegion{0, 0, 40, 8}, words.data()));
    // Nothing is written for a refused picture.
    EXPECT_EQ(words[0], 0xDEADBEEFu);
    // Nor is there a picture to read by rows, from such planes or from no
    // words.
    for (const PictureRegion& region : outside)
        EXPECT_FALSE(wf::PlaneRows(p.planes, region)) << region.x << "," << region.width;
    EXPECT_FALSE(wf::PlaneRows(small.planes, PictureRegion{0, 0, 40, 8}));
    // The size alone is valid here, so the null pointer is what makes the object test false.
    EXPECT_FALSE(ph::YCbCrRows(nullptr, 40, 8));
}

// Each vector form this build and CPU have packs every whole run of a row and
// nothing more, each word as the plain rule makes it; rows of every width up
// to a few runs, on random samples.
TEST(PackYCbCrTest, VectorFormsPackWholeRunsExactly)
{
    struct Form {
        const char* name;
        wf::HalfChromaRuns runs;
        uint32_t length;
    };
    const Form forms[] = {{"SSE2", wf::sse2HalfChromaRuns(), 16}, {"AVX2", wf::avx2HalfChromaRuns(), 32}};
    // A fixed seed repeats the same samples on every run, so a failure can be reproduced.
    std::mt19937 random(99);
    int tried = 0;
    for (const Form& form : forms) {
        // A null function pointer marks a form that is not available, and it is skipped rather
        // than failed.
        if (!form.runs)
            continue;
        ++tried;
        // For a 16-pixel form this covers widths 0 to 49: no run at all, exact multiples, and
        // remainders on either side of them.
        for (uint32_t width = 0; width <= 3 * form.length + 1; ++width) {
            // The extra element keeps the buffers non-empty at width 0 and gives an odd last
            // column its chroma: width 5 needs three samples, 5 / 2 + 1.
            std::vector<unsigned char> y(width + 1), cb(width / 2 + 1), cr(width / 2 + 1);
            for (auto* plane : {&y, &cb, &cr}) {
                for (unsigned char& sample : *plane)
                    sample = static_cast<unsigned char>(random());
            }
            std::vector<uint32_t> words(width + 1, 0xDEADBEEF);
            const uint32_t packed = form.runs(y.data(), cb.data(), cr.data(), width, words.data());
            // The return value counts pixels, not runs: width 47 with a length of 16 must give 32,
            // leaving 15 columns to the caller.
            ASSERT_EQ(packed, width / form.length * form.length) << form.name << " width " << width;
            for (uint32_t col = 0; col < packed; ++col) {
                const uint32_t expected = uint32_t(y[col]) << 16 | uint32_t(cb[col / 2]) << 8 | cr[col / 2];
                ASSERT_EQ(words[col], expected) << form.name << " width " << width << " column " << col;
            }
            // The bound includes width itself, so the leftover columns and the guard word after
            // them must all be untouched.
            for (uint32_t col = packed; col <= width; ++col)
                ASSERT_EQ(words[col], 0xDEADBEEFu) << form.name << " wrote past its runs, width " << width;
        }
    }
    // Every x86 build has SSE2.
#if defined(__SSE2__)
    EXPECT_GE(tried, 1);
#endif
}

} // namespace
