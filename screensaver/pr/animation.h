#pragma once

#include "screensaver/pr/sprite.h"

namespace pr {

// A sprite that steps through frames laid out in its texture, left to right
// and then top to bottom from its source position. The hot spot is its centre.
class Animation : public Sprite {
public:
    // A frame rate of 0 means one second per frame.
    Animation(Texture* texture, float frameRate, float x, float y, float width, float height);

    // Shows frame n (reduced into the frame count); nothing without a texture.
    void setFrame(int32_t n);
    void setFrameCount(int32_t count);
    // Advances frames while playing.
    void update(float seconds);
    void play() { playing_ = true; }
    void stop() { playing_ = false; }

    int32_t frame() const { return currentFrame_; }
    int32_t frameCount() const { return frameCount_; }

private:
    bool playing_ = false;
    int8_t direction_ = 1;
    float secondsPerFrame_ = 1.0f;
    float elapsed_ = 0;
    int32_t mode_ = 4;
    int32_t frameCount_ = 1;
    int32_t currentFrame_ = -1;
};

} // namespace pr
