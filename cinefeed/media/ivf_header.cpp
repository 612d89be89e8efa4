#include "cinefeed/media/ivf_header.h"

namespace lks::media {

std::uint32_t readLittleEndian32(const unsigned char* bytes) {
  return static_cast<std::uint32_t>(bytes[0]) | static_cast<std::uint32_t>(bytes[1]) << 8 |
         static_cast<std::uint32_t>(bytes[2]) << 16 | static_cast<std::uint32_t>(bytes[3]) << 24;
}

namespace {
int readLittleEndian16(const unsigned char* bytes) { return bytes[0] | bytes[1] << 8; }
}  // namespace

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
