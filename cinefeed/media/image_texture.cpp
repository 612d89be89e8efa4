/*
 * Loads a whole WebP file through the file system manager, reads its dimensions from the header,
 * and either returns them or decodes into a locked texture. Both public functions share
 * readImageFile, whose result tells only whether bytes could be loaded; a width and height of 0
 * mark data that is not WebP.
 */
#include "cinefeed/media/image_texture.h"

#include <cstdint>
#include <limits>
#include <vector>

#include <webp/decode.h>

#include "cinefeed/file_system/file_system_manager.h"
#include "cinefeed/file_system/stream_size.h"

namespace lks::media {

namespace {

struct ImageFile {
  std::vector<std::uint8_t> bytes;
  int width = 0;
  int height = 0;
};

bool readImageFile(const file_system::WidePath& path, ImageFile& image) {
  const auto stream = file_system::FileSystemManager::instance().openInput(path);
  if (!stream || !stream->rdbuf()) return false;
  const std::int64_t size = file_system::streamSize(*stream->rdbuf());
  // Covers an empty file and the -1 of a stream that cannot seek.
  if (size <= 0) return false;
  // Larger than any image libwebp would take.
  if (static_cast<std::uint64_t>(size) > std::numeric_limits<std::uint32_t>::max()) return false;
  image.bytes.resize(static_cast<std::size_t>(size));
  stream->read(reinterpret_cast<char*>(image.bytes.data()), size);
  // After a short read, only the bytes that arrived go to the decoder.
  image.bytes.resize(static_cast<std::size_t>(stream->gcount()));
  WebPBitstreamFeatures features = {};
  // A failure here leaves 0 × 0 and still counts as a file that was read.
  if (WebPGetFeatures(image.bytes.data(), image.bytes.size(), &features) == VP8_STATUS_OK) {
    image.width = features.width;
    image.height = features.height;
  }
  return true;
}

}  // namespace

bool readImageSize(const file_system::WidePath& path, int& width, int& height) {
  ImageFile image;
  if (!readImageFile(path, image)) return false;
  width = image.width;
  height = image.height;
  return true;
}

bool decodeImageIntoTexture(const file_system::WidePath& path, void* texture, TextureAccess& textures) {
  if (!texture) return false;
  ImageFile image;
  if (!readImageFile(path, image)) return false;
  // With no dimensions there is nothing to lock, and the texture keeps its contents.
  if (image.width <= 0 || image.height <= 0) return true;
  LockedPixels locked;
  if (!textures.lock(texture, image.width, image.height, locked)) return true;
  if (locked.bits && locked.pitch > 0) {
    // The limit libwebp may write to, counted in full rows of the locked pitch.
    const std::size_t size = static_cast<std::size_t>(locked.pitch) * static_cast<std::size_t>(image.height);
    WebPDecodeBGRAInto(image.bytes.data(), image.bytes.size(), locked.bits, size, locked.pitch);
  }
  // Reached even when decoding was skipped or failed, so a successful lock is always paired.
  textures.unlock(texture);
  return true;
}

}  // namespace lks::media
