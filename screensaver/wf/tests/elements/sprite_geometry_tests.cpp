/*
 * Checks the arithmetic behind the sprite and movie elements with plain numbers, so neither an
 * engine nor a window is created. Tables of cases cover the box around four corner points and the
 * mixing of an element's alpha into a colour. The playback clock is run step by step, each result
 * being fed back in as the next start.
 */
#include "screensaver/wf/elements/movie_element_clock.h"
#include "screensaver/wf/elements/sprite_element_geometry.h"

#include <gtest/gtest.h>

#include <cstdint>

namespace {

TEST(SpriteElementGeometry, BoundsOfCorners)
{
    // Each row gives four corners as x, y pairs. In the entirely negative row the right edge is
    // -10, so the width is -10 + 50 = 40; a maximum that started at 0 would give 50.
    struct Case {
        const char* what;
        float corners[8];
        wf::Bounds bounds;
    } cases[] = {
        {"upright", {10, 20, 110, 20, 110, 70, 10, 70}, {10, 20, 100, 50}},
        {"rotated a quarter turn", {0, 0, 0, 10, -20, 10, -20, 0}, {-20, 0, 20, 10}},
        {"entirely negative", {-50, -40, -10, -40, -10, -5, -50, -5}, {-50, -40, 40, 35}},
        {"diamond", {5, 0, 10, 5, 5, 10, 0, 5}, {0, 0, 10, 10}},
    };
    for (const Case& c : cases) {
        const wf::Bounds b = wf::boundsOfCorners(c.corners);
        EXPECT_FLOAT_EQ(b.x, c.bounds.x) << c.what;
        EXPECT_FLOAT_EQ(b.y, c.bounds.y) << c.what;
        EXPECT_FLOAT_EQ(b.w, c.bounds.w) << c.what;
        EXPECT_FLOAT_EQ(b.h, c.bounds.h) << c.what;
    }
}

TEST(SpriteElementGeometry, BoundsIncludeTheirEdges)
{
    const wf::Bounds b{10, 20, 100, 50};
    EXPECT_TRUE(b.contains(10, 20));
    EXPECT_TRUE(b.contains(110, 70));
    EXPECT_FALSE(b.contains(110.01f, 70));
    EXPECT_FALSE(b.contains(9.99f, 30));
}

TEST(SpriteElementGeometry, DrawColourScalesAlphaTowardZero)
{
    // Only the alpha byte changes, and its fraction is dropped: 0.5 * 255 = 127.5 gives 0x7F and
    // 0.999 * 255 = 254.7 gives 0xFE. An alpha above 1 counts as 1.
    struct Case {
        float alpha;
        uint32_t base;
        uint32_t colour;
    } cases[] = {
        {0.5f, 0xFF336699u, 0x7F336699u},
        {1.0f, 0x80FF0000u, 0x80FF0000u},
        {0.0f, 0xFFFFFFFFu, 0x00FFFFFFu},
        {0.999f, 0xFF000000u, 0xFE000000u},
        {2.0f, 0xFF102030u, 0xFF102030u},
    };
    for (const auto& c : cases)
        EXPECT_EQ(wf::spriteDrawColour(c.alpha, c.base), c.colour) << c.alpha;
    EXPECT_LT(0.005f, wf::kInvisibleAlpha);
}

TEST(MovieElementClock, WrapsOnceTheDurationIsKnown)
{
    // Unknown duration (-1): the clock just runs.
    float t = 0.0f;
    for (int i = 0; i < 105; ++i)
        t = wf::advancePlaybackTime(t, 0.1f, -1.0f);
    EXPECT_NEAR(t, 10.5f, 1e-3f);

    // A ten-second movie: after 10.5 s of 0.1 s steps the clock is at 0.5.
    t = 0.0f;
    for (int i = 0; i < 105; ++i)
        t = wf::advancePlaybackTime(t, 0.1f, 10.0f);
    EXPECT_NEAR(t, 0.5f, 1e-3f);

    EXPECT_FLOAT_EQ(wf::advancePlaybackTime(9.0f, 1.0f, 10.0f), 10.0f) << "exactly the duration does not wrap";
    EXPECT_FLOAT_EQ(wf::advancePlaybackTime(9.5f, 1.0f, 0.0f), 10.5f) << "a zero duration is not known";
}

} // namespace
