/*
 * Keeps a quad ready to draw: the constructor and setters fill in its texture, colours, depth and
 * texture coordinates, and each draw sets the corner positions before passing it to the engine.
 */
#include "screensaver/pr/sprite.h"

#include "screensaver/engine/qtm.h"

namespace pr {

Sprite::Sprite(Texture* texture, float x, float y, float width, float height)
    : texture_(texture), engine_(QTM::create())
{
    frame_.x = x;
    frame_.y = y;
    frame_.width = width;
    frame_.height = height;
    if (texture != nullptr) {
        // The surface can be larger than the size asked for, so its own size is taken.
        frame_.textureWidth = static_cast<float>(texture->surfaceWidth());
        frame_.textureHeight = static_cast<float>(texture->surfaceHeight());
        // The quad holds a bare handle; texture_ keeps the texture behind it alive.
        quad_.texture = reinterpret_cast<QTM_Texture>(texture->nativeTexture());
    }
    for (EngineVertex& vertex : quad_.v) {
        vertex.color = 0xFFFFFFFF;
        vertex.z = 0.5f;
    }
    quad_.blend = 2;
    quad_.secondScaleU = 1.0f;
    quad_.secondScaleV = 1.0f;
    setTextureCoordinates(quad_, frame_);
}

Sprite::~Sprite()
{
    engine_->Release();
}

void Sprite::renderAt(float x, float y, float rotation, float hscale, float vscale)
{
    placeCorners(quad_, frame_, x, y, rotation, hscale, vscale);
    engine_->Gfx_DrawQuad(&quad_);
}

bool Sprite::texelHit(float x, float y)
{
    int32_t texelX = 0, texelY = 0;
    // An untextured sprite is never hit, nor is a point for which spriteTexel finds no texel.
    if (!texture_ || !spriteTexel(frame_, x, y, texelX, texelY))
        return false;
    return texture_->alphaAt(texelX, texelY, 1);
}

void Sprite::setHotSpot(float x, float y)
{
    frame_.hotX = x;
    frame_.hotY = y;
}

void Sprite::setColour(uint32_t argb)
{
    for (EngineVertex& vertex : quad_.v)
        vertex.color = argb;
}

void Sprite::setZ(float z)
{
    for (EngineVertex& vertex : quad_.v)
        vertex.z = z;
}

void Sprite::setSourceRect(float x, float y, float width, float height)
{
    frame_.x = x;
    frame_.y = y;
    frame_.width = width;
    frame_.height = height;
    // The coordinates are stored in the quad, so a new rectangle has no effect until they are set
    // again.
    setTextureCoordinates(quad_, frame_);
}

void Sprite::showRectAt(float x, float y)
{
    // Works on a copy: frame_ keeps its source rectangle, which sourceX, sourceY and texelHit go
    // on using.
    SpriteFrame shown = frame_;
    shown.x = x;
    shown.y = y;
    setTextureCoordinates(quad_, shown);
}

} // namespace pr
