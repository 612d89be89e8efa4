#pragma once
// Expected texture contents computed independently of the plug-in: the
// reference decoder's I420 frames (committed beside the clips) converted with
// the BT.601 limited-range formula.
#include <algorithm>
#include <cstdint>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

namespace lks::media::testing {

inline std::vector<std::uint8_t> readBytes(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return std::vector<std::uint8_t>(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

struct Bgra {
  int b, g, r, a;
};

// The textbook BT.601 limited-range formula scaled by 64 (74, 127, 25, 52,
// 102; no rounding).
inline Bgra bgraFromYuvTextbook(int y, int u, int v) {
  const auto clamp = [](int value) { return std::clamp(value, 0, 255); };
  const int luma = 74 * (y - 16);
  u -= 128;
  v -= 128;
  return {clamp((luma + 127 * u) >> 6), clamp((luma - 25 * u - 52 * v) >> 6), clamp((luma + 102 * v) >> 6), 255};
}

// The same conversion in the fixed point that libyuv (version 1857) uses for
// BT.601: Y widened to 16 bits and scaled by 18997/65536 (1.164 × 64 with
// 257 folded in), U for blue by 128, a bias of -1160 that includes the
// rounding of the final shift by 6. The textbook formula above differs from
// it by at most 3 per component (see the conversion tests).
inline Bgra bgraFromYuv(int y, int u, int v) {
  const auto clamp = [](int value) { return std::clamp(value, 0, 255); };
  const int luma = static_cast<int>((static_cast<std::uint32_t>(y) * 0x0101u * 18997u) >> 16) - 1160;
  u -= 128;
  v -= 128;
  return {clamp((luma + 128 * u) >> 6), clamp((luma - 25 * u - 52 * v) >> 6), clamp((luma + 102 * v) >> 6), 255};
}

// The frames of a raw I420 file of the given picture size.
class ReferenceClip {
 public:
  ReferenceClip(const std::string& path, int width, int height)
      : width_(width), height_(height), bytes_(readBytes(path)) {}

  int frameCount() const { return static_cast<int>(bytes_.size() / frameSize()); }

  // Pixel (x, y) of the picture, y = 0 at the top.
  Bgra pixel(int frame, int x, int y) const {
    const int chromaWidth = (width_ + 1) / 2;
    const int chromaHeight = (height_ + 1) / 2;
    const std::uint8_t* base = bytes_.data() + frameSize() * frame;
    const std::uint8_t* u = base + width_ * height_;
    const std::uint8_t* v = u + chromaWidth * chromaHeight;
    const int chroma = (y / 2) * chromaWidth + x / 2;
    return bgraFromYuv(base[y * width_ + x], u[chroma], v[chroma]);
  }

 private:
  std::size_t frameSize() const {
    return static_cast<std::size_t>(width_) * height_ + 2 * ((width_ + 1) / 2) * ((height_ + 1) / 2);
  }
  int width_;
  int height_;
  std::vector<std::uint8_t> bytes_;
};

struct PictureDifference {
  int largest = 0;       // largest difference of one colour component
  int differing = 0;     // pixels with any difference
  bool alphaOk = true;   // every written pixel has A = 255
  bool paddingOk = true; // every byte past width × 4 in a row still holds the fill
};

// Compares texture memory (bottom-up rows at `pitch`) with a reference frame.
inline PictureDifference compareBottomUp(const ReferenceClip& clip, int frame, const std::uint8_t* bits, int pitch,
                                         int width, int height, std::uint8_t fill) {
  PictureDifference result;
  for (int y = 0; y < height; ++y) {
    const std::uint8_t* row = bits + static_cast<std::size_t>(height - 1 - y) * pitch;
    for (int x = 0; x < width; ++x) {
      const Bgra expected = clip.pixel(frame, x, y);
      const std::uint8_t* got = row + 4 * x;
      const int difference = std::max({std::abs(got[0] - expected.b), std::abs(got[1] - expected.g),
                                       std::abs(got[2] - expected.r)});
      result.largest = std::max(result.largest, difference);
      result.differing += difference != 0;
      result.alphaOk = result.alphaOk && got[3] == 255;
    }
    for (int x = width * 4; x < pitch; ++x) result.paddingOk = result.paddingOk && row[x] == fill;
  }
  return result;
}

}  // namespace lks::media::testing
