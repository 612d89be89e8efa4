#include "screensaver/wf/tree/composite_object.h"

#include "screensaver/ph/autorelease_pool.h"

#include <algorithm>

namespace wf {

CompositeObject::~CompositeObject()
{
    releaseAllChildren();
}

void CompositeObject::releaseAllChildren()
{
    // A child that someone else keeps alive must not point at a dead parent.
    for (auto& entry : children_)
        if (entry && entry->parent_ == this)
            entry->parent_ = nullptr;
    std::vector<ph::Pointer<Object>> children;
    children.swap(children_);
    needsCompaction_ = false;
}

bool CompositeObject::update(float dt)
{
    if (finished_)
        return false;
    updateChildren(dt);
    compactChildren();
    // A child may have finished this composite during the pass.
    return !finished_;
}

void CompositeObject::updateChildren(float dt)
{
    const std::size_t count = children_.size();
    for (std::size_t i = 0; i < count && i < children_.size(); ++i) {
        // Held for the call, so a child that drops itself outlives its update.
        ph::Pointer<Object> child = children_[i];
        if (!child)
            continue;
        if (!child->finished() && (child->paused() || child->update(dt)))
            continue;
        if (i < children_.size() && children_[i].get() == child.get())
            removeChildAt(i);
        else if (child->parent_ == this)
            removeChild(child.get());
    }
}

void CompositeObject::compactChildren()
{
    if (!needsCompaction_)
        return;
    for (std::size_t i = 0; i < children_.size(); ++i)
        if (children_[i] && children_[i]->finished())
            removeChildAt(i);
    children_.erase(std::remove_if(children_.begin(), children_.end(),
                                   [](const ph::Pointer<Object>& entry) { return !entry; }),
                    children_.end());
    needsCompaction_ = false;
}

void CompositeObject::sortChildren()
{
    std::stable_sort(children_.begin(), children_.end(),
                     [](const ph::Pointer<Object>& a, const ph::Pointer<Object>& b) {
                         return a->order() > b->order();
                     });
}

void CompositeObject::sortChildrenIfNeeded()
{
    if (!needsSort_)
        return;
    // Compaction first: the comparison needs every entry to hold a child.
    needsCompaction_ = true;
    compactChildren();
    sortChildren();
    needsSort_ = false;
}

void CompositeObject::draw(int32_t stamp)
{
    sortChildrenIfNeeded();
    const std::size_t count = children_.size();
    if (updateTransform(stamp))
        for (std::size_t i = count; i-- > 0;)
            if (children_[i])
                children_[i]->setTransformDirty(true);

    // Entries run from the highest order to the lowest: walking backwards
    // paints the negative orders first, behind this object's own content.
    std::size_t i = count;
    for (; i > 0; --i) {
        if (i > children_.size())
            continue;
        ph::Pointer<Object> child = children_[i - 1];
        if (!child)
            continue;
        if (child->order() >= 0)
            break;
        if (child->visible())
            child->draw(stamp);
    }
    drawContent();
    for (; i > 0; --i) {
        if (i > children_.size())
            continue;
        ph::Pointer<Object> child = children_[i - 1];
        if (child && child->visible())
            child->draw(stamp);
    }
}

void CompositeObject::addChild(Object* child)
{
    insertChild(child, static_cast<int32_t>(children_.size()));
}

bool CompositeObject::insertChild(Object* child, int32_t index)
{
    if (!child)
        return false;
    if (child->parent_ == this)
        return true;
    if (index < 0 || static_cast<std::size_t>(index) > children_.size())
        return false;
    // A composite inside its own subtree would own itself and draw forever.
    for (Object* node = this; node; node = node->parent_)
        if (node == child)
            return false;

    ph::Pointer<Object> keep(child);
    if (child->parent_)
        child->parent_->removeChild(child);
    std::size_t at = static_cast<std::size_t>(index);
    at = std::min(at, children_.size());
    children_.insert(children_.begin() + static_cast<std::ptrdiff_t>(at), keep);
    child->parent_ = this;
    child->didMoveToParent();
    needsSort_ = true;
    return true;
}

void CompositeObject::removeChild(Object* child)
{
    if (!child)
        return;
    for (std::size_t i = 0; i < children_.size(); ++i) {
        if (children_[i].get() == child) {
            removeChildAt(i);
            return;
        }
    }
}

void CompositeObject::removeChildAt(std::size_t index)
{
    if (index >= children_.size() || !children_[index])
        return;
    Object* child = children_[index].get();
    if (child->parent_ == this)
        child->parent_ = nullptr;
    // The list's reference moves to the open pool, so the child survives
    // whatever code of it is still running.
    child->retain();
    children_[index].reset();
    needsCompaction_ = true;
    // Without an open pool there is nowhere to defer to: release now rather
    // than leak. Every framework entry point opens a pool.
    if (!ph::AutoreleasePool::autorelease(child))
        child->release();
}

Object* CompositeObject::compositeObject()
{
    return this;
}

CompositeObject* CompositeObject::asComposite()
{
    return this;
}

Object* CompositeObject::childAt(std::size_t index) const
{
    return index < children_.size() ? children_[index].get() : nullptr;
}

void drawChildren(CompositeObject& composite, int32_t stamp)
{
    for (std::size_t i = composite.childCount(); i > 0; --i) {
        if (i > composite.childCount())
            continue;
        ph::Pointer<Object> child = composite.childAt(i - 1);
        if (child && child->visible())
            child->draw(stamp);
    }
}

} // namespace wf
