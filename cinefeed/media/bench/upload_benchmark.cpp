// Decode + conversion speed of the upload pass against vpxdec decoding the
// same file to I420 on one thread, in one run; then the render thread's time
// per pass when the host runs passes at 60 Hz over the clip, writing only
// pictures the texture does not hold yet against rewriting it every pass.
// Usage: cinefeed_media_benchmark <clip.ivf> [vpxdec]
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <memory>
#include <string>

#include "cinefeed/media/media_player_video.h"
#include "cinefeed/media/tests/memory_texture.h"

namespace {

double seconds(std::chrono::steady_clock::duration duration) {
  return std::chrono::duration<double>(duration).count();
}

constexpr double passRate = 60;

// Mean times of one pass, in milliseconds.
struct PassTimes {
  double all = 0;
  double repeats = 0;  // passes whose frame is the one the pass before showed
};

// Passes at passRate covering the whole clip. Setting the texture again
// before each pass makes the video rewrite it every time, as every pass did
// before repeated pictures were skipped.
PassTimes timePasses(const std::string& clip, bool rewriteEveryPass) {
  auto stream = std::make_shared<std::ifstream>(clip, std::ios::binary);
  lks::media::MediaPlayer::Video video(stream);
  const lks::media::VideoInfo info = video.info();
  lks::media::testing::MemoryTexture texture(info.width, info.height);
  lks::media::testing::MemoryTextureAccess textures;
  video.setTexture(&texture);
  const int passes = static_cast<int>(info.duration * passRate);
  std::chrono::steady_clock::duration all{};
  std::chrono::steady_clock::duration repeats{};
  int repeatCount = 0;
  for (int pass = 0; pass < passes; ++pass) {
    if (rewriteEveryPass) video.setTexture(&texture);
    video.setTime(static_cast<float>((pass + 0.5) / passRate));
    const int before = video.lastDecodedFrame();
    const auto start = std::chrono::steady_clock::now();
    video.uploadFrame(textures);
    const auto spent = std::chrono::steady_clock::now() - start;
    all += spent;
    if (video.lastDecodedFrame() == before) {
      repeats += spent;
      ++repeatCount;
    }
  }
  PassTimes times;
  if (passes > 0) times.all = 1000 * seconds(all) / passes;
  if (repeatCount > 0) times.repeats = 1000 * seconds(repeats) / repeatCount;
  return times;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 2) {
    std::fprintf(stderr, "usage: %s <clip.ivf> [vpxdec]\n", argv[0]);
    return 2;
  }
  const std::string clip = argv[1];
  const std::string vpxdec = argc > 2 ? argv[2] : "vpxdec";
  auto stream = std::make_shared<std::ifstream>(clip, std::ios::binary);
  if (!*stream) {
    std::fprintf(stderr, "cannot open %s\n", clip.c_str());
    return 1;
  }
  lks::media::MediaPlayer::Video video(stream);
  const lks::media::VideoInfo info = video.info();
  lks::media::testing::MemoryTexture texture(info.width, info.height);
  lks::media::testing::MemoryTextureAccess textures;
  video.setTexture(&texture);

  // One pass per frame, as a player rendering every frame would run them.
  const auto start = std::chrono::steady_clock::now();
  for (int frame = 0; frame < info.frameCount; ++frame) {
    video.setTime((frame + 0.5f) * info.scale / info.rate);
    video.uploadFrame(textures);
  }
  const double ours = seconds(std::chrono::steady_clock::now() - start);
  if (video.lastDecodedFrame() != info.frameCount - 1) {
    std::fprintf(stderr, "stopped at frame %d of %d\n", video.lastDecodedFrame(), info.frameCount);
    return 1;
  }

  const std::string command = vpxdec + " --i420 --threads=1 -o /dev/null '" + clip + "'";
  const auto referenceStart = std::chrono::steady_clock::now();
  if (std::system(command.c_str()) != 0) {
    std::fprintf(stderr, "'%s' failed\n", command.c_str());
    return 1;
  }
  const double reference = seconds(std::chrono::steady_clock::now() - referenceStart);

  const double oursFps = info.frameCount / ours;
  const double referenceFps = info.frameCount / reference;
  std::printf("%s: %dx%d, %d frames\n", clip.c_str(), info.width, info.height, info.frameCount);
  std::printf("upload passes (VP8 decode + I420 to BGRA into the texture): %8.1f frames/s\n", oursFps);
  std::printf("vpxdec --i420 --threads=1 (decode only):                   %8.1f frames/s\n", referenceFps);
  std::printf("ratio: %.2f (target at least 0.85)\n", oursFps / referenceFps);

  const PassTimes skipping = timePasses(clip, false);
  const PassTimes rewriting = timePasses(clip, true);
  std::printf("render-thread time per pass at %.0f passes/s over %.1f frames/s:\n", passRate,
              static_cast<double>(info.rate) / info.scale);
  std::printf("                       writing only new pictures   rewriting every pass   ratio\n");
  std::printf("  every pass           %14.3f ms %21.3f ms %10.2f\n", skipping.all, rewriting.all,
              skipping.all / rewriting.all);
  std::printf("  passes of no new frame %12.3f ms %21.3f ms %10.2f\n", skipping.repeats, rewriting.repeats,
              skipping.repeats / rewriting.repeats);
  return 0;
}
