// Arbitrary bytes as an IVF file: the video's time is set forward, back, far
// past its end and before its start (0, 0.5, 0.2, 3, 1e9 and -1 s), with an
// upload pass after each into a texture locked at exactly the size asked for
// (more than 1M pixels is refused).
#include <cstddef>
#include <cstdint>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "cinefeed/media/media_player_video.h"

namespace {

// Locks a buffer of exactly the size asked for, so that any write outside the
// rectangle is caught by the address sanitizer. Huge headers are refused.
class ExactTextureAccess : public lks::media::TextureAccess {
 public:
  bool lock(void*, int width, int height, lks::media::LockedPixels& locked) override {
    if (width <= 0 || height <= 0 || static_cast<std::int64_t>(width) * height > 1 << 20) return false;
    pixels_.assign(static_cast<std::size_t>(width) * height * 4, 0);
    locked.bits = pixels_.data();
    locked.pitch = width * 4;
    return true;
  }
  void unlock(void*) override {}

 private:
  std::vector<unsigned char> pixels_;
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  auto stream = std::make_shared<std::istringstream>(std::string(reinterpret_cast<const char*>(data), size));
  lks::media::MediaPlayer::Video video(stream);
  ExactTextureAccess textures;
  int texture = 0;
  video.setTexture(&texture);
  for (float time : {0.0f, 0.5f, 0.2f, 3.0f, 1e9f, -1.0f}) {
    video.setTime(time);
    video.uploadFrame(textures);
  }
  video.destroy();
  return 0;
}
