// The host's two threads at once: a rendering thread issuing upload passes
// while the script thread creates, plays, updates, queries and destroys
// videos. Meant to run under ThreadSanitizer too.
#include "cinefeed/media/media_player.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <thread>

#include "cinefeed/media/tests/fixtures.h"
#include "cinefeed/media/tests/memory_texture.h"
#include "cinefeed/media/tests/reference_picture.h"

namespace lks::media {
namespace {

using namespace lks::media::testing;

// MemoryTexture has no synchronisation of its own, so the player must keep the passes of both
// threads apart: attaching a texture runs a pass on the script thread while the other loops over
// uploadAll.
TEST(MediaPlayerThreads, ScriptAndRenderThreadsShareTheTable) {
  MemoryTextureAccess textures;
  MediaPlayer player(textures);
  const std::wstring path = widen(fixturePath("clip_32x24.ivf"));
  std::atomic<bool> stop{false};
  std::atomic<int> passes{0};
  std::thread render([&] {
    while (!stop) {
      player.uploadAll();
      ++passes;
    }
  });

  // The player keeps pointers to these elements, so the vector must not be resized while videos
  // use it.
  std::vector<MemoryTexture> texturesInUse(4, MemoryTexture(32, 24));
  int handles[4] = {-1, -1, -1, -1};
  int rounds = 0;
  bool consistent = true;
  const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(2);
  while (std::chrono::steady_clock::now() < until) {
    const int slot = rounds++ % 4;
    // In the first four rounds the handle is still -1, and the call does nothing.
    player.destroyVideo(handles[slot]);
    handles[slot] = player.createVideo(path);
    player.setVideoTexture(handles[slot], &texturesInUse[slot]);
    // Starts at 0, 0.3 or 0.6 s. Five updates add 0.2 s, so the video is at 0.8 s at most, short
    // of its 1.33 s end, and must still be playing at each check.
    player.playVideo(handles[slot], static_cast<float>(rounds % 3) * 0.3f, -1);
    for (int step = 0; step < 5; ++step) {
      player.updateVideo(handles[slot], 0.04f);
      player.setVideoTime(handles[(slot + 1) % 4], static_cast<float>(rounds % 40) / 30.0f);
      VideoInfo info;
      if (player.videoInfo(handles[slot], info))
        consistent = consistent && info.width == 32 && info.height == 24 && info.frameCount == 40;
      consistent = consistent && player.isVideoPlaying(handles[slot]);
      std::this_thread::yield();
    }
  }
  stop = true;
  render.join();
  EXPECT_TRUE(consistent);
  EXPECT_GT(passes.load(), 0);
  // More than four rounds means that a slot was reused and a real video destroyed while passes
  // were running.
  EXPECT_GT(rounds, 4);

  // After the storm every remaining video still shows the frame of its time.
  const ReferenceClip reference(fixturePath("clip_32x24.i420"), 32, 24);
  for (int slot = 0; slot < 4; ++slot) {
    if (handles[slot] < 0) continue;
    // Slots show frames 0, 3, 6 and 9, so a picture written into the wrong texture is noticed.
    player.setVideoTime(handles[slot], (3 * slot + 0.5f) / 30.0f);
  }
  player.uploadAll();
  for (int slot = 0; slot < 4; ++slot) {
    MemoryTexture& texture = texturesInUse[slot];
    EXPECT_EQ(texture.overlappingLocks, 0) << "slot " << slot;
    EXPECT_FALSE(texture.locked) << "slot " << slot;
    if (handles[slot] < 0) continue;
    EXPECT_EQ(compareBottomUp(reference, 3 * slot, texture.bytes.data(), 128, 32, 24, 0xCD).largest, 0)
        << "slot " << slot;
  }
}

}  // namespace
}  // namespace lks::media
