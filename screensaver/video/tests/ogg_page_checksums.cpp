#include "screensaver/video/tests/ogg_page_checksums.h"

#include <ogg/ogg.h>

#include <cstring>

namespace {

constexpr size_t FixedHeaderBytes = 27;  // up to and with the segment count
constexpr size_t SegmentCountAt = 26;

// The length of the whole page at the start of the bytes, or 0 when they
// start no page or it is cut short.
size_t pageLengthAt(const uint8_t* bytes, size_t size)
{
    if (size < FixedHeaderBytes || std::memcmp(bytes, "OggS", 4) != 0)
        return 0;
    const size_t headerBytes = FixedHeaderBytes + bytes[SegmentCountAt];
    if (size < headerBytes)
        return 0;
    size_t bodyBytes = 0;
    for (size_t i = FixedHeaderBytes; i < headerBytes; ++i)
        bodyBytes += bytes[i];
    return size - headerBytes < bodyBytes ? 0 : headerBytes + bodyBytes;
}

} // namespace

size_t mendOggPageChecksums(uint8_t* bytes, size_t size)
{
    size_t mended = 0;
    for (size_t at = 0; at < size;) {
        const size_t length = pageLengthAt(bytes + at, size - at);
        if (length == 0) {
            ++at;
            continue;
        }
        // libogg's own checksum, which zeroes the field, sums and stores it.
        ogg_page page;
        page.header = bytes + at;
        page.header_len = static_cast<long>(FixedHeaderBytes + bytes[at + SegmentCountAt]);
        page.body = bytes + at + page.header_len;
        page.body_len = static_cast<long>(length) - page.header_len;
        ogg_page_checksum_set(&page);
        ++mended;
        at += length;
    }
    return mended;
}
