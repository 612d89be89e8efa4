#pragma once
#include "cinefeed/media/texture_access.h"

namespace lks::media {

// Texture pointers taken as IDirect3DTexture9: LockRect with D3DLOCK_DISCARD
// and UnlockRect of level 0, nothing else.
class D3D9TextureAccess : public TextureAccess {
 public:
  bool lock(void* texture, int width, int height, LockedPixels& locked) override;
  void unlock(void* texture) override;
};

}  // namespace lks::media
