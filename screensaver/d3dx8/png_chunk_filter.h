// A walk over a PNG file's chunks before the decoder sees them. Debian's
// stb_image 2.27 does pointer arithmetic on its image-data buffer before
// allocating it when the first image-data (IDAT) chunk is empty (legal, and
// undefined behaviour), and follows chunk lengths of 2^31 and more backwards.
// Empty IDAT chunks carry nothing, so the decoder is handed a copy without
// them; a file whose chunks do not lead to the end chunk within the block is
// refused before decoding (the decoder fails on those anyway).
#pragma once
#include <cstddef>
#include <cstdint>
#include <vector>

namespace d3dx8 {

enum class PngChunks {
  NotPng,            // no PNG signature: nothing looked at
  Intact,            // well formed, nothing to remove
  EmptyDataRemoved,  // well formed; `out` holds the file without empty IDAT chunks
  Malformed,         // a chunk length of 2^31 or more, or no end chunk within the block
};

PngChunks tidyPngChunks(const uint8_t* data, size_t size, std::vector<uint8_t>& out);

}  // namespace d3dx8
