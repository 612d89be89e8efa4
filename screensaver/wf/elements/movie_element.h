#pragma once

#include "screensaver/ph/pointer.h"
#include "screensaver/video/video_clip.h"
#include "screensaver/wf/elements/sprite_element.h"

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

    // Plays `clip` from now on in place of the one open made, keeping the
    // clock: lets a caller wrap the clip to watch the pictures it hands out.
    // False, and nothing changes, when no movie is open or the picture size
    // differs. Kept for the saver's playback tests and benchmark, which reach
    // the element only after the saver's procedure made it; costs nothing unused.
    bool replaceClip(VideoClip* clip);

private:
    void prepareTexture();

    ph::Pointer<pr::VideoTexture> texture_;
    bool loaded_ = false;
    std::string path_;
    std::string secondName_;
    float playbackTime_ = 0.0f;
    ph::Pointer<VideoClip> clip_;
};

} // namespace wf
