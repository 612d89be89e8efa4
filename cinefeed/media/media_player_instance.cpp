#include "cinefeed/media/d3d9_texture_access.h"
#include "cinefeed/media/media_player.h"

namespace lks::media {

std::shared_ptr<MediaPlayer> MediaPlayer::instance() {
  // Destroyed at library unload, before the file system registry that its
  // construction created first.
  static D3D9TextureAccess textures;
  static const std::shared_ptr<MediaPlayer> player = std::make_shared<MediaPlayer>(textures);
  return player;
}

}  // namespace lks::media
