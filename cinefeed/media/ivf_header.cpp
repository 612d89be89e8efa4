/*
 * Picks the picture size, the rate and scale pair and the frame count out of the raw header at
 * fixed little-endian offsets, passing the values on without checking their range.
 */
#include "cinefeed/media/ivf_header.h"

#include "cinefeed/file_system/little_endian.h"

namespace lks::media {

using file_system::readLittleEndian16;
using file_system::readLittleEndian32;

IvfHeader parseIvfHeader(const unsigned char* bytes) {
  IvfHeader header;
  header.width = readLittleEndian16(bytes + 12);
  header.height = readLittleEndian16(bytes + 14);
  header.rate = static_cast<std::int32_t>(readLittleEndian32(bytes + 16));
  header.scale = static_cast<std::int32_t>(readLittleEndian32(bytes + 20));
  header.frameCount = static_cast<std::int32_t>(readLittleEndian32(bytes + 24));
  return header;
}

}  // namespace lks::media
