#pragma once

#include <theora/codec.h>

#include <cstdint>

namespace wf {

// The displayed part of a decoded frame, in luma samples from the top left.
struct PictureRegion {
    uint32_t x = 0;
    uint32_t y = 0;
    uint32_t width = 0;
    uint32_t height = 0;
};

// How far the chroma planes are subsampled, told from the plane sizes: 1 in a
// direction where chroma planes are smaller than the luma plane, else 0.
struct ChromaShift {
    unsigned x = 0;
    unsigned y = 0;
};
ChromaShift chromaShiftOf(const th_img_plane planes[3]);

// True when every plane has data for every sample the region needs.
bool planesCover(const th_img_plane planes[3], const PictureRegion& region);

// Writes region.width x region.height words Y << 16 | Cb << 8 | Cr into
// `words`, each pixel taking its own luma sample and the chroma sample that
// covers it. The chroma layout (4:2:0, 4:2:2 or 4:4:4) follows from the plane
// sizes; strides may be negative (bottom-up planes). False, with nothing
// written, when the planes do not cover the region.
bool packYCbCr(const th_img_plane planes[3], const PictureRegion& region, uint32_t* words);

// Row `row` of the region (0 at its top) alone, as packYCbCr packs it, into
// region.width words. The planes must cover the region (planesCover): it is
// not checked again for every row.
void packYCbCrRow(const th_img_plane planes[3], const PictureRegion& region, uint32_t row, uint32_t* words);

} // namespace wf
