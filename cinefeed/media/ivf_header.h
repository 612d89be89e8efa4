#pragma once
#include <cstddef>
#include <cstdint>

namespace lks::media {

// The 32-byte header of an IVF file. Signature, version, header size and codec
// are not checked: the stream is always taken as VP8 with a 32-byte header.
struct IvfHeader {
  static constexpr std::size_t size = 32;

  int width = 0;
  int height = 0;
  std::int32_t rate = 0;
  std::int32_t scale = 0;
  std::int32_t frameCount = 0;
};

// `bytes` holds IvfHeader::size bytes (missing ones zeroed by the caller).
IvfHeader parseIvfHeader(const unsigned char* bytes);

}  // namespace lks::media
