// A long run of cinefeed.dll as the game's player drives it, to show that
// nothing it does per video, image or pack stays behind. Each round mounts a
// pack, opens one video from the pack and one from disk, gives each a new
// Direct3D 9 texture, plays both to the end and from the middle again while
// a render thread runs upload passes (render event 1000) and presents
// frames, reads an image from disk and one from the pack into a new
// texture, destroys the videos, releases the textures and the pack. The
// textures are made per round, as the player makes one per video.
//   cinefeed_soak DLL ROUNDS WARM_UP_SECONDS [EVERY]
// Rounds run for WARM_UP_SECONDS, and for at least kLeastWarmUpRounds, first
// (the platform's first allocations), then ROUNDS more are counted. Prints the process's counters
// (process_counters.h) when the warm-up ends, every EVERY counted rounds
// (default 100) and at the end:
//   counters round=<counted rounds> ms=<since the first round> commit=<bytes> handles=<count>
// and "FAIL: ..." with exit status 1 when a round does not do its work, so
// that a run which plays nothing cannot pass for a flat one.
#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <string>
#include <thread>

#include "cinefeed/file_system/tests/pack_image.h"
#include "cinefeed/media/tests/fixtures.h"
#include "cinefeed/media/tests/win/media_plugin_api.h"
#include "cinefeed/media/tests/win/real_device.h"
#include "testing/win/process_counters.h"

using namespace lks::media::testing;

// The platform's allocations settle after a number of rounds, not of
// seconds: a loaded machine once did 103 rounds in a 30-s warm-up, and the
// last megabyte of the platform's own came after it. Runs of 134 rounds and
// more had it before their warm-up ended.
constexpr long kLeastWarmUpRounds = 200;

namespace {

constexpr float kStep = 0.1f;  // seconds of video per script-thread step

std::string fileBytes(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

void printCounters(long round, DWORD start) {
  std::printf("counters round=%ld ms=%lu commit=%llu handles=%ld\n", round,
              static_cast<unsigned long>(GetTickCount() - start),
              static_cast<unsigned long long>(process_counters::privateCommit()), process_counters::handleCount());
  std::fflush(stdout);
}

// The player's render thread: an upload pass, then a frame drawn and
// presented, for as long as the run lasts. (Wine frees what a discarding
// lock leaves behind only as frames go by.)
class RenderThread {
 public:
  RenderThread(const MediaPluginApi& api, IDirect3DDevice9* device)
      : thread_([this, &api, device] {
          while (!stop_) {
            api.renderEvent(1000);
            device->Clear(0, nullptr, D3DCLEAR_TARGET, D3DCOLOR_XRGB(0, 0, 0), 1.0f, 0);
            device->BeginScene();
            device->EndScene();
            device->Present(nullptr, nullptr, nullptr, nullptr);
            ++passes_;
            Sleep(1);
          }
        }) {}
  ~RenderThread() {
    stop_ = true;
    thread_.join();
  }
  // Returns once at least one whole pass has run after the call.
  void waitForPass() const {
    const long seen = passes_;
    while (passes_ < seen + 2) Sleep(0);
  }
  long passes() const { return passes_; }

 private:
  std::atomic<bool> stop_{false};
  std::atomic<long> passes_{0};
  std::thread thread_;
};

// The textures of one round, released with it.
struct RoundTextures {
  explicit RoundTextures(const RealDevice& device)
      : videos{device.createTexture(32, 24), device.createTexture(32, 24)}, image(device.createTexture(16, 8)) {}
  ~RoundTextures() {
    for (IDirect3DTexture9* texture : {videos[0], videos[1], image})
      if (texture) texture->Release();
  }
  RoundTextures(const RoundTextures&) = delete;
  RoundTextures& operator=(const RoundTextures&) = delete;
  bool made() const { return videos[0] && videos[1] && image; }

  IDirect3DTexture9* videos[2];
  IDirect3DTexture9* image;
};

struct Round {
  const MediaPluginApi& api;
  const RenderThread& render;
  const RealDevice& device;

  // What failed, or null.
  const char* run(const std::wstring& pack, const std::wstring& diskVideo, const std::wstring& diskImage) const {
    const RoundTextures textures(device);
    if (!textures.made()) return "no Direct3D 9 textures";
    if (!api.usePack(pack.c_str(), static_cast<std::int32_t>(pack.size()))) return "the pack does not mount";
    const std::wstring packVideo = L"pack://video.ivf";
    const std::int32_t videos[2] = {
        api.createVideo(packVideo.c_str(), static_cast<std::int32_t>(packVideo.size())),
        api.createVideo(diskVideo.c_str(), static_cast<std::int32_t>(diskVideo.size()))};
    if (videos[0] < 0 || videos[1] < 0) return "a video does not open";
    for (int i = 0; i < 2; ++i) {
      api.setVideoTexture(videos[i], textures.videos[i]);
      api.playVideo(videos[i], 0.0f, -1.0f);
    }
    // To the end, then again from the middle: decoding forward and starting over.
    for (int pass = 0; pass < 2; ++pass) {
      if (pass == 1)
        for (std::int32_t video : videos) api.setVideoTime(video, 0.5f);
      for (int step = 0; step < 16; ++step) {
        for (std::int32_t video : videos) api.updateVideo(video, kStep);
        render.waitForPass();
      }
    }
    const bool ended = !api.isVideoPlaying(videos[0]) && !api.isVideoPlaying(videos[1]);
    for (std::int32_t video : videos) api.destroyVideo(video);
    if (!ended) return "the videos do not reach their end";

    const std::wstring packImage = L"pack://image.webp";
    for (const std::wstring* image : {&diskImage, &packImage}) {
      std::int32_t width = 0, height = 0;
      const auto length = static_cast<std::int32_t>(image->size());
      if (!api.getTextureInfo(image->c_str(), length, &width, &height) || width != 16 || height != 8)
        return "an image does not report its size";
      if (!api.getTextureData(image->c_str(), length, textures.image)) return "an image does not decode";
    }
    api.releasePack();
    return nullptr;
  }
};

}  // namespace

int main(int argc, char** argv) {
  if (argc < 4) {
    std::fprintf(stderr, "usage: cinefeed_soak DLL ROUNDS WARM_UP_SECONDS [EVERY]\n");
    return 2;
  }
  const long rounds = std::atol(argv[2]);
  const double warmUpSeconds = std::atof(argv[3]);
  const long every = argc > 4 ? std::atol(argv[4]) : 100;
  if (rounds <= 0 || warmUpSeconds < 0 || every <= 0) {
    std::fprintf(stderr, "ROUNDS and EVERY must be above 0, WARM_UP_SECONDS at least 0\n");
    return 2;
  }
  MediaPluginApi api;
  if (!api.load(argv[1])) {
    std::printf("FAIL: %s does not load with all its exports\n", argv[1]);
    return 1;
  }
  RealDevice device(D3DCREATE_SOFTWARE_VERTEXPROCESSING | D3DCREATE_MULTITHREADED);
  if (!device.device()) {
    std::printf("FAIL: no Direct3D 9 device\n");
    return 1;
  }

  lks::file_system::testing::PackImage pack;
  pack.add(u"video.ivf", fileBytes(fixturePath("clip_32x24.ivf")));
  pack.add(u"image.webp", fileBytes(fixturePath("alpha_16x8.webp")));
  {
    std::ofstream out("soak.pack", std::ios::binary | std::ios::trunc);
    const std::string bytes = pack.bytes();
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
  }

  const char* failure = nullptr;
  long warmUpRounds = 0;
  long done = 0;
  const DWORD start = GetTickCount();
  {
    RenderThread render(api, device.device());
    const Round round{api, render, device};
    const std::wstring diskVideo = widen(fixturePath("clip_32x24.ivf"));
    const std::wstring diskImage = widen(fixturePath("alpha_16x8.webp"));
    while (!failure && (GetTickCount() - start < warmUpSeconds * 1000.0 || warmUpRounds < kLeastWarmUpRounds)) {
      failure = round.run(L"soak.pack", diskVideo, diskImage);
      warmUpRounds += !failure;
    }
    if (!failure) printCounters(0, start);
    while (!failure && done < rounds) {
      failure = round.run(L"soak.pack", diskVideo, diskImage);
      if (failure) break;
      ++done;
      if (done % every == 0 || done == rounds) printCounters(done, start);
    }
    std::printf("rounds %ld after %ld warm-up rounds, in %.1f s, %ld render passes\n", done, warmUpRounds,
                (GetTickCount() - start) / 1000.0, render.passes());
  }
  if (failure) {
    std::printf("FAIL: round %ld: %s\n", warmUpRounds + done + 1, failure);
    return 1;
  }
  return 0;
}
