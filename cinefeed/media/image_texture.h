#pragma once
#include "cinefeed/file_system/base_file_system.h"
#include "cinefeed/media/texture_access.h"

namespace lks::media {

// WebP images, read whole and decoded anew on every call; nothing is kept.

// False when the file cannot be opened or is empty. A file that is not WebP
// gives true with 0 × 0.
bool readImageSize(const file_system::WidePath& path, int& width, int& height);

// Decodes the image straight into the texture: B, G, R, A, not premultiplied,
// rows top-down at the locked pitch, bytes past width × 4 untouched. False when
// the file cannot be opened or is empty, or the texture is null; true
// otherwise, also when the lock or the decoding failed.
bool decodeImageIntoTexture(const file_system::WidePath& path, void* texture, TextureAccess& textures);

}  // namespace lks::media
