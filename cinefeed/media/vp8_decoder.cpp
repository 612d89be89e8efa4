/*
 * Wraps a libvpx VP8 context so that one compressed frame goes in and at most one picture comes
 * out. A frame passes a size check on its header before the context sees it. The created_ flag
 * guards decoding and destruction, so reset can tear the context down and build it again.
 */
#include "cinefeed/media/vp8_decoder.h"

#include <limits>

namespace lks::media {

Vp8Decoder::Vp8Decoder() { create(); }

Vp8Decoder::~Vp8Decoder() { destroy(); }

void Vp8Decoder::create() {
  created_ = vpx_codec_dec_init(&context_, vpx_codec_vp8_dx(), nullptr, 0) == VPX_CODEC_OK;
}

void Vp8Decoder::destroy() {
  if (created_) vpx_codec_destroy(&context_);
  created_ = false;
}

bool Vp8Decoder::isTooLarge(const unsigned char* data, unsigned int size) const {
  vpx_codec_stream_info_t info = {};
  info.sz = sizeof info;
  // A header that cannot be read does not count as too large; vpx_codec_decode then judges the
  // frame.
  if (vpx_codec_peek_stream_info(vpx_codec_vp8_dx(), data, size, &info) != VPX_CODEC_OK) return false;
  return info.is_kf && std::uint64_t(info.w) * info.h > largestPicturePixels;
}

void Vp8Decoder::reset() {
  destroy();
  create();
}

const vpx_image_t* Vp8Decoder::decode(const unsigned char* data, std::size_t size, bool& rejected) {
  rejected = false;
  if (!created_ || size == 0 || size > std::numeric_limits<unsigned int>::max()) {
    // An empty frame gives no picture but is not reported as rejected.
    rejected = size != 0;
    return nullptr;
  }
  if (isTooLarge(data, static_cast<unsigned int>(size))) {
    rejected = true;
    return nullptr;
  }
  rejected = vpx_codec_decode(&context_, data, static_cast<unsigned int>(size), nullptr, 0) != VPX_CODEC_OK;
  // A null iterator makes vpx_codec_get_frame start at the first picture of this call.
  iterator_ = nullptr;
  const vpx_image_t* last = nullptr;
  while (const vpx_image_t* image = vpx_codec_get_frame(&context_, &iterator_)) last = image;
  return last;
}

}  // namespace lks::media
