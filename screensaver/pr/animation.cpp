/*
 * Turns elapsed time into frame steps and points the sprite's source rectangle at the current
 * frame. update() gathers time while playing and hands the new number to setFrame(), where
 * framePlace() reduces it and finds its place in the texture.
 */
#include "screensaver/pr/animation.h"

#include "screensaver/pr/animation_frames.h"

#include <cmath>

namespace pr {

Animation::Animation(Texture* texture, float frameRate, float x, float y, float width, float height)
    : Sprite(texture, x, y, width, height)
{
    if (frameRate != 0)
        secondsPerFrame_ = 1.0f / frameRate;
    setHotSpot(width / 2, height / 2);
    setFrame(0);
}

void Animation::setFrame(int32_t n)
{
    if (!texture_)
        return;
    FramePlace place = framePlace(n, frameCount_, texture_->imageWidth(), frame_.x, frame_.y,
                                  frame_.width, frame_.height);
    currentFrame_ = place.frame;
    showRectAt(place.x, place.y);
}

void Animation::setFrameCount(int32_t count)
{
    frameCount_ = count < 1 ? 1 : count;
}

void Animation::update(float seconds)
{
    // Written as a negated comparison so that a frame time that is not a number stops here too.
    if (!playing_ || !(secondsPerFrame_ > 0))
        return;
    elapsed_ += seconds;
    if (!std::isfinite(elapsed_))
        elapsed_ = 0;
    if (!(elapsed_ >= secondsPerFrame_))
        return;
    // All the frames that are due at once, so a long pause costs one step.
    double steps = std::floor(elapsed_ / secondsPerFrame_);
    // The remainder is kept for the next call: at 0.1 seconds per frame, 0.35 elapsed gives 3
    // steps and leaves about 0.05.
    elapsed_ -= static_cast<float>(steps * secondsPerFrame_);
    // Reduced before the cast, so a huge step count still fits the integer. With 4 frames, 9 steps
    // from frame 2 become 1 and show frame 3.
    int64_t advance = static_cast<int64_t>(std::fmod(steps, double(frameCount_))) * direction_;
    setFrame(static_cast<int32_t>((currentFrame_ + advance) % frameCount_));
}

} // namespace pr
