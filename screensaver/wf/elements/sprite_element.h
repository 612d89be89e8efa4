#pragma once

#include "screensaver/engine/graphics/engine_primitives.h"
#include "screensaver/ph/pointer.h"
#include "screensaver/wf/tree/element.h"
#include "screensaver/wf/elements/sprite_element_geometry.h"

#include <cstdint>

namespace pr {
class Animation;
}

namespace wf {

// An element that shows a sprite through its world transform, with its
// effective opacity, hit-tested by box, rectangle and texel alpha.
class SpriteElement : public Element {
public:
    // Bits of spriteFlags().
    static constexpr uint32_t kUseOwnColour = 1u << 0;
    static constexpr uint32_t kRectangleHitOnly = 1u << 1;

    SpriteElement();
    ~SpriteElement() override;

    // Object and element slots.
    bool update(float dt) override;
    void drawContent() override;
    bool updateTransform(int32_t stamp) override;
    bool hitTest(float x, float y) override;
    void anchorChanged(Point oldAnchor) override;
    // Slot 19: the element's colour replaces the sprite's.
    virtual void setColour(uint32_t argb);

    // Retained; the anchor moves to the sprite's hot spot. Null clears.
    void setAnimation(pr::Animation* animation);
    pr::Animation* animation() const { return animation_.get(); }

    uint32_t spriteFlags() const { return spriteFlags_; }
    uint32_t colour() const { return colour_; }
    const float* screenCorners() const { return screenCorners_; }
    const Bounds& localBounds() const { return localBounds_; }
    const Bounds& screenBounds() const { return screenBounds_; }

protected:
    // The sprite's quad placed on screen with the element's colour, or false
    // when nothing is to be drawn.
    bool quadToDraw(EngineQuad& quad);

    uint32_t spriteFlags_ = 0;
    ph::Pointer<pr::Animation> animation_;
    float screenCorners_[8] = {};
    uint32_t colour_ = 0xFFFFFFFFu;
    Bounds localBounds_;
    Bounds screenBounds_;
};

} // namespace wf
