#include "cinefeed/media/media_player.h"

#include <gtest/gtest.h>

#include <set>

#include "cinefeed/file_system/file_system_manager.h"
#include "cinefeed/file_system/little_endian.h"
#include "cinefeed/file_system/pack_file_system.h"
#include "cinefeed/file_system/tests/pack_image.h"
#include "cinefeed/file_system/tests/temp_dir.h"
#include "cinefeed/media/media_player_video.h"
#include "cinefeed/media/tests/fixtures.h"
#include "cinefeed/media/tests/memory_texture.h"
#include "cinefeed/media/tests/reference_picture.h"

namespace lks::media {
namespace {

using namespace lks::media::testing;
using file_system::testing::TempDir;
using file_system::testing::widePath;
using file_system::testing::writeFile;

// Marks bytes that nothing has written. It must equal MemoryTexture's default fill, because many
// textures below are built without naming one and are still checked against this value.
constexpr std::uint8_t fill = 0xCD;

// Aims at the middle of a frame's 1/30 s slot, so float rounding cannot tip the time into a
// neighbour: frame 3 gives 3.5 / 30 = 0.1167 s, which maps back to 3.5 and so to frame 3.
float timeOfFrame(int frame) { return (frame + 0.5f) / 30.0f; }

// The frames of an IVF file, to be changed and written out again.
struct IvfFrames {
  // The 32 bytes of the file header, kept as they were read; a frame count in them is not adjusted
  // when `frames` changes.
  std::string header;
  std::vector<std::string> frames;

  // Walks the records after the 32-byte header. Each has a 12-byte header whose first four bytes
  // are the data size, so a record of 100 bytes moves `at` by 112. The loop ends when fewer than
  // 12 bytes remain.
  static IvfFrames of(const std::string& file) {
    IvfFrames ivf;
    ivf.header = file.substr(0, 32);
    for (std::size_t at = 32; at + 12 <= file.size();) {
      const std::size_t size = file_system::readLittleEndian32(file.data() + at);
      ivf.frames.push_back(file.substr(at + 12, size));
      at += 12 + size;
    }
    return ivf;
  }
  // Writes each size from the frame's present length, so a frame that a test shortened still
  // leaves the following records where a reader expects them. The 8-byte timestamps are not kept
  // from the source file: they become the frame index, low half first.
  std::string bytes() const {
    std::string out = header;
    for (std::size_t frame = 0; frame < frames.size(); ++frame) {
      file_system::appendLittleEndian32(out, static_cast<std::uint32_t>(frames[frame].size()));
      file_system::appendLittleEndian32(out, static_cast<std::uint32_t>(frame));
      file_system::appendLittleEndian32(out, 0);
      out += frames[frame];
    }
    return out;
  }
  // Width and height are 16-bit little-endian fields at offsets 12 and 14: a width of 300 (0x012C)
  // is stored as 2C 01. The size coded inside the key frames stays as it was, which is how header
  // and pictures are made to disagree.
  void setPictureSize(int width, int height) {
    header[12] = static_cast<char>(width & 0xFF);
    header[13] = static_cast<char>(width >> 8);
    header[14] = static_cast<char>(height & 0xFF);
    header[15] = static_cast<char>(height >> 8);
  }
  // Bit 0 of a VP8 frame tag is clear on key frames.
  bool isKeyFrame(int frame) const { return (frames[static_cast<std::size_t>(frame)][0] & 1) == 0; }
};

// Returns a string because IvfFrames and writeFile work on strings; the bytes are copied
// unchanged, zeros included.
std::string fixtureBytes(const std::string& name) {
  const std::vector<std::uint8_t> bytes = readBytes(fixturePath(name));
  return std::string(bytes.begin(), bytes.end());
}

// GoogleTest builds a new fixture for each test, so no video or lock count carries over.
// `textures` is declared before `player` because members are constructed in that order and
// destroyed in reverse: the player gets a finished accessor and goes away before it does.
class MediaPlayerTest : public ::testing::Test {
 protected:
  int create(const ClipFixture& clip) { return player.createVideo(widen(fixturePath(std::string(clip.name) + ".ivf"))); }

  // Shows `frame` of the clip in the texture and compares it with the reference.
  PictureDifference show(int handle, const ClipFixture& clip, MemoryTexture& texture, int frame) {
    // Setting the time does not put a picture in the texture; the pass that follows does.
    player.setVideoTime(handle, timeOfFrame(frame));
    player.uploadAll();
    const ReferenceClip reference(fixturePath(std::string(clip.name) + ".i420"), clip.width, clip.height);
    return compareBottomUp(reference, frame, texture.bytes.data(), texture.pitch, clip.width, clip.height, fill);
  }

  MemoryTextureAccess textures;
  MediaPlayer player{textures};
};

// Every frame of both clips, in order, then jumps forward and back: each
// picture equals the reference decoder's frame converted by the formula.
TEST_F(MediaPlayerTest, EveryFrameMatchesTheReferencePicture) {
  // One clip has even and one odd dimensions; with odd ones the chroma planes are rounded up, so
  // the last column and row have a chroma sample to themselves.
  for (const ClipFixture& clip : {evenClip, oddClip}) {
    // The second pitch leaves 12 spare bytes after each row, which paddingOk requires to keep the
    // fill: a 32-pixel row covers 128 of 140 bytes.
    for (const int pitch : {clip.width * 4, clip.width * 4 + 12}) {
      SCOPED_TRACE(::testing::Message() << clip.name << " pitch " << pitch);
      const int handle = create(clip);
      ASSERT_GE(handle, 0);
      MemoryTexture texture(clip.width, clip.height, pitch, fill);
      player.setVideoTexture(handle, &texture);
      std::vector<int> order;
      for (int frame = 0; frame < clip.frameCount; ++frame) order.push_back(frame);
      // For 40 frames this asks for 39, 2, 7, 3, 0, 38. The first repeats the frame just shown;
      // the others go both ways. Inter frames build on earlier pictures, so going back cannot
      // simply continue from the decoder's current state.
      for (int frame : {clip.frameCount - 1, 2, 7, 3, 0, clip.frameCount - 2}) order.push_back(frame);
      for (int frame : order) {
        const PictureDifference difference = show(handle, clip, texture, frame);
        EXPECT_EQ(difference.largest, 0) << "frame " << frame << ", " << difference.differing << " pixels differ";
        EXPECT_TRUE(difference.alphaOk) << "frame " << frame;
        EXPECT_TRUE(difference.paddingOk) << "frame " << frame;
      }
      ASSERT_FALSE(texture.locks.empty());
      // The locked rectangle is given in pixels of the picture, so it must not grow with the wider
      // pitch.
      EXPECT_EQ(texture.locks.back().width, clip.width);
      EXPECT_EQ(texture.locks.back().height, clip.height);
      // The texture ends with this loop body but the player lives on, and a later pass covers
      // every video it still holds.
      player.destroyVideo(handle);
    }
  }
}

// The frame is the time multiplied by the rate, rounded down and held within the clip: 0.999 s
// gives 29.97 and so 29, 1.0 s gives 30, 100 s would be 3000 and becomes 39, and -2 s becomes 0.
TEST_F(MediaPlayerTest, TimeMapsToFramesAndStaysAtTheLastFrame) {
  const int handle = create(evenClip);
  MemoryTexture texture(evenClip.width, evenClip.height);
  const ReferenceClip reference(fixturePath("clip_32x24.i420"), evenClip.width, evenClip.height);
  player.setVideoTexture(handle, &texture);
  struct Case {
    float time;
    int frame;
  };
  for (const Case c : {Case{0.999f, 29}, Case{1.0f, 30}, Case{0.0f, 0}, Case{100.0f, 39}, Case{-2.0f, 0}}) {
    player.setVideoTime(handle, c.time);
    player.uploadAll();
    EXPECT_EQ(compareBottomUp(reference, c.frame, texture.bytes.data(), texture.pitch, 32, 24, fill).largest, 0)
        << "time " << c.time << " shows frame " << c.frame;
  }
}

TEST_F(MediaPlayerTest, PlayingAdvancesThePictureWithTheClock) {
  const int handle = create(evenClip);
  MemoryTexture texture(evenClip.width, evenClip.height);
  const ReferenceClip reference(fixturePath("clip_32x24.i420"), 32, 24);
  player.setVideoTexture(handle, &texture);
  player.playVideo(handle, 0, -1);
  // The clip lasts 40 / 30 = 1.33 s, about 27 steps of 0.05 s. The limit of 50 steps (2.5 s) ends
  // the loop even if playback does not stop, and the next check then reports it.
  for (int step = 0; step < 50 && player.isVideoPlaying(handle); ++step) player.updateVideo(handle, 0.05f);
  EXPECT_FALSE(player.isVideoPlaying(handle)) << "stops at the end of the clip";
  player.uploadAll();
  EXPECT_EQ(compareBottomUp(reference, 39, texture.bytes.data(), texture.pitch, 32, 24, fill).largest, 0);
}

// A pass whose write fails leaves the picture owed. A refused lock may be
// over on the next pass, so every pass tries again. A pitch that cannot hold
// a row (a texture of another format, say) stays so: after one lock that
// writes nothing, that texture is not locked again at the full pass rate,
// only once it is set again.
TEST_F(MediaPlayerTest, AFailedWriteLeavesThePictureToALaterPass) {
  struct Case {
    const char* what;
    bool failLock;
    int pitch;  // of the first passes
    std::size_t locksWhileFailing;  // over the second and third pass
    bool setAgain;  // the texture has to be set again to be tried
  };
  for (const Case c : {Case{"lock refused", true, 128, 2, false}, Case{"pitch too small", false, 124, 0, true},
                       Case{"pitch of 16-bit pixels", false, 64, 0, true}}) {
    SCOPED_TRACE(c.what);
    const auto stream = file_system::FileSystemManager::instance().openInput(widen(fixturePath("clip_32x24.ivf")));
    MediaPlayer::Video video(stream);
    MemoryTexture texture(32, 24, c.pitch);
    const ReferenceClip reference(fixturePath("clip_32x24.i420"), 32, 24);
    video.setTime(timeOfFrame(10));
    video.uploadFrame(textures);
    EXPECT_EQ(video.lastDecodedFrame(), -1) << "no texture: nothing decoded";
    EXPECT_EQ(textures.nullLocks, 0) << "a null texture is never locked";
    video.setTexture(&texture);
    texture.failLocks = c.failLock;
    video.uploadFrame(textures);
    EXPECT_EQ(video.lastDecodedFrame(), 10);
    EXPECT_EQ(texture.locks.size(), 1u);
    EXPECT_EQ(std::count(texture.bytes.begin(), texture.bytes.end(), fill), c.pitch * 24) << "nothing written";
    // The same frame again, then a new one: the clock goes on either way.
    for (const int frame : {10, 12}) {
      video.setTime(timeOfFrame(frame));
      video.uploadFrame(textures);
    }
    EXPECT_EQ(video.lastDecodedFrame(), 12);
    EXPECT_EQ(texture.locks.size(), 1u + c.locksWhileFailing);

    // The texture can take the picture now; the one decoded above is still owed.
    texture.failLocks = false;
    texture.pitch = 128;
    texture.bytes.assign(128 * 24, fill);
    const std::size_t locksBefore = texture.locks.size();
    if (c.setAgain) {
      video.uploadFrame(textures);
      EXPECT_EQ(texture.locks.size(), locksBefore) << "not until the texture is set again";
      video.setTexture(&texture);
    }
    video.uploadFrame(textures);
    EXPECT_EQ(texture.locks.size(), locksBefore + 1) << "the owed picture is written";
    EXPECT_EQ(compareBottomUp(reference, 12, texture.bytes.data(), 128, 32, 24, fill).largest, 0);
    EXPECT_EQ(texture.unlocks, c.failLock ? 1 : 2) << "every lock taken is given back";
  }
}

// The lock discards the texture's contents, so a pass locks only when it has
// a picture the texture does not hold yet: at a 60 Hz pass rate over a 30 fps
// clip, every other pass writes nothing.
TEST_F(MediaPlayerTest, APassLocksOnlyForAPictureTheTextureDoesNotHold) {
  const int handle = create(evenClip);
  MemoryTexture texture(32, 24);
  // With scribbling on, a lock that is not followed by a full write spoils the picture, so the
  // comparisons catch it as well as the lock counts.
  texture.scribbleOnLock = true;
  const ReferenceClip reference(fixturePath("clip_32x24.i420"), 32, 24);
  player.setVideoTexture(handle, &texture);
  ASSERT_EQ(texture.locks.size(), 1u) << "the first pass writes frame 0";
  int shown = 0;
  // Attaching the texture stood for pass 0, so counting starts at 1. The ten extra passes run past
  // the end of the clip, where the frame stays 39 and no further lock is allowed.
  for (int pass = 1; pass < 2 * evenClip.frameCount + 10; ++pass) {
    const std::size_t before = texture.locks.size();
    player.setVideoTime(handle, (pass + 0.5f) / 60.0f);
    player.uploadAll();
    // Two passes fall on each frame: pass 2 is at 2.5 / 60 s, or 1.25 frames, and pass 3 at 1.75,
    // so both show frame 1.
    const int frame = std::min(pass / 2, evenClip.frameCount - 1);
    // Assertions, not expectations: `shown` is carried from pass to pass, so one wrong pass would
    // make the reports after it misleading.
    ASSERT_EQ(texture.locks.size() - before, frame != shown ? 1u : 0u) << "pass " << pass << ", frame " << frame;
    shown = frame;
    ASSERT_EQ(compareBottomUp(reference, frame, texture.bytes.data(), 128, 32, 24, fill).largest, 0)
        << "pass " << pass;
  }

  struct Step {
    const char* what;
    int frame;  // time of this frame, or -1 to set the same texture again
    std::size_t locks;
    int shows;
  };
  const Step steps[] = {
      {"the frame already written", 39, 0, 39},
      {"back in time", 3, 1, 3},
      {"the same time again", 3, 0, 3},
      {"the texture set again", -1, 1, 3},
      {"and then nothing new", 3, 0, 3},
  };
  for (const Step& step : steps) {
    const std::size_t before = texture.locks.size();
    if (step.frame < 0) {
      // Setting even the same pointer counts as a texture with unknown contents, so the picture is
      // written again although the frame has not changed.
      player.setVideoTexture(handle, &texture);
    } else {
      player.setVideoTime(handle, timeOfFrame(step.frame));
      player.uploadAll();
    }
    EXPECT_EQ(texture.locks.size() - before, step.locks) << step.what;
    EXPECT_EQ(compareBottomUp(reference, step.shows, texture.bytes.data(), 128, 32, 24, fill).largest, 0) << step.what;
  }

  MemoryTexture other(32, 24);
  player.setVideoTexture(handle, &other);
  EXPECT_EQ(other.locks.size(), 1u) << "a new texture gets the picture at once";
  EXPECT_EQ(compareBottomUp(reference, 3, other.bytes.data(), 128, 32, 24, fill).largest, 0);
}

// A frame the decoder rejects leaves the picture before it in the texture
// (the pass must not lock, which would discard it), and the next key frame
// shows again.
TEST_F(MediaPlayerTest, ARejectedFrameKeepsThePreviousPicture) {
  IvfFrames clip = IvfFrames::of(fixtureBytes("clip_32x24.ivf"));
  // Both searches read the frame tags, so the test does not depend on where the encoder put its
  // key frames. The broken frame has to be an inter frame, and the next key frame is the first
  // picture that can be decoded without it.
  int broken = 20;
  while (clip.isKeyFrame(broken)) ++broken;
  int nextKey = broken + 1;
  while (!clip.isKeyFrame(nextKey)) ++nextKey;
  ASSERT_LT(nextKey, evenClip.frameCount);
  // An inter frame tag whose first partition runs past the data.
  clip.frames[static_cast<std::size_t>(broken)].resize(3);
  TempDir dir;
  writeFile(dir.path() / "broken.ivf", clip.bytes());
  const int handle = player.createVideo(widePath(dir.path() / "broken.ivf"));
  ASSERT_GE(handle, 0);
  MemoryTexture texture(32, 24);
  texture.scribbleOnLock = true;
  const ReferenceClip reference(fixturePath("clip_32x24.i420"), 32, 24);
  player.setVideoTexture(handle, &texture);
  // Puts the frame before the broken one in the texture first, so that there is a known picture to
  // keep.
  player.setVideoTime(handle, timeOfFrame(broken - 1));
  player.uploadAll();
  ASSERT_EQ(compareBottomUp(reference, broken - 1, texture.bytes.data(), 128, 32, 24, fill).largest, 0);

  const std::size_t locks = texture.locks.size();
  player.setVideoTime(handle, timeOfFrame(broken));
  player.uploadAll();
  EXPECT_EQ(texture.locks.size(), locks) << "nothing to write: no lock";
  EXPECT_EQ(compareBottomUp(reference, broken - 1, texture.bytes.data(), 128, 32, 24, fill).largest, 0)
      << "frame " << broken << " rejected: frame " << broken - 1 << " stays";

  player.setVideoTime(handle, timeOfFrame(nextKey));
  player.uploadAll();
  EXPECT_EQ(compareBottomUp(reference, nextKey, texture.bytes.data(), 128, 32, 24, fill).largest, 0)
      << "key frame " << nextKey;
  player.destroyVideo(handle);
}

// Damaged clips made from the good one: decoding stops where the data stops,
// and the last good picture stays.
TEST_F(MediaPlayerTest, DamagedClipsKeepTheLastGoodPicture) {
  const std::vector<std::uint8_t> clip = readBytes(fixturePath("clip_32x24.ivf"));
  // Offset of frame record 20.
  std::size_t offset = 32;
  // Record sizes vary, so the offset is found by stepping over 20 records: 12 header bytes plus
  // the data each time.
  for (int frame = 0; frame < 20; ++frame) offset += 12 + file_system::readLittleEndian32(clip.data() + offset);
  struct Case {
    const char* what;
    std::string bytes;
    int shownFrame;  // -1: nothing written
  };
  const std::string whole(clip.begin(), clip.end());
  std::string zeroRate = whole;
  // Bytes 16 to 23 hold rate and scale, bytes 24 to 27 the frame count. Without a usable rate the
  // requested time leads to frame 0, while a count of 0 leaves nothing to show even though the
  // records are there.
  zeroRate.replace(16, 8, std::string(8, '\0'));
  std::string noFrames = whole;
  noFrames.replace(24, 4, std::string(4, '\0'));
  const Case cases[] = {
      {"cut inside frame 20", whole.substr(0, offset + 20), 19},
      {"cut inside the record header of frame 20", whole.substr(0, offset + 5), 19},
      {"header only", whole.substr(0, 32), -1},
      {"header of 20 bytes", whole.substr(0, 20), -1},
      {"rate and scale 0", zeroRate, 0},
      {"frame count 0", noFrames, -1},
  };
  TempDir dir;
  const ReferenceClip reference(fixturePath("clip_32x24.i420"), 32, 24);
  for (const Case& c : cases) {
    writeFile(dir.path() / "damaged.ivf", c.bytes);
    const int handle = player.createVideo(widePath(dir.path() / "damaged.ivf"));
    // Opening succeeds even for a header cut to 20 bytes; the damage shows as a texture that stays
    // untouched.
    ASSERT_GE(handle, 0) << c.what;
    MemoryTexture texture(32, 24);
    texture.scribbleOnLock = true;  // a lock with nothing written after it shows
    player.setVideoTexture(handle, &texture);
    // Frame 30 lies beyond both cuts, so the player has to run into the end of the data before it
    // settles on frame 19.
    player.setVideoTime(handle, timeOfFrame(30));
    player.uploadAll();
    if (c.shownFrame < 0) {
      EXPECT_EQ(std::count(texture.bytes.begin(), texture.bytes.end(), fill), 32 * 24 * 4) << c.what;
    } else {
      EXPECT_EQ(compareBottomUp(reference, c.shownFrame, texture.bytes.data(), 128, 32, 24, fill).largest, 0)
          << c.what;
    }
    player.destroyVideo(handle);
  }
}

// A header that claims far more frames than the file holds, asked for a
// frame near its claimed end: the last frame present stays, and the pass does
// not step through the missing billions one at a time.
TEST_F(MediaPlayerTest, FrameCountFarBeyondTheRecordsKeepsTheLastFrame) {
  std::string clip;
  for (std::uint8_t byte : readBytes(fixturePath("clip_32x24.ivf"))) clip += static_cast<char>(byte);
  // The count becomes 0x7FFFFFFF, stored low byte first: 2147483647 frames.
  clip.replace(24, 4, std::string("\xFF\xFF\xFF\x7F", 4));
  TempDir dir;
  writeFile(dir.path() / "claims_more.ivf", clip);
  const int handle = player.createVideo(widePath(dir.path() / "claims_more.ivf"));
  ASSERT_GE(handle, 0);
  MemoryTexture texture(32, 24);
  player.setVideoTexture(handle, &texture);
  // At 30 fps this is frame 2100000000, still below the claimed count, so limiting the frame to
  // the header's count does not help; the end of the records has to stop the search.
  player.setVideoTime(handle, 7.0e7f);
  player.uploadAll();
  const ReferenceClip reference(fixturePath("clip_32x24.i420"), 32, 24);
  EXPECT_EQ(compareBottomUp(reference, 39, texture.bytes.data(), 128, 32, 24, fill).largest, 0);
  player.destroyVideo(handle);
}

// A header that under-reports the picture size: the texture shows the
// top-left part of each picture at the header's size.
TEST_F(MediaPlayerTest, PicturesLargerThanTheHeaderShowTheirTopLeft) {
  IvfFrames clip = IvfFrames::of(fixtureBytes("clip_32x24.ivf"));
  clip.setPictureSize(16, 12);
  TempDir dir;
  writeFile(dir.path() / "small.ivf", clip.bytes());
  const int handle = player.createVideo(widePath(dir.path() / "small.ivf"));
  ASSERT_GE(handle, 0);
  // The pitch is 72 bytes, 8 more than a row of 16 pixels. A row written at the decoded width of
  // 32 pixels would run over those 8 bytes and fail paddingOk.
  MemoryTexture texture(16, 12, 16 * 4 + 8);
  player.setVideoTexture(handle, &texture);
  const ReferenceClip reference(fixturePath("clip_32x24.i420"), 32, 24);
  for (int frame : {0, 5, 17, 39}) {
    player.setVideoTime(handle, timeOfFrame(frame));
    player.uploadAll();
    // The reference keeps its full 32 × 24 size while 16 × 12 pixels are compared, starting at its
    // top-left corner.
    const PictureDifference difference = compareBottomUp(reference, frame, texture.bytes.data(), 72, 16, 12, fill);
    EXPECT_EQ(difference.largest, 0) << "frame " << frame;
    EXPECT_TRUE(difference.paddingOk) << "frame " << frame;
  }
  EXPECT_EQ(texture.locks.back().width, 16);
  EXPECT_EQ(texture.locks.back().height, 12);
  player.destroyVideo(handle);
}

// One real key frame of exactly the decoder's largest picture and one a
// little larger, both behind a header that says 32 × 24.
TEST_F(MediaPlayerTest, KeyFramesBeyondThePictureCapAreRefused) {
  struct Case {
    const char* fixture;
    int width;
    int height;
    bool shown;
  };
  const Case cases[] = {
      {"key_frame_at_cap.ivf", 3840, 2160, true},
      {"key_frame_over_cap.ivf", 3842, 2160, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.fixture);
    // Ties the fixtures to the decoder's constant: 3840 × 2160 = 8294400 pixels must be within it
    // and 3842 × 2160 = 8298720 beyond it. If the limit moves out of that range, the fixtures need
    // to be replaced.
    ASSERT_EQ((std::uint64_t(c.width) * c.height <= Vp8Decoder::largestPicturePixels), c.shown);
    IvfFrames clip = IvfFrames::of(fixtureBytes(c.fixture));
    ASSERT_EQ(clip.frames.size(), 1u);
    // With a small size in the file header, the refusal has to come from the dimensions coded in
    // the key frame itself.
    clip.setPictureSize(32, 24);
    TempDir dir;
    writeFile(dir.path() / "large.ivf", clip.bytes());
    const int handle = player.createVideo(widePath(dir.path() / "large.ivf"));
    ASSERT_GE(handle, 0);
    MemoryTexture texture(32, 24);
    player.setVideoTexture(handle, &texture);
    if (c.shown) {
      // A flat colour: every pixel of the crop equals the first, opaque.
      ASSERT_EQ(texture.locks.size(), 1u);
      const std::vector<std::uint8_t> first(texture.bytes.begin(), texture.bytes.begin() + 4);
      // Guards the loop below, which an untouched texture would pass too, since all its pixels are
      // equal.
      EXPECT_NE(first, std::vector<std::uint8_t>(4, fill));
      EXPECT_EQ(first[3], 255);
      for (std::size_t at = 0; at < texture.bytes.size(); at += 4)
        ASSERT_TRUE(std::equal(first.begin(), first.end(), texture.bytes.begin() + at)) << "byte " << at;
    } else {
      // The refused picture must not lead to a lock, since a lock discards what the texture holds.
      EXPECT_TRUE(texture.locks.empty());
      EXPECT_EQ(std::count(texture.bytes.begin(), texture.bytes.end(), fill), 32 * 24 * 4);
    }
    player.destroyVideo(handle);
  }
}

TEST_F(MediaPlayerTest, HeaderLargerThanTheDecodedPictureWritesOnlyThePicture) {
  std::vector<std::uint8_t> clip = readBytes(fixturePath("clip_32x24.ivf"));
  // Changing the low bytes is enough: 32 and 24 are below 256, so the high bytes at 13 and 15 are
  // already 0.
  clip[12] = 40;  // header says 40 × 30, the frames are 32 × 24
  clip[14] = 30;
  TempDir dir;
  writeFile(dir.path() / "large.ivf", std::string(clip.begin(), clip.end()));
  const int handle = player.createVideo(widePath(dir.path() / "large.ivf"));
  MemoryTexture texture(40, 30);
  player.setVideoTexture(handle, &texture);
  // Rows 0-5 of memory (the bottom of the 30-row rectangle) and columns past
  // 32 stay untouched; the picture sits in the top-left of the picture space.
  for (int row = 0; row < 30; ++row) {
    for (int byte = 0; byte < 160; ++byte) {
      // A row is 40 × 4 = 160 bytes, of which the picture fills 32 × 4 = 128. Rows are stored
      // bottom-up, so the 30 - 24 = 6 rows without a picture come first in memory.
      const bool written = row >= 6 && byte < 128;
      if (!written) {
        ASSERT_EQ(texture.bytes[row * 160 + byte], fill) << "row " << row << " byte " << byte;
      }
    }
  }
  const ReferenceClip reference(fixturePath("clip_32x24.i420"), 32, 24);
  // Skipping six rows makes the picture's 24 rows look like a bottom-up image of their own. The
  // last argument affects paddingOk alone, which is not used here because the loop above has
  // checked the untouched bytes.
  const PictureDifference difference = compareBottomUp(reference, 0, texture.bytes.data() + 6 * 160, 160, 32, 24, 0);
  EXPECT_EQ(difference.largest, 0);
}

TEST_F(MediaPlayerTest, HandlesAreDistinctInRangeAndBadHandlesDoNothing) {
  std::set<int> handles;
  // All 20 videos stay open together, so a handle cannot be repeated by legitimate reuse.
  for (int i = 0; i < 20; ++i) {
    const int handle = create(evenClip);
    EXPECT_GE(handle, 0);
    EXPECT_LE(handle, 32767);
    EXPECT_TRUE(handles.insert(handle).second) << "handle " << handle << " handed out twice";
  }
  EXPECT_EQ(player.createVideo(widen(fixturePath("missing.ivf"))), -1);
  const int handle = *handles.begin();
  int unused = 0;
  while (handles.count(unused)) ++unused;
  VideoInfo info;
  // A marker value: a failed query must leave the caller's struct as it was.
  info.width = -7;
  EXPECT_FALSE(player.videoInfo(unused, info));
  EXPECT_EQ(info.width, -7);
  EXPECT_FALSE(player.isVideoPlaying(unused));
  player.playVideo(unused, 0, -1);
  player.destroyVideo(unused);

  // Plays from 2 s to 5 s, outside the 1.33 s clip, to show that the reported duration does not
  // follow the play range.
  player.playVideo(handle, 2, 5);
  ASSERT_TRUE(player.videoInfo(handle, info));
  EXPECT_EQ(info.width, 32);
  EXPECT_EQ(info.height, 24);
  EXPECT_EQ(info.rate, 30);
  EXPECT_EQ(info.scale, 1);
  EXPECT_EQ(info.frameCount, 40);
  EXPECT_FLOAT_EQ(info.duration, 40.0f / 30.0f) << "the header's duration, not the end time of play";
  player.destroyVideo(handle);
  // The second call finds the handle already gone and must do nothing.
  player.destroyVideo(handle);
  EXPECT_FALSE(player.videoInfo(handle, info));
}

TEST_F(MediaPlayerTest, VideoFromAReleasedPackKeepsDecoding) {
  TempDir dir;
  const std::vector<std::uint8_t> clip = readBytes(fixturePath("clip_32x24.ivf"));
  file_system::testing::PackImage pack;
  pack.add(u"Videos/Clip.ivf", std::string(clip.begin(), clip.end()), 5);
  writeFile(dir.path() / "videos.pack", pack.bytes());
  auto& registry = file_system::FileSystemManager::instance();
  registry.mount(L"pack", std::make_shared<file_system::PackFileSystem>(widePath(dir.path() / "videos.pack")));
  // The entry was added as Videos/Clip.ivf and is opened in lower case, so the lookup must ignore
  // case.
  const int handle = player.createVideo(L"pack://videos/clip.ivf");
  ASSERT_GE(handle, 0);
  MemoryTexture texture(32, 24);
  player.setVideoTexture(handle, &texture);
  registry.unmount(L"pack");
  // Proves that the mount is really gone; the open video has to live on what it holds itself.
  EXPECT_EQ(player.createVideo(L"pack://videos/clip.ivf"), -1);
  const ReferenceClip reference(fixturePath("clip_32x24.i420"), 32, 24);
  // Going back to frame 4 after 39 needs data from early in the clip again, after the pack was
  // unmounted.
  for (int frame : {25, 39, 4}) {
    player.setVideoTime(handle, timeOfFrame(frame));
    player.uploadAll();
    EXPECT_EQ(compareBottomUp(reference, frame, texture.bytes.data(), 128, 32, 24, fill).largest, 0)
        << "frame " << frame;
  }
}

TEST_F(MediaPlayerTest, SettingATextureRunsAPassAndNullIsNeverLocked) {
  const int first = create(evenClip);
  const int second = create(oddClip);
  MemoryTexture texture(32, 24);
  player.setVideoTexture(first, &texture);
  EXPECT_EQ(texture.locks.size(), 1u);
  // A new frame for the first video, so that any pass writes it.
  player.setVideoTime(first, timeOfFrame(5));
  player.setVideoTexture(second, nullptr);
  EXPECT_EQ(texture.locks.size(), 2u) << "the pass covers every video";
  EXPECT_EQ(textures.nullLocks, 0);
  // Frame 9 is now waiting to be written, so any pass, even one started for the unknown handle,
  // would raise the count to 3.
  player.setVideoTime(first, timeOfFrame(9));
  player.setVideoTexture(-1, &texture);
  EXPECT_EQ(texture.locks.size(), 2u) << "no pass for an unknown handle";
}

}  // namespace
}  // namespace lks::media
