#pragma once

#include "screensaver/ph/affine_transform.h"
#include "screensaver/wf/tree/composite_object.h"
#include "screensaver/wf/tree/point.h"
#include "screensaver/wf/tree/responder.h"

#include <cstdint>

namespace wf {

// A composite with a 2D placement, an opacity and input handling. Its world
// transform maps its own coordinates to the root's and is cached per frame.
class Element : public CompositeObject, public Responder {
public:
    // Flag bits; the higher bits belong to derived classes.
    static constexpr uint32_t kExcludedFromHitTest = 1u << 0;
    static constexpr uint32_t kOwnOpacity = 1u << 1;

    Element() = default;

    // Recomputes the world transform when this element is dirty or its parent
    // element recomputed in this stamp. Returns whether it was recomputed.
    bool updateTransform(int32_t stamp) override;

    // Slot 13: whether the point (root coordinates) is on the element.
    virtual bool hitTest(float x, float y);
    // Slots 14 to 18: called by the setters with the previous value.
    virtual void positionChanged(Point oldPosition);
    virtual void alphaChanged(float oldAlpha);
    virtual void scaleChanged(Point oldScale);
    virtual void anchorChanged(Point oldAnchor);
    virtual void rotationChanged(float oldRotation);

    Point position() const { return position_; }
    void setPosition(float x, float y);
    Point scale() const { return scale_; }
    void setScale(float x, float y);
    Point anchor() const { return anchor_; }
    void setAnchor(float x, float y);
    float rotation() const { return rotation_; }
    void setRotation(float radians);

    float alpha() const { return alpha_; }
    void setAlpha(float alpha);
    float alphaFactor() const { return alphaFactor_; }
    void setAlphaFactor(float factor) { alphaFactor_ = factor; }
    // The opacity to draw with: this element's factors times the parent
    // element's, unless kOwnOpacity is set.
    float effectiveAlpha() const;

    uint32_t flags() const { return flags_; }
    void setFlags(uint32_t flags) { flags_ = flags; }

    const AffineTransform& localTransform() const { return localTransform_; }
    const AffineTransform& worldTransform() const { return worldTransform_; }
    int32_t transformStamp() const { return transformStamp_; }

    // The parent when it is an element; children of the root have none.
    Element* parentElement() const;

protected:
    uint32_t flags_ = 0;

private:
    AffineTransform localTransform_;
    AffineTransform worldTransform_;
    int32_t transformStamp_ = 0;
    Point position_{0.0f, 0.0f};
    Point scale_{1.0f, 1.0f};
    Point anchor_{0.0f, 0.0f};
    float rotation_ = 0.0f;
    float alpha_ = 1.0f;
    float alphaFactor_ = 1.0f;
};

} // namespace wf
