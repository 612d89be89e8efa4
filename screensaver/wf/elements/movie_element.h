#pragma once

#include "screensaver/ph/input_stream.h"
#include "screensaver/ph/pointer.h"
#include "screensaver/video/video_clip.h"
#include "screensaver/wf/elements/sprite_element.h"

#include <functional>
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
    // Makes the clip of an opened movie file's stream: a new clip (count 1)
    // that retains the stream, or null.
    using ClipMaker = std::function<VideoClip*(ph::IInputStream* stream)>;

    // Plays Theora clips.
    MovieElement();
    // Plays the clips `makeClip` makes.
    explicit MovieElement(ClipMaker makeClip);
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

private:
    void prepareTexture();

    ph::Pointer<pr::VideoTexture> texture_;
    bool loaded_ = false;
    std::string path_;
    std::string secondName_;
    float playbackTime_ = 0.0f;
    ph::Pointer<VideoClip> clip_;
    ClipMaker makeClip_;
};

} // namespace wf
