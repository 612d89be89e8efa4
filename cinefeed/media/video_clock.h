#pragma once
#include "cinefeed/media/ivf_header.h"

namespace lks::media {

// Seconds covered by the frames of the header: frame count × scale ÷ rate,
// 0 when the rate is not positive.
float durationOf(const IvfHeader& header);

// The frame that belongs to `time`: time × rate ÷ scale truncated toward zero,
// held to 0…frame count − 1. -1 when the video has no frames. A time before
// the start (or not a number, or a zero scale or rate) shows frame 0.
int frameIndexAt(float time, const IvfHeader& header);

// The host-driven clock of one video.
class VideoClock {
 public:
  explicit VideoClock(float duration) : duration_(duration), endTime_(duration) {}

  // A negative end means the whole video; an end of 0 stays 0.
  void play(float start, float end);
  void setTime(float time) { currentTime_ = time; }
  // Advances a playing clock; passing the end time clamps to it and stops.
  // A clock standing at (or started beyond) its end time keeps playing and
  // does not move.
  void update(float elapsed);

  float currentTime() const { return currentTime_; }
  float endTime() const { return endTime_; }
  bool playing() const { return playing_; }

 private:
  float duration_;
  float currentTime_ = 0;
  float endTime_;
  bool playing_ = false;
};

}  // namespace lks::media
