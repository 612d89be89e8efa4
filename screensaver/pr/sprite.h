#pragma once

#include "screensaver/engine/graphics/engine_primitives.h"
#include "screensaver/ph/pointer.h"
#include "screensaver/ph/ref_counter.h"
#include "screensaver/pr/sprite_geometry.h"
#include "screensaver/pr/texture.h"

class QTM;

namespace pr {

// A textured quad cut out of a texture, drawn through the engine with its
// hot spot at the drawing position.
class Sprite : public ph::RefCounter {
public:
    // Texture may be null (an untextured quad).
    Sprite(Texture* texture, float x, float y, float width, float height);
    ~Sprite() override;

    // Draws the quad; vscale 0 takes hscale. Rotation in radians about the hot spot.
    void renderAt(float x, float y, float rotation = 0, float hscale = 1.0f, float vscale = 0);

    // Whether the sprite pixel (x, y) is opaque enough to hit.
    bool texelHit(float x, float y);

    void setHotSpot(float x, float y);
    void setColour(uint32_t argb);
    void setZ(float z);
    void setBlendMode(int32_t mode) { quad_.blend = mode; }
    // Shows another rectangle of the texture.
    void setSourceRect(float x, float y, float width, float height);

    const EngineQuad& quad() const { return quad_; }
    float sourceX() const { return frame_.x; }
    float sourceY() const { return frame_.y; }
    float width() const { return frame_.width; }
    float height() const { return frame_.height; }
    float hotSpotX() const { return frame_.hotX; }
    float hotSpotY() const { return frame_.hotY; }
    Texture* texture() const { return texture_.get(); }

protected:
    // Texture coordinates for the source rectangle placed at (x, y).
    void showRectAt(float x, float y);

    EngineQuad quad_ = {};
    SpriteFrame frame_;
    ph::Pointer<Texture> texture_;

private:
    QTM* engine_ = nullptr;
};

} // namespace pr
