/*
 * Moves StoredPicture objects between a queue and one spare slot, so that their buffers outlive
 * the pictures in them.
 */
#include "screensaver/video/picture_window.h"

#include <new>

namespace wf {

// At least 1: with 0 an empty queue would count as full, and keep would take its front.
PictureWindow::PictureWindow(size_t capacity) : capacity_(capacity > 0 ? capacity : 1) {}

const StoredPicture* PictureWindow::find(int32_t frameNumber) const
{
    for (const auto& picture : pictures_) {
        if (picture->frameNumber() == frameNumber)
            return picture.get();
    }
    return nullptr;
}

bool PictureWindow::keep(const th_img_plane planes[3], const PictureRegion& region, int32_t frameNumber)
{
    std::unique_ptr<StoredPicture> picture;
    if (pictures_.size() == capacity_) {
        picture = std::move(pictures_.front());
        pictures_.pop_front();
    } else {
        picture = std::move(spare_);
    }
    if (!picture)
        picture.reset(new (std::nothrow) StoredPicture);
    if (!picture)
        return false;
    if (!picture->store(planes, region, frameNumber)) {
        // If the window was full, the oldest picture is gone even so; its storage waits here for
        // the next call.
        spare_ = std::move(picture);
        return false;
    }
    pictures_.push_back(std::move(picture));
    return true;
}

void PictureWindow::clear()
{
    pictures_.clear();
    spare_.reset();
}

} // namespace wf
