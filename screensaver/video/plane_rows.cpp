/*
 * Packs a region's rows on request; only the plane descriptors are copied, and planes that do not
 * cover the region give the base a width of 0.
 */
#include "screensaver/video/plane_rows.h"

namespace wf {

PlaneRows::PlaneRows(const th_img_plane planes[3], const PictureRegion& region)
    : ph::YCbCrRows(planesCover(planes, region) ? region.width : 0, region.height), region_(region)
{
    if (!*this)
        return;
    for (int p = 0; p < 3; ++p)
        planes_[p] = planes[p];
}

const uint32_t* PlaneRows::madeRow(uint32_t row, uint32_t* scratch) const
{
    packYCbCrRow(planes_, region_, row, scratch);
    return scratch;
}

} // namespace wf
