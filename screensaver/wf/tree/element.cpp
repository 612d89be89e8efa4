/*
 * Caches an element's placement as a local and a world transform, and passes changes down the tree
 * by frame stamp. Setters store the new value and then call a change hook; the placement hooks
 * mark the transform dirty, and the next updateTransform rebuilds it. Opacity takes no part in
 * this and is multiplied up the parent chain on each request.
 */
#include "screensaver/wf/tree/element.h"

namespace wf {

Element* Element::parentElement() const
{
    return dynamic_cast<Element*>(parent());
}

bool Element::updateTransform(int32_t stamp)
{
    if (stamp == transformStamp_)
        return false;

    Element* parent = parentElement();
    bool parentChanged = false;
    if (parent) {
        // The parent goes first, so its world transform is current before it is used below. Its
        // return value is not enough: a parent already recomputed for this stamp returns false,
        // yet its stamp still shows the change.
        parent->updateTransform(stamp);
        parentChanged = parent->transformStamp() == stamp;
    }

    if (transformDirty_) {
        transformStamp_ = stamp;
        AffineTransform local;
        if (anchor_.x != 0.0f || anchor_.y != 0.0f)
            local.translate(-anchor_.x, -anchor_.y);
        if (scale_.x != 1.0f || scale_.y != 1.0f)
            local.scale(scale_.x, scale_.y);
        if (rotation_ != 0.0f)
            local.rotate(rotation_);
        if (position_.x != 0.0f || position_.y != 0.0f)
            local.translate(position_.x, position_.y);
        localTransform_ = local;
    } else if (!parentChanged) {
        // Examined but unchanged: children see that nothing moved this frame.
        transformStamp_ = stamp - 1;
        return false;
    }

    // When only the parent moved, the cached local transform is reused.
    worldTransform_ = localTransform_;
    if (parent)
        worldTransform_.concatenate(parent->worldTransform());
    transformStamp_ = stamp;
    transformDirty_ = false;
    return true;
}

bool Element::hitTest(float, float)
{
    return false;
}

void Element::positionChanged(Point)
{
    transformDirty_ = true;
}

void Element::alphaChanged(float) {}

void Element::scaleChanged(Point)
{
    transformDirty_ = true;
}

void Element::anchorChanged(Point)
{
    transformDirty_ = true;
}

void Element::rotationChanged(float)
{
    transformDirty_ = true;
}

// An equal value returns early, without a hook call or a recompute. The hook runs after the store,
// so an override reads the new value from the getter and the old one from its argument.
void Element::setPosition(float x, float y)
{
    if (x == position_.x && y == position_.y)
        return;
    const Point old = position_;
    position_ = {x, y};
    positionChanged(old);
}

void Element::setScale(float x, float y)
{
    if (x == scale_.x && y == scale_.y)
        return;
    const Point old = scale_;
    scale_ = {x, y};
    scaleChanged(old);
}

void Element::setAnchor(float x, float y)
{
    if (x == anchor_.x && y == anchor_.y)
        return;
    const Point old = anchor_;
    anchor_ = {x, y};
    anchorChanged(old);
}

void Element::setRotation(float radians)
{
    if (radians == rotation_)
        return;
    const float old = rotation_;
    rotation_ = radians;
    rotationChanged(old);
}

void Element::setAlpha(float alpha)
{
    if (alpha == alpha_)
        return;
    const float old = alpha_;
    alpha_ = alpha;
    alphaChanged(old);
}

float Element::effectiveAlpha() const
{
    float result = alphaFactor_ * alpha_;
    // With alpha 0.5 on both element and parent and factors of 1, the result is 0.25, or 0.5 when
    // the element has kOwnOpacity.
    if (!(flags_ & kOwnOpacity))
        if (const Element* parent = parentElement())
            result *= parent->effectiveAlpha();
    return result;
}

} // namespace wf
