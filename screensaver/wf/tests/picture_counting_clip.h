#pragma once

#include "screensaver/ph/pointer.h"
#include "screensaver/video/theora_video_clip.h"
#include "screensaver/video/video_frame.h"
#include "screensaver/wf/elements/movie_element.h"
#include "screensaver/video/tests/forwarding_clip.h"

#include <cstdint>

// Stands between a movie element and its clip and counts the pictures the
// clip hands out, keeping the number of the last one: playback watched from
// outside the element (its tests and the playback benchmark).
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

// Makes Theora clips seen through a counting clip, for a movie element to
// play (MovieElement's clip maker); `counting` holds the last one made.
inline wf::MovieElement::ClipMaker countingTheoraClips(ph::Pointer<PictureCountingClip>& counting)
{
    return [&counting](ph::IInputStream* stream) -> wf::VideoClip* {
        const ph::Pointer<wf::VideoClip> theora(new wf::TheoraVideoClip(stream), ph::adopt);
        auto* clip = new PictureCountingClip(theora.get()); // the element's reference
        counting = clip;
        return clip;
    };
}
