#pragma once

#include "screensaver/ph/pointer.h"
#include "screensaver/video/video_clip.h"
#include "screensaver/wf/sprite_element.h"

#include <cstdint>
#include <string>

namespace pr {
class VideoTexture;
}

namespace wf {

// Plays an Ogg/Theora movie, looping, as a sprite of its picture size: each
// update advances the element's clock, takes the clip's picture for that
// moment and writes it into the video texture.
class MovieElement : public SpriteElement {
public:
    MovieElement();
    ~MovieElement() override;

    // Opens the movie once: a second call after success only records the
    // names. A missing file or one without Theora leaves the element empty.
    void open(const std::string& path, const std::string& secondName);

    // Always true: a movie never finishes.
    bool update(float dt) override;
    void drawContent() override;

    bool loaded() const { return loaded_; }
    float playbackTime() const { return playbackTime_; }
    const std::string& path() const { return path_; }
    VideoClip* clip() const { return clip_.get(); }
    pr::VideoTexture* texture() const { return texture_.get(); }
    // Whether a picture sprite exists, and its size in pixels.
    bool hasPicture() const { return animation_.get() != nullptr; }
    FrameSize pictureSize() const;

    // Pictures written into the texture so far.
    uint32_t picturesWritten() const { return picturesWritten_; }
    // The movie's number of the picture last written, or -1 before the first.
    int32_t lastPictureNumber() const { return lastPictureNumber_; }

private:
    void countPicture(const ph::Data<unsigned int>* picture);

    void prepareTexture();

    ph::Pointer<pr::VideoTexture> texture_;
    bool loaded_ = false;
    std::string path_;
    std::string secondName_;
    float playbackTime_ = 0.0f;
    ph::Pointer<VideoClip> clip_;
    uint32_t picturesWritten_ = 0;
    int32_t lastPictureNumber_ = -1;
};

} // namespace wf
