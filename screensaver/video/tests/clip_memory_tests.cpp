#include "screensaver/video/tests/fixtures.h"
#include "screensaver/video/tests/heap_in_use.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <iostream>
#include <vector>

namespace {

// A 60-second 640x360 movie at 25/1 would need 1.4 GB if every picture were
// kept. Played for two full loops the way the movie element plays it, the
// clip keeps no picture and only the packets of the pictures ahead of the
// clock. The bound covers all the clip holds: the input's bytes, libogg's
// pages, libtheora's decoder with its reference pictures, the queue and the
// pictures handed out, so the heap is counted whole, C and C++ alike.
TEST(ClipMemoryTest, SixtySecondMovieStaysBoundedOverTwoLoops)
{
    const std::optional<int64_t> before = heapBytesInUse();
    if (!before) {
        std::cout << "SKIPPED: the clip's memory is not measured here: " << heapCounting() << std::endl;
        GTEST_SKIP();
    }
    auto clip = openFixture("moving_square_640x360_60s.ogv");
    ASSERT_TRUE(clip->isOpen());
    // It takes about four packed pictures' worth: the decoder's reference
    // pictures and two handed out. Eight leave room, not a kept window.
    const int64_t packedPicture = 640 * 360 * 4;
    const int64_t limit = 8 * packedPicture;
    int64_t peak = 0;
    // In use after each wrap, once the rewound pass has handed out its first
    // picture: a loop may not leave more behind than the one before.
    std::vector<int64_t> afterWrap;
    int pictures = 0;
    float clock = 0;
    int loops = 0;
    float previous = 0;
    for (int update = 0; loops < 2 && update < 10000; ++update) {
        clock += 0.04f;
        if (clip->duration() > 0 && clip->duration() < clock)
            clock -= clip->duration();
        const bool wrapped = clock < previous;
        if (wrapped)
            ++loops;
        previous = clock;
        auto picture = clip->frameAt(clock);
        pictures += picture ? 1 : 0;
        const int64_t inUse = *heapBytesInUse() - *before;
        peak = std::max(peak, inUse);
        if (wrapped)
            afterWrap.push_back(inUse);
    }
    std::cout << "peak " << peak << " bytes above the start, counted by " << heapCounting() << "; after the wraps:";
    for (int64_t bytes : afterWrap)
        std::cout << " " << bytes;
    std::cout << std::endl;
    EXPECT_EQ(loops, 2);
    EXPECT_EQ(clip->duration(), 60.0f);
    EXPECT_GT(pictures, 2 * 1400);
    // The count must see the clip at all: the decoder holds at least one
    // picture's planes and a handed-out picture its packed words.
    EXPECT_GT(peak, 640 * 360 * 3 / 2 + 640 * 360 * 4);
    EXPECT_LT(peak, limit);
    ASSERT_EQ(afterWrap.size(), 2u);
    EXPECT_LE(afterWrap[1], afterWrap[0] + packedPicture / 8) << "the second loop left more behind than the first";
}

} // namespace
