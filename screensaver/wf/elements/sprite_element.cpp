/*
 * Draws an animation's quad at the element's place on screen and answers hits on it. update
 * advances the animation, updateTransform maps its corners through the world transform, and
 * drawing and hit-testing read those stored results, so a move shows only after updateTransform
 * has run. The element's anchor and the animation's hot spot mirror each other: setAnimation
 * copies one way, anchorChanged the other.
 */
#include "screensaver/wf/elements/sprite_element.h"

#include "screensaver/engine/qtm.h"
#include "screensaver/pr/animation.h"

#include <cmath>

namespace wf {

SpriteElement::SpriteElement() = default;

SpriteElement::~SpriteElement() = default;

void SpriteElement::setAnimation(pr::Animation* animation)
{
    animation_ = animation;
    if (animation)
        setAnchor(animation->hotSpotX(), animation->hotSpotY());
}

void SpriteElement::setColour(uint32_t argb)
{
    spriteFlags_ |= kUseOwnColour;
    colour_ = argb;
}

bool SpriteElement::update(float dt)
{
    if (visible() && animation_)
        animation_->update(dt);
    if (finished())
        return false;
    updateChildren(dt);
    // Asked a second time so that a finish during the children's update is reported by this same
    // call.
    return !finished();
}

void SpriteElement::anchorChanged(Point)
{
    if (animation_)
        animation_->setHotSpot(anchor().x, anchor().y);
    setTransformDirty(true);
}

bool SpriteElement::updateTransform(int32_t stamp)
{
    const bool changed = Element::updateTransform(stamp);
    if (!animation_)
        return changed;
    const float w = animation_->width();
    const float h = animation_->height();
    if (changed) {
        const EngineQuad& quad = animation_->quad();
        // The sprite's own corner points; elements never move its quad, so
        // these are (0, 0), (w, 0), (w, h), (0, h).
        float corners[8] = {quad.v[0].x, quad.v[0].y, w, quad.v[1].y, w, h, quad.v[3].x, h};
        worldTransform().mapQuad(corners);
        for (int i = 0; i < 8; ++i)
            screenCorners_[i] = corners[i];
        screenBounds_ = boundsOfCorners(screenCorners_);
    }
    // Set on every call, not only after a transform change, because an animation can change its
    // size while the element stands still. A sprite 64.9 wide gets a local box 64 wide.
    localBounds_.w = std::trunc(w);
    localBounds_.h = std::trunc(h);
    return changed;
}

bool SpriteElement::hitTest(float x, float y)
{
    // Tests run from cheap to exact: the screen box rejects most points before the inverse
    // transform and the texel lookup are needed.
    if (!screenBounds_.contains(x, y))
        return false;
    const AffineTransform& world = worldTransform();
    // A transform scaled to nothing covers no point.
    if (!world.isInvertible())
        return false;
    float localX = x, localY = y;
    world.inverse().mapPoint(localX, localY);
    if (!localBounds_.contains(localX, localY))
        return false;
    if (spriteFlags_ & kRectangleHitOnly)
        return true;
    if (!animation_ || !animation_->texture())
        return true;
    return animation_->texelHit(localX, localY);
}

bool SpriteElement::quadToDraw(EngineQuad& quad)
{
    if (!animation_)
        return false;
    const float alpha = effectiveAlpha();
    if (alpha < kInvisibleAlpha)
        return false;
    quad = animation_->quad();
    // The first vertex stands for the whole sprite, since one colour goes to all four. With
    // opacity 0.5 and base 0xFFFFFFFF, 127.5 is cut to 127 and the quad is drawn in 0x7FFFFFFF.
    const uint32_t base = (spriteFlags_ & kUseOwnColour) ? colour_ : quad.v[0].color;
    const uint32_t colour = spriteDrawColour(alpha, base);
    for (int i = 0; i < 4; ++i) {
        quad.v[i].x = screenCorners_[2 * i];
        quad.v[i].y = screenCorners_[2 * i + 1];
        quad.v[i].color = colour;
    }
    return true;
}

void SpriteElement::drawContent()
{
    EngineQuad quad;
    if (!quadToDraw(quad))
        return;
    QTM* engine = QTM::create();
    engine->Gfx_DrawQuad(&quad);
    engine->Release();
}

} // namespace wf
