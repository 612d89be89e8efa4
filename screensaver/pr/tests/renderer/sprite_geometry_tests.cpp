/*
 * Checks sprite and animation-frame arithmetic on plain numbers, without creating a device. The
 * frame() helper describes a source rectangle on a surface, and the sprite tests turn it into
 * texture coordinates, corner positions or a single texel. Corners run top left, top right, bottom
 * right, bottom left, and the expected tables follow that order. The FramePlace tests cover where
 * a numbered frame starts, including counts and widths that could lead to a division by zero.
 */
#include "screensaver/pr/animation_frames.h"
#include "screensaver/pr/sprite_geometry.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace {

// Sets only the source rectangle and surface size; a test that needs a hot spot adds it
// afterwards.
pr::SpriteFrame frame(float x, float y, float w, float h, float tw, float th)
{
    pr::SpriteFrame f;
    f.x = x, f.y = y, f.width = w, f.height = h;
    f.textureWidth = tw, f.textureHeight = th;
    return f;
}

TEST(SpriteGeometry, PictureInALargerSurfaceShowsOnlyThePicture)
{
    EngineQuad quad = {};
    pr::setTextureCoordinates(quad, frame(0, 0, 320, 240, 512, 256));
    // The far edges are 320 / 512 = 0.625 and 240 / 256 = 0.9375, not 1, so the padding is not
    // drawn.
    const float expected[4][2] = {{0, 0}, {0.625f, 0}, {0.625f, 0.9375f}, {0, 0.9375f}};
    for (int i = 0; i < 4; ++i) {
        EXPECT_FLOAT_EQ(quad.v[i].tx, expected[i][0]) << i;
        EXPECT_FLOAT_EQ(quad.v[i].ty, expected[i][1]) << i;
    }
}

TEST(SpriteGeometry, CornersAroundTheHotSpotWithScaleAndRotation)
{
    pr::SpriteFrame f = frame(0, 0, 40, 20, 64, 32);
    f.hotX = 10, f.hotY = 5;
    EngineQuad quad = {};

    pr::placeCorners(quad, f, 100, 200, 0, 2, 0);  // vscale 0 takes hscale
    // Left is 100 - 10 * 2 = 80, right 80 + 40 * 2 = 160; top is 200 - 5 * 2 = 190, bottom 190 +
    // 20 * 2 = 230.
    const float plain[4][2] = {{80, 190}, {160, 190}, {160, 230}, {80, 230}};
    for (int i = 0; i < 4; ++i) {
        EXPECT_FLOAT_EQ(quad.v[i].x, plain[i][0]) << i;
        EXPECT_FLOAT_EQ(quad.v[i].y, plain[i][1]) << i;
    }

    // A quarter turn: offset (a, b) becomes (-b, a).
    pr::placeCorners(quad, f, 100, 200, 1.5707963267948966f, 1, 3);
    // Scaling comes before the turn: the top-left offset (-10, -5 * 3) becomes (15, -10).
    const float turned[4][2] = {{100 + 15, 200 - 10}, {100 + 15, 200 + 30}, {100 - 45, 200 + 30}, {100 - 45, 200 - 10}};
    for (int i = 0; i < 4; ++i) {
        EXPECT_NEAR(quad.v[i].x, turned[i][0], 1e-4) << i;
        EXPECT_NEAR(quad.v[i].y, turned[i][1], 1e-4) << i;
    }
}

TEST(SpriteGeometry, TexelOfASpritePixelWrapsIntoTheSurface)
{
    struct Case {
        pr::SpriteFrame f;
        float x, y;
        bool hit;
        int tx, ty;
    };
    // Outside the int32_t range, so the wrap has to happen in floating point before the conversion
    // to a texel number.
    const float huge = 3e9f;
    for (const Case& c : {
             Case{frame(10, 20, 30, 40, 64, 64), 5, 6, true, 15, 26},
             Case{frame(60, 60, 30, 40, 64, 64), 10, 10, true, 6, 6},
             Case{frame(0, 0, 300, 300, 64, 64), 200.5f, 129.9f, true, 8, 1},
             Case{frame(0, 0, 30, 40, 64, 64), 30, 0, false, 0, 0},
             Case{frame(0, 0, 30, 40, 64, 64), -1, 0, false, 0, 0},
             Case{frame(0, 0, 30, 40, 64, 64), 0, 40, false, 0, 0},
             // A zero-size surface has no texel: no endless wrapping.
             Case{frame(0, 0, 30, 40, 0, 0), 1, 1, false, 0, 0},
             Case{frame(huge, 0, 30, 40, 64, 64), 1, 1, true, int(std::fmod(huge + 1, 64.0f)), 1},
         }) {
        int32_t tx = -1, ty = -1;
        ASSERT_EQ(pr::spriteTexel(c.f, c.x, c.y, tx, ty), c.hit) << c.x << "," << c.y;
        if (c.hit) {
            EXPECT_EQ(tx, c.tx);
            EXPECT_EQ(ty, c.ty);
        }
    }
}

struct FrameCase {
    int32_t n, count, imageWidth;
    float width;
    int32_t frame;
    float x, y;
};

class FramePlaceTest : public testing::TestWithParam<FrameCase> {};

TEST_P(FramePlaceTest, FramesRunAlongRowsFromTheSourcePosition)
{
    const FrameCase& c = GetParam();
    // With the source at (5, 7) and height 20, frame -1 of 8 becomes frame 7: row 2, column 1 at
    // three per row, so (35, 47).
    pr::FramePlace place = pr::framePlace(c.n, c.count, c.imageWidth, 5, 7, c.width, 20);
    EXPECT_EQ(place.frame, c.frame);
    EXPECT_FLOAT_EQ(place.x, c.x);
    EXPECT_FLOAT_EQ(place.y, c.y);
}

INSTANTIATE_TEST_SUITE_P(
    Frames, FramePlaceTest,
    testing::Values(FrameCase{0, 1, 320, 320, 0, 5, 7},           // the movie's one frame
                    FrameCase{5, 8, 100, 30, 5, 5 + 2 * 30, 7 + 20}, // 3 per row: row 1, column 2
                    FrameCase{11, 8, 100, 30, 3, 5, 7 + 20},         // reduced modulo the count
                    FrameCase{-1, 8, 100, 30, 7, 5 + 30, 7 + 40},    // negative frames count back
                    FrameCase{3, 8, 100, 0.5f, 3, 5, 7},             // below one texel: no division by zero
                    FrameCase{3, 8, 100, 0, 3, 5, 7},
                    FrameCase{3, 8, 100, 200, 3, 5, 7},              // wider than the image: 0 per row
                    FrameCase{3, 0, 100, 30, 0, 5, 7}));             // no frames counts as one

TEST(FramePlace, NotANumberWidthStaysAtTheSource)
{
    // NaN compares false with every number, so a check such as width < 1 does not catch it.
    pr::FramePlace place = pr::framePlace(2, 4, 100, 5, 7, std::numeric_limits<float>::quiet_NaN(), 20);
    EXPECT_EQ(place.frame, 2);
    EXPECT_FLOAT_EQ(place.y, 7);
}

} // namespace
