#pragma once

#include "screensaver/ph/pointer.h"
#include "screensaver/video/video_clip.h"

// Passes every call on to another clip: the base of the clips that stand
// between a clip and its caller to watch it (the clip's and the movie
// element's tests, and the playback benchmark).
class ForwardingClip : public wf::VideoClip {
public:
    explicit ForwardingClip(wf::VideoClip* inner) : inner_(inner) {}

    bool isOpen() override { return inner_->isOpen(); }
    wf::FrameSize frameSize() override { return inner_->frameSize(); }
    bool isFinished() override { return inner_->isFinished(); }
    float duration() override { return inner_->duration(); }
    ph::Pointer<ph::Data<unsigned int>> frameAt(float time) override { return inner_->frameAt(time); }
    bool lendPictureAt(float time, const PictureUse& use) override { return inner_->lendPictureAt(time, use); }

private:
    ph::Pointer<wf::VideoClip> inner_;
};
