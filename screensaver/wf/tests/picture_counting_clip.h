#pragma once

#include "screensaver/ph/pointer.h"
#include "screensaver/video/video_frame.h"
#include "screensaver/wf/elements/movie_element.h"
#include "screensaver/video/tests/forwarding_clip.h"

#include <cstdint>

// Stands between a movie element and its clip and counts the pictures the
// clip hands out, keeping the number of the last one: playback watched from
// outside the element (tests and the playback benchmark).
class PictureCountingClip : public ForwardingClip {
public:
    using ForwardingClip::ForwardingClip;

    ph::Pointer<ph::Data<unsigned int>> frameAt(float time) override
    {
        ph::Pointer<ph::Data<unsigned int>> picture = ForwardingClip::frameAt(time);
        if (picture)
            count(wf::frameNumberOf(picture.get()));
        return picture;
    }

    bool lendPictureAt(float time, const PictureUse& use) override
    {
        return ForwardingClip::lendPictureAt(time, [&](const ph::YCbCrRows& rows, int32_t number) {
            count(number);
            use(rows, number);
        });
    }

    uint32_t picturesHandedOut = 0;
    // -1 before the first picture.
    int32_t lastPictureNumber = -1;

private:
    void count(int32_t number)
    {
        ++picturesHandedOut;
        if (number >= 0)
            lastPictureNumber = number;
    }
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
