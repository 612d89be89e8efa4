// The shipped DLL driven the way the game's player drives it: loaded with
// LoadLibrary, exports bound with GetProcAddress, Direct3D 9 textures passed
// as pointers (a recording test texture, and once a real device's texture).
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cstring>
#include <fstream>
#include <thread>

#include "cinefeed/file_system/tests/pack_image.h"
#include "cinefeed/media/tests/fixtures.h"
#include "cinefeed/media/tests/pam_image.h"
#include "cinefeed/media/tests/reference_picture.h"
#include "cinefeed/media/tests/win/media_plugin_api.h"
#include "cinefeed/media/tests/win/test_texture.h"
#include "testing/win/module_exports.h"
#include "testing/win/module_imports.h"

namespace {

using namespace lks::media::testing;

// Textures start out filled with this byte, so a changed byte in the row padding shows a write
// beyond the picture's width.
constexpr std::uint8_t fill = 0xCD;

// Loads the DLL once, on the first call, and hands the same instance to later callers. The tests
// therefore share its open videos and mounted pack, and each has to destroy or release what it
// opened. The expectation runs on each call, so a failed load is reported in each test that comes
// here, not just the first.
MediaPluginApi& plugin() {
  static MediaPluginApi api;
  static const bool loaded = api.load();
  EXPECT_TRUE(loaded) << "cinefeed.dll loads and binds all thirteen exports";
  return api;
}

std::int32_t createVideo(const std::string& path) {
  const std::wstring wide = MediaPluginApi::path(path);
  return plugin().createVideo(wide.c_str(), static_cast<std::int32_t>(wide.size()));
}

std::int32_t createFixtureVideo(const ClipFixture& clip) { return createVideo(fixturePath(std::string(clip.name) + ".ivf")); }

// The middle of a frame's display time at 30 frames per second. Frame 5 gives 5.5 / 30 = 0.1833 s,
// which times 30 truncates back to 5 even with a small rounding error; the exact boundary 5 / 30
// could fall to frame 4.
float timeOfFrame(int frame) { return (frame + 0.5f) / 30.0f; }

// Folds three checks into one number: 0 means the colours, the alpha and the padding all match. A
// wrong alpha or a touched padding byte gives 1000, larger than any difference between two bytes,
// so a comparison with 0 catches it.
int largestDifference(const ClipFixture& clip, int frame, const TestTexture& texture) {
  const ReferenceClip reference(fixturePath(std::string(clip.name) + ".i420"), clip.width, clip.height);
  const PictureDifference difference =
      compareBottomUp(reference, frame, texture.bytes.data(), texture.pitch, clip.width, clip.height, fill);
  return difference.alphaOk && difference.paddingOk ? difference.largest : 1000;
}

void writeFile(const std::string& path, const std::string& bytes) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}

std::string fileBytes(const std::string& path) {
  const std::vector<std::uint8_t> bytes = readBytes(path);
  return std::string(bytes.begin(), bytes.end());
}

TEST(CinefeedDll, ExportsTheThirteenNamesAndImportsOnlyKernel32AndTheCRuntime) {
  ASSERT_NE(plugin().module, nullptr);
  // Comparing whole sets fails on an extra export as well as on a missing one.
  EXPECT_EQ(moduleExportNames(plugin().module), MediaPluginApi::expectedExportNames());
  for (const std::string& name : moduleImportNames(plugin().module))
    EXPECT_TRUE(name == "KERNEL32.DLL" || name == "MSVCRT.DLL") << "imports " << name;
}

TEST(CinefeedDll, BooleansComeBackAsOneByteZeroOrOne) {
  // Read as a plain byte: any value but 0 and 1 would be a malformed bool.
  using IsPlayingByte = std::uint8_t(__cdecl*)(std::int32_t);
  // Called through a type that returns a plain byte, because a bool object holding anything but 0
  // or 1 is undefined to read and the compiler could hide the bad value.
  auto isPlaying = reinterpret_cast<IsPlayingByte>(reinterpret_cast<void*>(plugin().isVideoPlaying));
  const std::int32_t handle = createFixtureVideo(evenClip);
  ASSERT_GE(handle, 0);
  EXPECT_EQ(isPlaying(handle), 0);
  plugin().playVideo(handle, 0, -1);
  EXPECT_EQ(isPlaying(handle), 1);
  plugin().destroyVideo(handle);
  EXPECT_EQ(isPlaying(handle), 0);
}

// Pictures through the DLL: the lock asked for, and every pixel against the
// reference, for an even clip and an odd-sized one in a padded texture.
TEST(CinefeedDll, VideoFramesReachTheTextureExactly) {
  // The even clip has no padding, 32 * 4 = 128 bytes a row. The odd one has rows of 33 * 4 = 132
  // picture bytes followed by 28 of padding, a pitch of 160.
  for (const auto& [clip, pitch] : {std::pair{evenClip, 128}, std::pair{oddClip, 33 * 4 + 28}}) {
    SCOPED_TRACE(clip.name);
    const std::int32_t handle = createFixtureVideo(clip);
    ASSERT_GE(handle, 0);
    ASSERT_LE(handle, 32767);
    TestTexture texture(clip.width, clip.height, pitch, fill);
    plugin().setVideoTexture(handle, &texture);
    ASSERT_EQ(texture.locks.size(), 1u) << "setting the texture runs a pass";
    const TestTexture::Lock& lock = texture.locks[0];
    EXPECT_EQ(lock.level, 0u);
    EXPECT_TRUE(lock.hadRect && lock.rect.left == 0 && lock.rect.top == 0 && lock.rect.right == clip.width &&
                lock.rect.bottom == clip.height);
    EXPECT_EQ(lock.flags, static_cast<DWORD>(D3DLOCK_DISCARD));
    EXPECT_EQ(largestDifference(clip, 0, texture), 0);
    // Ahead, on to the last frame, then back to 1, so that both skipping forward and going back
    // must give exact pictures.
    for (int frame : {5, clip.frameCount - 1, 1}) {
      plugin().setVideoTime(handle, timeOfFrame(frame));
      plugin().renderEvent(1000);
      EXPECT_EQ(largestDifference(clip, frame, texture), 0) << "frame " << frame;
    }
    EXPECT_FALSE(texture.locked);
    // AddRef and Release count as unexpected too, so the plug-in takes no reference on the
    // texture. The texture must therefore outlive its video, which is why the video is destroyed
    // while the texture is still in scope.
    EXPECT_EQ(texture.unexpectedCalls, 0) << "only LockRect and UnlockRect are called";
    plugin().destroyVideo(handle);
  }
}

TEST(CinefeedDll, FrameAtTimeAndRenderEventIdentifiers) {
  const std::int32_t handle = createFixtureVideo(evenClip);
  TestTexture texture(32, 24);
  plugin().setVideoTexture(handle, &texture);
  struct Case {
    float time;
    int frame;
  };
  // At 30 frames per second 0.999 s is 29.97, so frame 29, and 1.0 s is frame 30. At 50 s the
  // index would be 1500, which is held to 39, the last of the clip's 40 frames.
  for (const Case c : {Case{0.999f, 29}, Case{1.0f, 30}, Case{50.0f, 39}}) {
    plugin().setVideoTime(handle, c.time);
    plugin().renderEvent(1000);
    EXPECT_EQ(largestDifference(evenClip, c.frame, texture), 0) << "time " << c.time;
  }
  const std::size_t locks = texture.locks.size();
  // Moving the time draws nothing by itself. Frame 39 must still be in the texture after events
  // 999 and 1001, although the clock now stands at 0.
  plugin().setVideoTime(handle, 0);
  plugin().renderEvent(999);
  plugin().renderEvent(1001);
  EXPECT_EQ(texture.locks.size(), locks) << "other events do nothing";
  EXPECT_EQ(largestDifference(evenClip, 39, texture), 0);
  // A pass whose lock fails must not count its frame as shown: once locks work again, the next
  // event has to draw frame 0 without a further setVideoTime.
  texture.failLocks = true;
  plugin().renderEvent(1000);
  EXPECT_EQ(largestDifference(evenClip, 39, texture), 0) << "a failed lock writes nothing";
  texture.failLocks = false;
  plugin().renderEvent(1000);
  EXPECT_EQ(largestDifference(evenClip, 0, texture), 0) << "back in time shows the earlier frame";
  plugin().destroyVideo(handle);
}

// The first call into a freshly loaded plug-in may be an export that opens
// nothing: it creates the manager and mounts "file" all the same (an upload
// pass over the empty table does nothing), the plug-in works from there on,
// and it unloads cleanly with a video still open. Each case loads a copy of
// the DLL, so that its manager is its own.
TEST(CinefeedDll, AnExportThatOpensNothingMayBeTheFirstCall) {
  struct Case {
    const char* what;
    void (*first)(MediaPluginApi&);
  };
  const Case cases[] = {
      {"MediaPluginReleasePack", [](MediaPluginApi& api) { api.releasePack(); }},
      {"UnityRenderEvent 1000", [](MediaPluginApi& api) { api.renderEvent(1000); }},
  };
  ASSERT_NE(plugin().module, nullptr);
  char loaded[MAX_PATH] = {};
  ASSERT_GT(GetModuleFileNameA(plugin().module, loaded, MAX_PATH), 0u);
  // Keeps the path up to and including its last backslash. Without a backslash the range is empty
  // and the copy lands in the current directory.
  const std::string folder(loaded, std::strrchr(loaded, '\\') ? std::strrchr(loaded, '\\') + 1 : loaded);
  const std::wstring video = L"file://" + MediaPluginApi::path(fixturePath("clip_32x24.ivf"));
  int copies = 0;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // The copy needs a path of its own, since loading a file that is already loaded returns the
    // existing module, with the manager the other tests have used.
    const std::string copy = folder + "cinefeed_first_call_" + std::to_string(copies++) + ".dll";
    ASSERT_TRUE(CopyFileA(loaded, copy.c_str(), FALSE));
    MediaPluginApi fresh;
    ASSERT_TRUE(fresh.load(copy.c_str()));
    ASSERT_NE(fresh.module, plugin().module);
    c.first(fresh);
    const std::int32_t handle = fresh.createVideo(video.c_str(), static_cast<std::int32_t>(video.size()));
    EXPECT_GE(handle, 0) << "\"file\" is mounted";
    TestTexture texture(32, 24);
    fresh.setVideoTexture(handle, &texture);
    fresh.setVideoTime(handle, timeOfFrame(12));
    fresh.renderEvent(1000);
    EXPECT_EQ(largestDifference(evenClip, 12, texture), 0);
    // The video is left open on purpose. The texture it points to stays in scope until after the
    // unload.
    EXPECT_TRUE(FreeLibrary(fresh.module)) << "unloads with the video open";
    // Windows refuses to delete a DLL that is still loaded, so this has to follow FreeLibrary.
    EXPECT_TRUE(DeleteFileA(copy.c_str()));
  }
}

TEST(CinefeedDll, ClockAndInfoThroughTheExports) {
  const std::int32_t handle = createFixtureVideo(evenClip);
  std::int32_t width = 0, height = 0, scale = 0, rate = 0, frames = 0;
  float duration = 0;
  // The range 2 to 5 lies past the clip's own 1.33 s, yet the clock follows it: 2 + 1 = 3 is still
  // playing, and the later update by 10 reaches the end at 5 and stops.
  plugin().playVideo(handle, 2, 5);
  plugin().updateVideo(handle, 1);
  plugin().getVideoInfo(handle, &width, &height, &scale, &rate, &frames, &duration);
  EXPECT_EQ(width, 32);
  EXPECT_EQ(height, 24);
  EXPECT_EQ(scale, 1);
  EXPECT_EQ(rate, 30);
  EXPECT_EQ(frames, 40);
  EXPECT_FLOAT_EQ(duration, 40.0f / 30.0f);
  EXPECT_TRUE(plugin().isVideoPlaying(handle));
  plugin().updateVideo(handle, 10);
  EXPECT_FALSE(plugin().isVideoPlaying(handle));
  plugin().playVideo(handle, 0, 0);
  plugin().updateVideo(handle, 1);
  EXPECT_TRUE(plugin().isVideoPlaying(handle)) << "play(0, 0) stays playing";
  plugin().destroyVideo(handle);
  // Destroying a handle that is already gone must do no harm; the checks below go on using the
  // dead handle.
  plugin().destroyVideo(handle);

  // Starting from -5, a value no real clip would report, shows that a dead handle leaves all six
  // outputs unwritten.
  std::int32_t untouched[5] = {-5, -5, -5, -5, -5};
  float untouchedDuration = -5;
  plugin().getVideoInfo(handle, &untouched[0], &untouched[1], &untouched[2], &untouched[3], &untouched[4],
                        &untouchedDuration);
  for (std::int32_t value : untouched) EXPECT_EQ(value, -5);
  EXPECT_EQ(untouchedDuration, -5);
  EXPECT_FALSE(plugin().isVideoPlaying(handle));
  plugin().setVideoTexture(handle, nullptr);
  EXPECT_EQ(createVideo(fixturePath("missing.ivf")), -1);
}

TEST(CinefeedDll, PathLengthCountsCodeUnits) {
  // The text runs on past the counted length and no terminator stands at the end of the real path,
  // so reading up to the null would look for a file that does not exist. Zero units or a null
  // pointer must give -1.
  const std::wstring path = MediaPluginApi::path(fixturePath("clip_32x24.ivf") + "-not-part-of-it");
  const std::int32_t length = static_cast<std::int32_t>(fixturePath("clip_32x24.ivf").size());
  const std::int32_t handle = plugin().createVideo(path.c_str(), length);
  EXPECT_GE(handle, 0);
  plugin().destroyVideo(handle);
  EXPECT_EQ(plugin().createVideo(path.c_str(), 0), -1);
  EXPECT_EQ(plugin().createVideo(nullptr, 5), -1);
}

TEST(CinefeedDll, PacksMountReplaceAndOutliveTheirRelease) {
  lks::file_system::testing::PackImage pack;
  // Entries go in with mixed case and are asked for below as "clips/even.ivf" and
  // "IMAGES/opaque.webp", so the lookup has to ignore case.
  pack.add(u"Clips/Even.ivf", fileBytes(fixturePath("clip_32x24.ivf")), 3);
  pack.add(u"Images/Opaque.webp", fileBytes(fixturePath("opaque_64x32.webp")));
  writeFile("media_test.pack", pack.bytes());
  const std::wstring missing = L"missing.pack";
  const std::wstring good = L"file://media_test.pack";
  const std::wstring entry = L"pack://clips/even.ivf";

  EXPECT_FALSE(plugin().usePack(missing.c_str(), static_cast<std::int32_t>(missing.size())));
  EXPECT_EQ(plugin().createVideo(entry.c_str(), static_cast<std::int32_t>(entry.size())), -1);
  EXPECT_TRUE(plugin().usePack(good.c_str(), static_cast<std::int32_t>(good.size())));
  const std::int32_t handle = plugin().createVideo(entry.c_str(), static_cast<std::int32_t>(entry.size()));
  ASSERT_GE(handle, 0);
  const std::wstring image = L"pack://IMAGES/opaque.webp";
  std::int32_t width = 0, height = 0;
  EXPECT_TRUE(plugin().getTextureInfo(image.c_str(), static_cast<std::int32_t>(image.size()), &width, &height));
  EXPECT_EQ(width, 64);
  EXPECT_EQ(height, 32);

  TestTexture texture(32, 24);
  plugin().setVideoTexture(handle, &texture);
  // The video was opened before the release and must keep reading its entry: frames 20 and 39 are
  // still drawn afterwards, while a new open from the pack fails. The second release finds nothing
  // mounted and must be harmless.
  plugin().releasePack();
  plugin().releasePack();
  EXPECT_EQ(plugin().createVideo(entry.c_str(), static_cast<std::int32_t>(entry.size())), -1);
  for (int frame : {20, 39}) {
    plugin().setVideoTime(handle, timeOfFrame(frame));
    plugin().renderEvent(1000);
    EXPECT_EQ(largestDifference(evenClip, frame, texture), 0) << "frame " << frame << " after the release";
  }
  plugin().destroyVideo(handle);
}

TEST(CinefeedDll, ImagesDecodeIntoTheTexture) {
  for (const char* name : {"opaque_64x32", "alpha_16x8"}) {
    SCOPED_TRACE(name);
    const PamImage reference = readPam(fixturePath(std::string(name) + ".pam"));
    const std::wstring path = MediaPluginApi::path(fixturePath(std::string(name) + ".webp"));
    const auto length = static_cast<std::int32_t>(path.size());
    std::int32_t width = 0, height = 0;
    ASSERT_TRUE(plugin().getTextureInfo(path.c_str(), length, &width, &height));
    ASSERT_EQ(width, reference.width);
    ASSERT_EQ(height, reference.height);
    // Each row gets 8 bytes of padding, so the 16-pixel image has a pitch of 72 bytes, of which
    // the last 8 must keep the fill value.
    TestTexture texture(width, height, width * 4 + 8, fill);
    ASSERT_TRUE(plugin().getTextureData(path.c_str(), length, &texture));
    ASSERT_EQ(texture.locks.size(), 1u);
    EXPECT_EQ(texture.locks[0].flags, static_cast<DWORD>(D3DLOCK_DISCARD));
    EXPECT_EQ(texture.locks[0].rect.right, width);
    EXPECT_EQ(texture.locks[0].rect.bottom, height);
    for (int y = 0; y < height; ++y) {
      for (int x = 0; x < width; ++x) {
        const std::uint8_t* rgba = reference.pixel(x, y);
        // Row y of the reference belongs in row y of the texture; images are not flipped the way
        // video frames are. The channel order does change, since an A8R8G8B8 pixel lies in memory
        // as blue, green, red, alpha.
        const std::uint8_t* bgra = texture.row(y) + 4 * x;
        ASSERT_TRUE(bgra[0] == rgba[2] && bgra[1] == rgba[1] && bgra[2] == rgba[0] && bgra[3] == rgba[3])
            << x << "," << y;
      }
      for (int byte = width * 4; byte < texture.pitch; ++byte) ASSERT_EQ(texture.row(y)[byte], fill);
    }
  }
  writeFile("empty.webp", "");
  const std::wstring empty = L"empty.webp";
  std::int32_t width = -1, height = -1;
  // The length 10 is the number of characters in "empty.webp". An empty file must fail without
  // touching the outputs, so width keeps its -1.
  EXPECT_FALSE(plugin().getTextureInfo(empty.c_str(), 10, &width, &height));
  EXPECT_EQ(width, -1);
  TestTexture texture(4, 4);
  EXPECT_FALSE(plugin().getTextureData(empty.c_str(), 10, &texture));
  const std::wstring opaque = MediaPluginApi::path(fixturePath("opaque_64x32.webp"));
  EXPECT_FALSE(plugin().getTextureData(opaque.c_str(), static_cast<std::int32_t>(opaque.size()), nullptr));
  // The failed decode must not have locked the texture, since a lock with D3DLOCK_DISCARD would
  // already give up its old contents.
  EXPECT_TRUE(texture.locks.empty());
}

TEST(CinefeedDll, RenderThreadAndScriptThreadRunTogether) {
  std::atomic<bool> stop{false};
  std::thread render([&] {
    while (!stop) plugin().renderEvent(1000);
  });
  // Sized once and never grown, because the plug-in holds pointers to the elements while the
  // render thread draws into them.
  std::vector<TestTexture> textures(3, TestTexture(32, 24));
  std::int32_t handles[3] = {-1, -1, -1};
  int rounds = 0;
  const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(2);
  while (std::chrono::steady_clock::now() < until) {
    const int slot = rounds++ % 3;
    // In the first three rounds the slot still holds -1, so this also checks that destroying an
    // invalid handle is ignored.
    plugin().destroyVideo(handles[slot]);
    handles[slot] = createFixtureVideo(evenClip);
    plugin().setVideoTexture(handles[slot], &textures[slot]);
    plugin().playVideo(handles[slot], 0, -1);
    for (int step = 0; step < 5; ++step) {
      plugin().updateVideo(handles[slot], 0.05f);
      // Moves the clock of a neighbouring video while the render thread may be drawing it. In the
      // first two rounds that neighbour is still -1. The slot's own video advances at most 5 *
      // 0.05 = 0.25 s, well short of its 1.33 s, so it must still be playing.
      plugin().setVideoTime(handles[(slot + 1) % 3], static_cast<float>(rounds % 40) / 30.0f);
      EXPECT_TRUE(plugin().isVideoPlaying(handles[slot]));
    }
  }
  stop = true;
  // The render thread has to be finished before the pixels are compared, since it writes to the
  // same memory. What follows checks that frames 0, 7 and 14 are exact after all the contention.
  render.join();
  for (int slot = 0; slot < 3; ++slot) {
    plugin().setVideoTime(handles[slot], timeOfFrame(7 * slot));
    plugin().renderEvent(1000);
    EXPECT_EQ(largestDifference(evenClip, 7 * slot, textures[slot]), 0) << "slot " << slot;
    plugin().destroyVideo(handles[slot]);
  }
}

}  // namespace
