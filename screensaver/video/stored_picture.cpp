/*
 * Copies the needed part of three decoder planes into one buffer, luma first and then the two
 * chroma planes, without padding between rows. store also rewrites the plane descriptions and the
 * region to fit that copy, so pack can run later without the decoder's planes.
 */
#include "screensaver/video/stored_picture.h"

#include <cstddef>
#include <cstring>
#include <new>

namespace wf {

bool StoredPicture::store(const th_img_plane planes[3], const PictureRegion& region, int32_t frameNumber)
{
    // Cleared first, so that after a failed store pack returns false instead of using stale
    // samples.
    frameNumber_ = -1;
    if (!planesCover(planes, region))
        return false;
    const ChromaShift shift = chromaShiftOf(planes);
    // The copy starts on the chroma grid so each pixel keeps the chroma
    // sample that covers it.
    const uint32_t left = region.x >> shift.x << shift.x;
    const uint32_t top = region.y >> shift.y << shift.y;
    const uint32_t lumaWidth = region.x - left + region.width;
    const uint32_t lumaHeight = region.y - top + region.height;
    // Rounds up so a partly covered chroma sample is kept: with x = 5, width 34 and shift 1, left
    // is 4, lumaWidth 35 and chromaWidth 18.
    const uint32_t chromaWidth = ((lumaWidth - 1) >> shift.x) + 1;
    const uint32_t chromaHeight = ((lumaHeight - 1) >> shift.y) + 1;
    const size_t lumaBytes = size_t(lumaWidth) * lumaHeight;
    const size_t chromaBytes = size_t(chromaWidth) * chromaHeight;
    const size_t needed = lumaBytes + 2 * chromaBytes;
    if (needed > capacity_) {
        bytes_.reset(new (std::nothrow) unsigned char[needed]);
        // The buffer only grows. On failure the old one is already freed, so the capacity drops to
        // 0 and the next store allocates again.
        capacity_ = bytes_ ? needed : 0;
        if (!bytes_)
            return false;
    }

    const uint32_t sizes[3][2] = {{lumaWidth, lumaHeight}, {chromaWidth, chromaHeight}, {chromaWidth, chromaHeight}};
    const uint32_t origins[3][2] = {{left, top}, {left >> shift.x, top >> shift.y}, {left >> shift.x, top >> shift.y}};
    unsigned char* out = bytes_.get();
    for (int p = 0; p < 3; ++p) {
        const uint32_t width = sizes[p][0], height = sizes[p][1];
        for (uint32_t row = 0; row < height; ++row) {
            // The signed cast lets a negative stride step backwards instead of wrapping around.
            const unsigned char* in = planes[p].data + static_cast<ptrdiff_t>(origins[p][1] + row) * planes[p].stride
                                    + origins[p][0];
            std::memcpy(out + size_t(row) * width, in, width);
        }
        planes_[p] = {static_cast<int>(width), static_cast<int>(height), static_cast<int>(width), out};
        out += size_t(width) * height;
    }
    // Relative to the copy: x = 5 with left = 4 becomes 1.
    region_ = {region.x - left, region.y - top, region.width, region.height};
    frameNumber_ = frameNumber;
    return true;
}

bool StoredPicture::pack(uint32_t* words) const
{
    return frameNumber_ >= 0 && packYCbCr(planes_, region_, words);
}

} // namespace wf
