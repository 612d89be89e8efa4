#include "screensaver/video/picture_window.h"

namespace wf {

PictureWindow::PictureWindow(size_t capacity) : capacity_(capacity > 0 ? capacity : 1) {}

VideoFrame* PictureWindow::find(int32_t frameNumber) const
{
    for (const auto& picture : pictures_) {
        if (picture->frameNumber == frameNumber)
            return picture.get();
    }
    return nullptr;
}

ph::Pointer<VideoFrame> PictureWindow::makeFrame(uint32_t pixelCount, int32_t frameNumber)
{
    ph::Pointer<VideoFrame> frame;
    if (spare_ && spare_->refCount() == 1 && spare_->count == pixelCount) {
        frame = spare_;
        spare_.reset();
        frame->frameNumber = frameNumber;
        return frame;
    }
    spare_.reset();
    frame.adopt(new VideoFrame(pixelCount, frameNumber));
    if (frame->count != pixelCount)
        frame.reset();
    return frame;
}

void PictureWindow::add(const ph::Pointer<VideoFrame>& frame)
{
    if (pictures_.size() == capacity_) {
        // A picture still held by the caller cannot be reused.
        if (pictures_.front()->refCount() == 1)
            spare_ = pictures_.front();
        pictures_.pop_front();
    }
    pictures_.push_back(frame);
}

void PictureWindow::clear()
{
    pictures_.clear();
    spare_.reset();
}

} // namespace wf
