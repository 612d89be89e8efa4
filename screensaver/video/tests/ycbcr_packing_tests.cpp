#include "screensaver/video/ycbcr_packing.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

using wf::PictureRegion;

// Planes laid out in memory; strides may be made negative (bottom-up).
struct Planes {
    Planes(int width, int height, int chromaWidth, int chromaHeight)
    {
        const int sizes[3][2] = {{width, height}, {chromaWidth, chromaHeight}, {chromaWidth, chromaHeight}};
        for (int p = 0; p < 3; ++p) {
            bytes[p].assign(static_cast<size_t>(sizes[p][0] * sizes[p][1]), 0);
            planes[p] = {sizes[p][0], sizes[p][1], sizes[p][0], bytes[p].data()};
        }
    }
    void set(int plane, int x, int y, unsigned char value) { bytes[plane][y * planes[plane].width + x] = value; }
    void flip()
    {
        for (auto& plane : planes) {
            plane.data += (plane.height - 1) * plane.stride;
            plane.stride = -plane.stride;
        }
    }
    std::vector<unsigned char> bytes[3];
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

// Each pixel's luma is 16 * y + x and its chroma names the sample that covers
// it, so every word says where its samples came from.
Planes labelledPlanes(int width, int height, int xShift, int yShift)
{
    Planes p(width, height, width >> xShift, height >> yShift);
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x)
            p.set(0, x, y, static_cast<unsigned char>(16 * y + x));
    }
    for (int y = 0; y < height >> yShift; ++y) {
        for (int x = 0; x < width >> xShift; ++x) {
            p.set(1, x, y, static_cast<unsigned char>(0x80 | (y << 3) | x));
            p.set(2, x, y, static_cast<unsigned char>(0x40 | (y << 3) | x));
        }
    }
    return p;
}

uint32_t expectedWord(int x, int y, int xShift, int yShift)
{
    const uint32_t cx = x >> xShift, cy = y >> yShift;
    return uint32_t(16 * y + x) << 16 | (0x80 | cy << 3 | cx) << 8 | (0x40 | cy << 3 | cx);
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
    Planes p = labelledPlanes(16, 8, c.xShift, c.yShift);
    if (c.bottomUp)
        p.flip();
    // A guard word after the picture catches writes past its end.
    std::vector<uint32_t> words(c.region.width * c.region.height + 1, 0xDEADBEEF);
    ASSERT_TRUE(wf::packYCbCr(p.planes, c.region, words.data()));
    for (uint32_t row = 0; row < c.region.height; ++row) {
        for (uint32_t col = 0; col < c.region.width; ++col) {
            const int x = static_cast<int>(c.region.x + col), y = static_cast<int>(c.region.y + row);
            const int planeY = c.bottomUp ? 7 - y : y;
            // Flipping reverses the rows: recompute what that row holds.
            uint32_t expected = expectedWord(x, planeY, c.xShift, c.yShift);
            ASSERT_EQ(words[row * c.region.width + col], expected) << "pixel " << col << "," << row;
        }
    }
    EXPECT_EQ(words.back(), 0xDEADBEEFu);
}

INSTANTIATE_TEST_SUITE_P(Layouts, PackYCbCrRegionTest, testing::Values(
    RegionCase{"whole420", 1, 1, {0, 0, 16, 8}, false},
    RegionCase{"oddSizeWritesLastColumnAndRow", 1, 1, {0, 0, 15, 7}, false},
    RegionCase{"oddOffset", 1, 1, {3, 1, 9, 5}, false},
    RegionCase{"bottomUpPlanes", 1, 1, {2, 2, 12, 5}, true},
    RegionCase{"chroma422", 1, 0, {1, 0, 14, 8}, false},
    RegionCase{"chroma444", 0, 0, {0, 3, 16, 5}, false}),
    [](const testing::TestParamInfo<RegionCase>& info) { return std::string(info.param.name); });

TEST(PackYCbCrTest, RefusesRegionsThePlanesDoNotCover)
{
    Planes p = labelledPlanes(16, 8, 1, 1);
    std::vector<uint32_t> words(16 * 8 + 64, 0xDEADBEEF);
    const PictureRegion outside[] = {
        {0, 0, 17, 8}, {0, 0, 16, 9}, {1, 0, 16, 8}, {0, 0, 0, 8}, {0xFFFFFFFF, 0, 2, 2}};
    for (const PictureRegion& region : outside)
        EXPECT_FALSE(wf::packYCbCr(p.planes, region, words.data())) << region.x << "," << region.width;
    Planes small = labelledPlanes(16, 8, 1, 1);
    small.planes[2].height = 3; // a chroma plane too short for the picture
    EXPECT_FALSE(wf::packYCbCr(small.planes, PictureRegion{0, 0, 16, 8}, words.data()));
    EXPECT_EQ(words[0], 0xDEADBEEFu);
}

} // namespace
