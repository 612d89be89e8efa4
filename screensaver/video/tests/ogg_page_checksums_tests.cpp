/*
 * Checks checksum mending against libogg's own reader, which drops a page whose stored checksum
 * does not match. The fixture's page boundaries are first worked out from the page headers alone,
 * so the expected counts do not come from the function under test. Each damage case then edits a
 * copy of the movie at those boundaries, and libogg counts the accepted pages before and after
 * mending. A final byte comparison limits how much mending may change.
 */
#include "screensaver/video/tests/fixtures.h"
#include "screensaver/video/tests/ogg_page_checksums.h"

#include <gtest/gtest.h>
#include <ogg/ogg.h>

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

namespace {

using Bytes = std::vector<uint8_t>;

// How many pages libogg's reader accepts from the bytes.
int pagesLiboggAccepts(const Bytes& bytes)
{
    ogg_sync_state sync;
    ogg_sync_init(&sync);
    char* buffer = ogg_sync_buffer(&sync, static_cast<long>(bytes.size()));
    std::memcpy(buffer, bytes.data(), bytes.size());
    ogg_sync_wrote(&sync, static_cast<long>(bytes.size()));
    int pages = 0;
    ogg_page page;
    // A negative result means libogg skipped bytes to find a page again, so it is not counted but
    // the loop goes on; only 0, no further whole page, ends it.
    for (int result; (result = ogg_sync_pageout(&sync, &page)) != 0;)
        pages += result > 0;
    ogg_sync_clear(&sync);
    return pages;
}

// Where each page of an undamaged movie starts, and its whole length.
struct PageSpan {
    size_t at;
    size_t length;
};
// Looks for no capture pattern, so the pages must follow each other without gaps. With two
// segments of 255 and 10 bytes, the header is 29 bytes, the body 265, and the next page starts 294
// bytes on.
std::vector<PageSpan> pagesOf(const Bytes& movie)
{
    std::vector<PageSpan> pages;
    for (size_t at = 0; at + 27 <= movie.size();) {
        const size_t header = 27 + movie[at + 26];
        size_t body = 0;
        for (size_t i = 27; i < header; ++i)
            body += movie[at + i];
        pages.push_back({at, header + body});
        at += header + body;
    }
    return pages;
}

Bytes movie()
{
    const std::vector<char> bytes = fixtureBytes("vorbis_then_theora.ogv");
    return Bytes(bytes.begin(), bytes.end());
}

TEST(OggPageChecksums, AnUntouchedMovieKeepsEveryByte)
{
    const Bytes original = movie();
    Bytes mended = original;
    const size_t pages = pagesOf(original).size();
    ASSERT_GT(pages, 3u);
    EXPECT_EQ(mendOggPageChecksums(mended.data(), mended.size()), pages);
    EXPECT_EQ(mended, original);
}

// Each damage breaks pages that libogg then drops; mended, it accepts every
// whole page again and the damage itself is kept.
TEST(OggPageChecksums, DamagedPagesLiboggDropsAreAcceptedOnceMended)
{
    const Bytes original = movie();
    const std::vector<PageSpan> pages = pagesOf(original);
    const int all = static_cast<int>(pages.size());
    ASSERT_EQ(pagesLiboggAccepts(original), all);
    struct Case {
        const char* name;
        std::function<void(Bytes&)> damage;
        int acceptedBefore;
        int acceptedAfter;
    };
    const Case cases[] = {
        {"a byte of the first page's body", [&](Bytes& b) { b[pages[0].at + pages[0].length - 1] ^= 0x5a; }, all - 1, all},
        {"a header byte of every page",
         [&](Bytes& b) {
             for (const PageSpan& page : pages)
                 b[page.at + 6] ^= 0x01;  // the granule position's low byte
         },
         0, all},
        {"bytes that start no page before the first, whose body is changed",
         [&](Bytes& b) {
             // The change comes before the insertion because the spans hold offsets into the
             // original movie, which the seven new bytes shift.
             b[pages[0].at + pages[0].length - 1] ^= 0x5a;
             b.insert(b.begin(), {'j', 'u', 'n', 'k', 'O', 'g', 'g'});
         },
         all - 1, all},
        {"a page cut short at the end, the page before it changed",
         [&](Bytes& b) {
             const PageSpan& last = pages.back();
             // The byte before the last page is the final body byte of the page ahead of it. That
             // page can be mended, but the halved one stays lost, hence two missing before and one
             // after.
             b[last.at - 1] ^= 0x5a;
             b.resize(last.at + last.length / 2);
         },
         all - 2, all - 1},
        {"the second page's body grown by a byte",
         [&](Bytes& b) {
             const PageSpan& second = pages[1];
             const size_t lastLacing = second.at + 27 + b[second.at + 26] - 1;
             ASSERT_LT(b[lastLacing], 255);  // a larger last segment still ends the packet
             ++b[lastLacing];
             // The byte goes in at the page's old end, matching the raised segment length, so the
             // following page still starts right where this one ends.
             b.insert(b.begin() + static_cast<long>(second.at + second.length), 0x33);
         },
         all - 1, all},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Bytes damaged = original;
        c.damage(damaged);
        EXPECT_EQ(pagesLiboggAccepts(damaged), c.acceptedBefore);
        Bytes mended = damaged;
        mendOggPageChecksums(mended.data(), mended.size());
        EXPECT_EQ(pagesLiboggAccepts(mended), c.acceptedAfter);
        // Only checksum fields change: four bytes at offset 22 of pages.
        size_t changed = 0;
        // Mending works in place, so both buffers have the same size and compare index by index.
        for (size_t i = 0; i < damaged.size(); ++i)
            changed += mended[i] != damaged[i];
        EXPECT_LE(changed, 4 * pages.size());
        EXPECT_GT(changed, 0u);
    }
}

} // namespace
