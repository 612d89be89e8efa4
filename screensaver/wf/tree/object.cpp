/*
 * Supplies the defaults of a childless node: insertions are refused, and asComposite answers null,
 * which is how tree walks recognise a leaf.
 */
#include "screensaver/wf/tree/object.h"

#include "screensaver/wf/tree/composite_object.h"

namespace wf {

bool Object::update(float)
{
    return !finished_;
}

void Object::draw(int32_t stamp)
{
    updateTransform(stamp);
    drawContent();
}

void Object::drawContent() {}

void Object::addChild(Object*) {}

bool Object::insertChild(Object*, int32_t)
{
    return false;
}

void Object::removeChild(Object*) {}

void Object::pause()
{
    paused_ = true;
}

void Object::resume()
{
    paused_ = false;
}

bool Object::updateTransform(int32_t)
{
    return false;
}

Object* Object::compositeObject()
{
    return nullptr;
}

CompositeObject* Object::asComposite()
{
    return nullptr;
}

void Object::didMoveToParent() {}

void Object::setOrder(int32_t order)
{
    if (order == order_)
        return;
    // The parent is only marked, not sorted here, so a walk over its children keeps its indices
    // when one of them changes order.
    order_ = order;
    if (parent_)
        if (CompositeObject* composite = parent_->asComposite())
            composite->setNeedsSort();
}

} // namespace wf
