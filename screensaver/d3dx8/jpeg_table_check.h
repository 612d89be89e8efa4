// A look at a JPEG file's Huffman table segments before the decoder sees
// them: Debian's stb_image 2.27 writes past its tables when a segment
// declares more than 256 codes, so such files are refused here.
#pragma once
#include <cstddef>
#include <cstdint>

namespace d3dx8 {

// False when any Huffman table declares more than 256 codes or more than its
// segment holds, and when a segment runs past the end of the block. Files
// that are not JPEG, and damage this check does not look for, pass: the
// decoder refuses those itself.
bool jpegHuffmanTablesFit(const uint8_t* data, size_t size);

}  // namespace d3dx8
