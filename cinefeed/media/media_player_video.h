#pragma once
#include <memory>
#include <vector>

#include "cinefeed/media/ivf_frame_reader.h"
#include "cinefeed/media/media_player.h"
#include "cinefeed/media/video_clock.h"
#include "cinefeed/media/vp8_decoder.h"

namespace lks::media {

// One open IVF/VP8 video: its stream, decoder, clock and the host's texture
// (not owned). Not synchronised itself: the manager's mutex guards it.
class MediaPlayer::Video {
 public:
  explicit Video(std::shared_ptr<std::istream> stream);

  void play(float start, float end) { clock_.play(start, end); }
  void setTime(float time) { clock_.setTime(time); }
  void update(float elapsed) { clock_.update(elapsed); }
  VideoInfo info() const;
  bool isPlaying() const { return clock_.playing(); }
  // Also makes the next pass write the picture again, into whatever texture
  // this is now.
  void setTexture(void* texture) {
    texture_ = texture;
    textureCurrent_ = false;
    texturePitch_ = 0;
  }

  // Decodes forward to the frame of the current time, then locks the texture
  // and converts the picture into it, but only when there is a picture the
  // texture does not hold yet: the lock discards the old contents, so a pass
  // with nothing new to write (no picture yet, a rejected frame, the frame
  // already written) leaves the texture alone. A texture that cannot be locked
  // gets the picture on a later pass. A texture whose rows are too narrow for
  // the picture is not locked again for pictures of that width: its pitch
  // stays what it is, so every lock would discard its contents to fail again.
  // Setting a texture, the same one too, tries again. Going back in time
  // decodes again from the first frame, so the picture always belongs to the
  // current time.
  void uploadFrame(TextureAccess& textures);

  // Releases the decoder and the stream; the texture keeps its contents.
  void destroy();

  int lastDecodedFrame() const { return lastDecoded_; }

 private:
  void decodeForwardTo(int target);
  void rewind();

  IvfFrameReader reader_;
  IvfHeader header_;
  VideoClock clock_;
  Vp8Decoder decoder_;
  const vpx_image_t* image_ = nullptr;
  std::vector<unsigned char> frame_;
  void* texture_ = nullptr;
  // The texture holds image_ as it stands: nothing decoded and no new texture
  // since it was written.
  bool textureCurrent_ = false;
  // The pitch texture_ was last locked with, 0 before its first lock.
  int texturePitch_ = 0;
  int lastDecoded_ = -1;
};

}  // namespace lks::media
