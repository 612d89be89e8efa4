/*
 * Turns a sprite's rectangle of texels into the numbers that drawing and hit testing need. Texture
 * coordinates and corner positions go to separate fields of the quad in one shared corner order,
 * so either can be set again without the other. The texel lookup runs the opposite way, from a
 * pixel of the sprite to a texel of the surface.
 */
#include "screensaver/pr/sprite_geometry.h"

#include <cmath>

namespace pr {
namespace {

// Repeated subtraction of the size, done as one remainder: the answer is the
// same, and a huge coordinate cannot keep it busy.
bool wrapIntoSurface(float value, float size, int32_t& texel)
{
    // The comparisons are negated so that NaN, for which >= is false, is refused as well.
    if (!(size >= 1) || !(value >= 0) || !std::isfinite(value))
        return false;
    if (value >= size)
        value = std::fmod(value, size);
    texel = static_cast<int32_t>(value);
    return true;
}

} // namespace

void setTextureCoordinates(EngineQuad& quad, const SpriteFrame& frame)
{
    float left = frame.x / frame.textureWidth;
    float top = frame.y / frame.textureHeight;
    float right = (frame.x + frame.width) / frame.textureWidth;
    float bottom = (frame.y + frame.height) / frame.textureHeight;
    quad.v[0].tx = left, quad.v[0].ty = top;
    quad.v[1].tx = right, quad.v[1].ty = top;
    quad.v[2].tx = right, quad.v[2].ty = bottom;
    quad.v[3].tx = left, quad.v[3].ty = bottom;
}

void placeCorners(EngineQuad& quad, const SpriteFrame& frame, float x, float y, float rotation,
                  float hscale, float vscale)
{
    if (vscale == 0)
        vscale = hscale;
    // Offsets are measured from the hot spot, so that point lands on (x, y) whatever the turn or
    // scale.
    float left = -frame.hotX * hscale;
    float top = -frame.hotY * vscale;
    float right = (frame.width - frame.hotX) * hscale;
    float bottom = (frame.height - frame.hotY) * vscale;
    const float offsets[4][2] = {{left, top}, {right, top}, {right, bottom}, {left, bottom}};
    float c = 1, s = 0;
    if (rotation != 0) {
        c = std::cos(rotation);
        s = std::sin(rotation);
    }
    for (int i = 0; i < 4; ++i) {
        float a = offsets[i][0], b = offsets[i][1];
        quad.v[i].x = a * c - b * s + x;
        quad.v[i].y = a * s + b * c + y;
    }
}

bool spriteTexel(const SpriteFrame& frame, float x, float y, int32_t& texelX, int32_t& texelY)
{
    if (x < 0 || y < 0 || x >= frame.width || y >= frame.height)
        return false;
    // Wrapping takes 80 on a width of 64 to 16. When only y is refused, texelX has already been
    // written.
    return wrapIntoSurface(x + frame.x, frame.textureWidth, texelX) &&
           wrapIntoSurface(y + frame.y, frame.textureHeight, texelY);
}

} // namespace pr
