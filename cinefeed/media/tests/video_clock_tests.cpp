/*
 * Checks the arithmetic that turns a playback time into a picture: frame index for a time, clip
 * duration, and the clock moved by play, update and setTime. The first two run on headers built in
 * memory with just rate, scale and frame count filled in, so no clip file is read. The clock cases
 * are scripts of steps run in order on one clock, with time and play state compared after each
 * step.
 */
#include "cinefeed/media/video_clock.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace lks::media {
namespace {

IvfHeader headerOf(std::int32_t rate, std::int32_t scale, std::int32_t frames) {
  IvfHeader header;
  header.rate = rate;
  header.scale = scale;
  header.frameCount = frames;
  return header;
}

// For example 0.999 * 30 = 29.97 gives frame 29, and 1 * 30000 / 1001 = 29.97 also gives 29. The
// float nearest 3.3 lies just below it, so its exact product with 30 is a little under 99; the
// expected 99 relies on rounding to single precision.
TEST(FrameIndexAt, TruncatesTimeTimesRateOverScaleAndHoldsToTheLastFrame) {
  struct Case {
    float time;
    IvfHeader header;
    int frame;
  };
  // Converting NaN, infinity or 1e30 to int is undefined in C++, so these inputs need their answer
  // chosen before the conversion: 0 for NaN, the last frame for too large a time.
  const float nan = std::numeric_limits<float>::quiet_NaN();
  const Case cases[] = {
      {0.0f, headerOf(30, 1, 100), 0},
      {0.999f, headerOf(30, 1, 100), 29},
      {1.0f, headerOf(30, 1, 100), 30},
      {1.0f, headerOf(30000, 1001, 100), 29},
      {3.3f, headerOf(30, 1, 100), 99},
      {1e30f, headerOf(30, 1, 100), 99},
      {INFINITY, headerOf(30, 1, 100), 99},
      {-0.5f, headerOf(30, 1, 100), 0},
      {nan, headerOf(30, 1, 100), 0},
      {5.0f, headerOf(30, 1, 0), -1},
      {5.0f, headerOf(30, 1, -3), -1},
      {5.0f, headerOf(0, 1, 10), 0},
      {5.0f, headerOf(30, 0, 10), 0},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(frameIndexAt(c.time, c.header), c.frame)
        << "time " << c.time << " rate " << c.header.rate << " scale " << c.header.scale << " count "
        << c.header.frameCount;
  }
}

TEST(DurationOf, IsFrameCountTimesScaleOverRate) {
  EXPECT_FLOAT_EQ(durationOf(headerOf(30, 1, 45)), 1.5f);
  EXPECT_FLOAT_EQ(durationOf(headerOf(30000, 1001, 300)), 10.01f);
  EXPECT_FLOAT_EQ(durationOf(headerOf(0, 1, 45)), 0.0f);
  // The product no longer fits 32 bits.
  EXPECT_FLOAT_EQ(durationOf(headerOf(1, 65536, 65536)), 4294967296.0f);
}

TEST(VideoClock, FollowsPlayUpdateAndSetTime) {
  // For play, a is the start and b the end; update and setTime read a alone, and their b is
  // filler. The last two fields are what the clock must report after the step.
  struct Step {
    enum Kind { play, update, setTime } kind;
    float a;
    float b;
    float time;
    bool playing;
  };
  struct Case {
    const char* what;
    std::vector<Step> steps;
  };
  const Case cases[] = {
      {"created stopped at 0; update does nothing", {{Step::update, 1, 0, 0, false}}},
      {"negative end means the whole duration",
       {{Step::play, 0, -1, 0, true}, {Step::update, 9, 0, 9, true}, {Step::update, 2, 0, 10, false}}},
      {"play(2, 5) then update",
       {{Step::play, 2, 5, 2, true}, {Step::update, 1, 0, 3, true}, {Step::update, 10, 0, 5, false},
        {Step::update, 1, 0, 5, false}}},
      {"play(0, 0) stays playing at 0", {{Step::play, 0, 0, 0, true}, {Step::update, 1, 0, 0, true}}},
      {"start beyond end stays playing", {{Step::play, 6, 5, 6, true}, {Step::update, 1, 0, 6, true}}},
      {"set time keeps the play state",
       {{Step::play, 0, 5, 0, true}, {Step::setTime, 4.5f, 0, 4.5f, true}, {Step::update, 1, 0, 5, false},
        {Step::setTime, 1, 0, 1, false}}},
  };
  for (const Case& c : cases) {
    // A new 10-second clock per case keeps one script's state out of the next.
    VideoClock clock(10.0f);
    for (const Step& step : c.steps) {
      if (step.kind == Step::play) clock.play(step.a, step.b);
      if (step.kind == Step::update) clock.update(step.a);
      if (step.kind == Step::setTime) clock.setTime(step.a);
      EXPECT_FLOAT_EQ(clock.currentTime(), step.time) << c.what;
      EXPECT_EQ(clock.playing(), step.playing) << c.what;
    }
  }
}

}  // namespace
}  // namespace lks::media
