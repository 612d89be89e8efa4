#pragma once

#include <cstdint>

namespace pr {

// YCbCr (BT.601 studio range) to RGB for the video texture. Input words are
// Y << 16 | Cb << 8 | Cr; output texels are 32-bit B, G, R, A in memory, and
// the alpha byte of every texel is left as it was.

// Converts a width x height picture into the top-left corner of a locked
// surface whose rows start `pitch` bytes apart.
void convertYCbCrFrame(const uint32_t* words, uint32_t width, uint32_t height, uint8_t* surface, int32_t pitch);

// One row of `count` pixels. The scalar form is the reference the fast form
// must equal bit for bit.
void convertYCbCrRowScalar(const uint32_t* words, uint32_t count, uint8_t* texels);
// The fast form, SSE2 where the target has it and the scalar form elsewhere.
void convertYCbCrRowFast(const uint32_t* words, uint32_t count, uint8_t* texels);

} // namespace pr
