/*
 * Serves a picture's rows from one of two sources, chosen by whether words_ is set. A constructor
 * that refuses its input returns before setting the size, so the object tests false and row()
 * gives null for every row.
 */
#include "screensaver/video/picture_rows.h"

#include <cstddef>
#include <utility>

namespace wf {

PictureRows::PictureRows(ph::Pointer<ph::Data<unsigned int>> words, uint32_t width, uint32_t height, int32_t number)
    : number_(number)
{
    // The product is taken in 64 bits: 65536 x 65536 would wrap to 0 in 32.
    if (!words || !words->elements || uint64_t(width) * height == 0 || words->count < uint64_t(width) * height)
        return;
    words_ = std::move(words);
    width_ = width;
    height_ = height;
}

PictureRows::PictureRows(const th_img_plane planes[3], const PictureRegion& region, int32_t number)
    : region_(region), number_(number)
{
    if (!planesCover(planes, region))
        return;
    for (int p = 0; p < 3; ++p)
        planes_[p] = planes[p];
    width_ = region.width;
    height_ = region.height;
}

const uint32_t* PictureRows::row(uint32_t row, uint32_t* scratch) const
{
    if (row >= height_)
        return nullptr;
    if (words_)
        return words_->elements + static_cast<size_t>(row) * width_;
    packYCbCrRow(planes_, region_, row, scratch);
    return scratch;
}

} // namespace wf
