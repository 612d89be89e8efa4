#pragma once

#include "screensaver/ph/pointer.h"
#include "screensaver/video/video_clip.h"
#include "screensaver/video/video_frame.h"
#include "screensaver/wf/elements/movie_element.h"

#include <cstdint>

// Stands between a movie element and its clip and counts the pictures the
// clip hands out, keeping the number of the last one: playback watched from
// outside the element (tests and the playback benchmark).
class PictureCountingClip : public wf::VideoClip {
public:
    explicit PictureCountingClip(wf::VideoClip* inner) : inner_(inner) {}

    bool isOpen() override { return inner_->isOpen(); }
    wf::FrameSize frameSize() override { return inner_->frameSize(); }
    bool isFinished() override { return inner_->isFinished(); }
    float duration() override { return inner_->duration(); }
    ph::Pointer<ph::Data<unsigned int>> frameAt(float time) override
    {
        ph::Pointer<ph::Data<unsigned int>> picture = inner_->frameAt(time);
        if (picture) {
            ++picturesHandedOut;
            if (const auto* numbered = dynamic_cast<const wf::VideoFrame*>(picture.get()))
                lastPictureNumber = numbered->frameNumber;
        }
        return picture;
    }

    uint32_t picturesHandedOut = 0;
    // -1 before the first picture.
    int32_t lastPictureNumber = -1;

private:
    ph::Pointer<wf::VideoClip> inner_;
};

// Puts a counting clip between an open movie element and its clip; empty
// when the element has no movie open.
inline ph::Pointer<PictureCountingClip> countPicturesOf(wf::MovieElement& movie)
{
    if (!movie.clip())
        return {};
    ph::Pointer<PictureCountingClip> counting(new PictureCountingClip(movie.clip()), ph::adopt);
    if (!movie.replaceClip(counting.get()))
        return {};
    return counting;
}
