#include "screensaver/d3dx8/png_chunk_filter.h"

#include <cstring>

namespace d3dx8 {
namespace {

constexpr uint8_t kSignature[8] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
// Length and type before a chunk's data, its CRC after.
constexpr size_t kChunkHead = 8, kChunkTail = 4;
constexpr uint32_t kLargestChunk = 0x7FFFFFFF;

uint32_t readBigEndian(const uint8_t* p) {
  return uint32_t(p[0]) << 24 | uint32_t(p[1]) << 16 | uint32_t(p[2]) << 8 | p[3];
}

bool typeIs(const uint8_t* chunk, const char* type) { return std::memcmp(chunk + 4, type, 4) == 0; }

}  // namespace

PngChunks tidyPngChunks(const uint8_t* data, size_t size, std::vector<uint8_t>& out) {
  if (data == nullptr || size < sizeof kSignature || std::memcmp(data, kSignature, sizeof kSignature) != 0) {
    return PngChunks::NotPng;
  }
  std::vector<uint8_t> kept(data, data + sizeof kSignature);
  bool removed = false;
  size_t at = sizeof kSignature;
  while (size - at >= kChunkHead + kChunkTail) {
    const uint32_t length = readBigEndian(data + at);
    if (length > kLargestChunk) return PngChunks::Malformed;
    const uint64_t whole = kChunkHead + uint64_t(length) + kChunkTail;
    if (whole > size - at) return PngChunks::Malformed;
    const uint8_t* chunk = data + at;
    at += size_t(whole);
    if (length == 0 && typeIs(chunk, "IDAT")) {
      removed = true;
      continue;
    }
    kept.insert(kept.end(), chunk, chunk + whole);
    if (typeIs(chunk, "IEND")) {
      if (!removed) return PngChunks::Intact;
      out.swap(kept);
      return PngChunks::EmptyDataRemoved;
    }
  }
  return PngChunks::Malformed;
}

}  // namespace d3dx8
