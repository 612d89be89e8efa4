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

// Calls `visit(chunk, whole size)` for each chunk up to and including the
// end chunk. False when the chunks do not lead there within the block.
template <typename Visit>
bool walkChunks(const uint8_t* data, size_t size, Visit visit) {
  size_t at = sizeof kSignature;
  while (size - at >= kChunkHead + kChunkTail) {
    const uint32_t length = readBigEndian(data + at);
    if (length > kLargestChunk) return false;
    const uint64_t whole = kChunkHead + uint64_t(length) + kChunkTail;
    if (whole > size - at) return false;
    const uint8_t* chunk = data + at;
    at += size_t(whole);
    visit(chunk, size_t(whole));
    if (typeIs(chunk, "IEND")) return true;
  }
  return false;
}

bool isEmptyData(const uint8_t* chunk) { return readBigEndian(chunk) == 0 && typeIs(chunk, "IDAT"); }

}  // namespace

PngChunks tidyPngChunks(const uint8_t* data, size_t size, std::vector<uint8_t>& out) {
  if (data == nullptr || size < sizeof kSignature || std::memcmp(data, kSignature, sizeof kSignature) != 0) {
    return PngChunks::NotPng;
  }
  // Most files have nothing to remove: look first, copy only when needed.
  size_t emptyChunks = 0;
  if (!walkChunks(data, size, [&](const uint8_t* chunk, size_t) { emptyChunks += isEmptyData(chunk); })) {
    return PngChunks::Malformed;
  }
  if (emptyChunks == 0) return PngChunks::Intact;
  std::vector<uint8_t> kept(data, data + sizeof kSignature);
  walkChunks(data, size, [&](const uint8_t* chunk, size_t whole) {
    if (!isEmptyData(chunk)) kept.insert(kept.end(), chunk, chunk + whole);
  });
  out.swap(kept);
  return PngChunks::EmptyDataRemoved;
}

}  // namespace d3dx8
