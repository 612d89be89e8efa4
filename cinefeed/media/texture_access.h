#pragma once

namespace lks::media {

struct LockedPixels {
  unsigned char* bits = nullptr;
  int pitch = 0;
};

// How the plug-in reaches the host's textures: lock level 0 over
// (0, 0)-(width, height) discarding its old contents, write, unlock. The
// plug-in knows a texture only as the pointer the host passed.
class TextureAccess {
 public:
  virtual ~TextureAccess() = default;
  // False when the texture cannot be locked (a null texture never is).
  virtual bool lock(void* texture, int width, int height, LockedPixels& locked) = 0;
  virtual void unlock(void* texture) = 0;
};

}  // namespace lks::media
