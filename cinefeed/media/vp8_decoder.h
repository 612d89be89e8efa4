#pragma once
#include <cstddef>
#include <cstdint>

#include <vpx/vp8dx.h>
#include <vpx/vpx_decoder.h>

namespace lks::media {

// One libvpx VP8 decoder context, created without configuration (it decodes
// on the calling thread) and destroyed once.
class Vp8Decoder {
 public:
  Vp8Decoder();
  ~Vp8Decoder();
  Vp8Decoder(const Vp8Decoder&) = delete;
  Vp8Decoder& operator=(const Vp8Decoder&) = delete;

  // Decodes one compressed frame and returns the last picture it produced, or
  // null when it produced none. After a rejected frame the picture of an
  // earlier call must not be used any more: libvpx may have reallocated the
  // buffers it pointed into.
  const vpx_image_t* decode(const unsigned char* data, std::size_t size, bool& rejected);

  // Key frames of more pixels than this are refused like corrupt ones. Larger
  // pictures than the header's are decoded (the caller shows their top-left
  // part), but a hostile size would otherwise cost the render thread seconds
  // and gigabytes per frame.
  // 3840 × 2160, the largest common video size: at most about 30 MB of
  // decoder memory and some tens of milliseconds per key frame.
  static constexpr std::uint64_t largestPicturePixels = 3840ull * 2160ull;

  // A fresh decoder state, for decoding again from the first frame.
  void reset();
  void destroy();
  bool created() const { return created_; }

 private:
  void create();
  bool isTooLarge(const unsigned char* data, unsigned int size) const;

  vpx_codec_ctx_t context_ = {};
  vpx_codec_iter_t iterator_ = nullptr;
  bool created_ = false;
};

}  // namespace lks::media
