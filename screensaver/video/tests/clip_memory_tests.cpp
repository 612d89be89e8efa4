#include "screensaver/video/tests/fixtures.h"

#include <gtest/gtest.h>

#if defined(__GLIBC__) && !defined(__SANITIZE_ADDRESS__)
#include <malloc.h>
#define CLIP_HEAP_MEASURED 1
#endif

namespace {

// Heap bytes in use where the C library can tell; 0 elsewhere.
size_t heapInUse()
{
#ifdef CLIP_HEAP_MEASURED
    const struct mallinfo2 info = mallinfo2();
    return info.uordblks + info.hblkhd;
#else
    return 0;
#endif
}

// A 60-second 640x360 movie at 25/1 would need 1.4 GB if every picture were
// kept. Played for two full loops the way the movie element plays it, the
// clip keeps no picture and only the packets of the pictures ahead of the
// clock.
TEST(ClipMemoryTest, SixtySecondMovieStaysBoundedOverTwoLoops)
{
    const size_t before = heapInUse();
    auto clip = openFixture("moving_square_640x360_60s.ogv");
    ASSERT_TRUE(clip->isOpen());
    const size_t limit = 64u << 20;
    size_t peak = 0;
    int pictures = 0;
    float clock = 0;
    int loops = 0;
    float previous = 0;
    for (int update = 0; loops < 2 && update < 10000; ++update) {
        clock += 0.04f;
        if (clip->duration() > 0 && clip->duration() < clock)
            clock -= clip->duration();
        if (clock < previous)
            ++loops;
        previous = clock;
        auto picture = clip->frameAt(clock);
        pictures += picture ? 1 : 0;
        peak = std::max(peak, heapInUse() - before);
    }
    EXPECT_EQ(loops, 2);
    EXPECT_EQ(clip->duration(), 60.0f);
    EXPECT_GT(pictures, 2 * 1400);
    EXPECT_LT(peak, limit);
}

} // namespace
