#include "cinefeed/media/video_clock.h"

#include <cmath>
#include <cstdint>

namespace lks::media {

float durationOf(const IvfHeader& header) {
  if (header.rate <= 0) return 0;
  const auto units = static_cast<std::int64_t>(header.frameCount) * header.scale;
  return static_cast<float>(units) / static_cast<float>(header.rate);
}

int frameIndexAt(float time, const IvfHeader& header) {
  if (header.frameCount <= 0) return -1;
  const int last = header.frameCount - 1;
  if (header.rate <= 0 || header.scale <= 0) return 0;
  // In float, as the clock keeps time; an overflow becomes infinity and is held
  // to the last frame before any conversion to int.
  const float position = time * static_cast<float>(header.rate) / static_cast<float>(header.scale);
  if (!(position > 0)) return 0;
  if (position >= last) return last;
  return static_cast<int>(position);
}

void VideoClock::play(float start, float end) {
  playing_ = true;
  currentTime_ = start;
  endTime_ = end < 0 ? duration_ : end;
}

void VideoClock::update(float elapsed) {
  if (!playing_ || !(endTime_ > currentTime_)) return;
  currentTime_ += elapsed;
  if (currentTime_ > endTime_) {
    currentTime_ = endTime_;
    playing_ = false;
  }
}

}  // namespace lks::media
