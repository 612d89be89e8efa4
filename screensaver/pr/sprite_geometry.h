#pragma once

#include "screensaver/engine/graphics/engine_primitives.h"

#include <cstdint>

namespace pr {

// A rectangle of texels, the texture's surface size and the sprite's hot spot.
struct SpriteFrame {
    float x = 0, y = 0, width = 0, height = 0;
    float textureWidth = 1, textureHeight = 1;
    float hotX = 0, hotY = 0;
};

// Texture coordinates of the rectangle, given to the four corners in the
// order top-left, top-right, bottom-right, bottom-left.
void setTextureCoordinates(EngineQuad& quad, const SpriteFrame& frame);

// Corner positions for drawing at (x, y) turned by `rotation` radians about
// the hot spot and scaled (vscale 0 takes hscale).
void placeCorners(EngineQuad& quad, const SpriteFrame& frame, float x, float y, float rotation,
                  float hscale, float vscale);

// The texel a sprite pixel shows, brought into the surface; false when the
// pixel is outside the sprite or the surface is empty.
bool spriteTexel(const SpriteFrame& frame, float x, float y, int32_t& texelX, int32_t& texelY);

} // namespace pr
