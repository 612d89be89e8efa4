#include "cinefeed/media/media_player_video.h"

#include <utility>

#include "cinefeed/media/i420_to_bgra.h"

namespace lks::media {

MediaPlayer::Video::Video(std::shared_ptr<std::istream> stream)
    : reader_(std::move(stream)), header_(reader_.header()), clock_(durationOf(header_)) {}

VideoInfo MediaPlayer::Video::info() const {
  VideoInfo info;
  info.width = header_.width;
  info.height = header_.height;
  info.scale = header_.scale;
  info.rate = header_.rate;
  info.frameCount = header_.frameCount;
  info.duration = durationOf(header_);
  return info;
}

void MediaPlayer::Video::rewind() {
  reader_.rewind();
  decoder_.reset();
  image_ = nullptr;
  textureCurrent_ = false;
  lastDecoded_ = -1;
}

void MediaPlayer::Video::decodeForwardTo(int target) {
  if (target < lastDecoded_) rewind();
  // Every packet up to the target is decoded: VP8 frames depend on the ones
  // before them.
  for (; lastDecoded_ < target; ++lastDecoded_) {
    if (!reader_.readFrame(frame_)) {
      // The data ended: the last good picture stays. A header may claim
      // billions of frames, so do not walk the rest one by one.
      lastDecoded_ = target;
      break;
    }
    bool rejected = false;
    const vpx_image_t* image = decoder_.decode(frame_.data(), frame_.size(), rejected);
    if (image || rejected) {
      image_ = image;
      textureCurrent_ = false;
    }
  }
}

void MediaPlayer::Video::uploadFrame(TextureAccess& textures) {
  if (!texture_) return;
  const int target = frameIndexAt(clock_.currentTime(), header_);
  if (target >= 0) decodeForwardTo(target);
  if (textureCurrent_ || !image_ || image_->fmt != VPX_IMG_FMT_I420) return;
  if (header_.width <= 0 || header_.height <= 0) return;
  I420Picture picture;
  picture.y = image_->planes[VPX_PLANE_Y];
  picture.u = image_->planes[VPX_PLANE_U];
  picture.v = image_->planes[VPX_PLANE_V];
  picture.yStride = image_->stride[VPX_PLANE_Y];
  picture.uStride = image_->stride[VPX_PLANE_U];
  picture.vStride = image_->stride[VPX_PLANE_V];
  picture.width = static_cast<int>(image_->d_w);
  picture.height = static_cast<int>(image_->d_h);
  if (texturePitch_ != 0 && !pitchHoldsRow(picture, header_.width, texturePitch_)) return;
  LockedPixels locked;
  if (!textures.lock(texture_, header_.width, header_.height, locked)) return;
  texturePitch_ = locked.pitch;
  // A picture larger than the header shows its top-left part at the header's size.
  // The lock discarded the old contents: a refused conversion (a pitch that
  // cannot hold a row) leaves them undefined, and the picture stays owed to
  // a texture that can hold it.
  const bool written =
      convertI420ToBgraBottomUp(picture, header_.width, header_.height, locked.bits, locked.pitch);
  textures.unlock(texture_);
  textureCurrent_ = written;
}

void MediaPlayer::Video::destroy() {
  decoder_.destroy();
  image_ = nullptr;
  reader_.release();
}

}  // namespace lks::media
