#pragma once

#include "screensaver/ph/ref_counter.h"

#include <cstdint>
#include <string>

namespace wf {

class CompositeObject;

// A counted node of the element tree that can be updated and drawn. The
// virtual operations keep a fixed slot order that derived classes extend.
class Object : public ph::RefCounter {
public:
    Object() = default;

    // Slot 0: the destructor (RefCounter's).
    // Slot 1: false once the object has finished; its parent then drops it.
    virtual bool update(float dt);
    // Slot 2.
    virtual void draw(int32_t stamp);
    // Slot 3: what the node itself shows; nothing here.
    virtual void drawContent();
    // Slots 4 to 6: only composites hold children. insertChild reports
    // whether the child was taken.
    virtual void addChild(Object* child);
    virtual bool insertChild(Object* child, int32_t index);
    virtual void removeChild(Object* child);
    // Slots 7 and 8.
    virtual void pause();
    virtual void resume();
    // Slot 9: true when the world transform was recomputed for this stamp.
    virtual bool updateTransform(int32_t stamp);
    // Slot 10: answers like asComposite; kept for the slot order.
    virtual Object* compositeObject();
    // Slot 11.
    virtual CompositeObject* asComposite();
    // Slot 12: called once the object has been inserted into a composite.
    virtual void didMoveToParent();

    bool finished() const { return finished_; }
    void setFinished(bool finished) { finished_ = finished; }
    bool paused() const { return paused_; }
    bool visible() const { return visible_; }
    void setVisible(bool visible) { visible_ = visible; }
    bool transformDirty() const { return transformDirty_; }
    void setTransformDirty(bool dirty) { transformDirty_ = dirty; }

    int32_t order() const { return order_; }
    // Children are kept sorted by descending order; changing it makes the
    // parent sort again before its next draw or hit test.
    void setOrder(int32_t order);

    const std::string& name() const { return name_; }
    void setName(std::string name) { name_ = std::move(name); }

    // The composite holding this object; not counted (parents own children).
    CompositeObject* parent() const { return parent_; }

protected:
    bool finished_ = false;
    bool paused_ = false;
    bool visible_ = true;
    bool transformDirty_ = true;

private:
    friend class CompositeObject;

    int32_t order_ = 0;
    std::string name_;
    CompositeObject* parent_ = nullptr;
};

} // namespace wf
