// The size and level count a texture gets on a device with given limits:
// the rules of D3DXCheckTextureRequirements, kept apart from Direct3D so the
// host can test them.
#pragma once
#include <cstdint>

namespace d3dx8 {

struct TextureLimits {
  bool powerOfTwoOnly = false;
  bool squareOnly = false;
  bool mipmaps = true;
  uint32_t maxWidth = 0;  // 0: no limit known
  uint32_t maxHeight = 0;
};

struct TextureShape {
  uint32_t width;
  uint32_t height;
  uint32_t levels;  // 0 asks for the full chain
};

// A width, height or level count the caller left to us: 0 or D3DX_DEFAULT
// (all bits set).
constexpr bool isDefaultArgument(uint32_t value) { return value == 0 || value == UINT32_MAX; }

// Sizes of 0 must be replaced by the caller's default first.
TextureShape fitTextureShape(TextureShape wanted, const TextureLimits& limits);

uint32_t fullMipChainLength(uint32_t width, uint32_t height);

}  // namespace d3dx8
