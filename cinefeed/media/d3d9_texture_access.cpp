/*
 * Locks and unlocks level 0 of a Direct3D 9 texture for writing pixels from the CPU.
 */
#include "cinefeed/media/d3d9_texture_access.h"

#include <d3d9.h>

namespace lks::media {

bool D3D9TextureAccess::lock(void* texture, int width, int height, LockedPixels& locked) {
  if (!texture) return false;
  D3DLOCKED_RECT rect = {};
  RECT area = {0, 0, width, height};
  // Discarding gives up the old contents, so pixels the caller leaves unwritten are undefined. On
  // failure locked is unchanged.
  if (FAILED(static_cast<IDirect3DTexture9*>(texture)->LockRect(0, &rect, &area, D3DLOCK_DISCARD))) return false;
  locked.bits = static_cast<unsigned char*>(rect.pBits);
  locked.pitch = rect.Pitch;
  return true;
}

void D3D9TextureAccess::unlock(void* texture) {
  if (texture) static_cast<IDirect3DTexture9*>(texture)->UnlockRect(0);
}

}  // namespace lks::media
