#pragma once

#include "screensaver/ph/pointer.h"
#include "screensaver/wf/tree/object.h"

#include <cstddef>
#include <vector>

namespace wf {

// An object with an ordered list of counted children. Removing a child only
// empties its entry, so indices stay put while the list is being walked;
// emptied entries and finished children go at the next compaction.
class CompositeObject : public Object {
public:
    CompositeObject() = default;
    ~CompositeObject() override;

    bool update(float dt) override;
    void draw(int32_t stamp) override;
    void addChild(Object* child) override;
    // Rejects (false, list untouched) a null child, an index outside
    // 0..childCount(), and a child that is this composite or one of its
    // ancestors. Re-inserting a child of this composite changes nothing.
    bool insertChild(Object* child, int32_t index) override;
    void removeChild(Object* child) override;
    Object* compositeObject() override;
    CompositeObject* asComposite() override;

    // Empties the entry at index, when it holds a child.
    void removeChildAt(std::size_t index);
    // Updates the children present at the start of the pass.
    void updateChildren(float dt);
    // Drops empty entries and finished children, keeping the others' order.
    void compactChildren();
    // Compacts and sorts by descending order, when a sort is pending.
    void sortChildrenIfNeeded();

    bool needsSort() const { return needsSort_; }
    void setNeedsSort() { needsSort_ = true; }
    bool needsCompaction() const { return needsCompaction_; }

    // Entries, emptied ones included (they hold null).
    std::size_t childCount() const { return children_.size(); }
    Object* childAt(std::size_t index) const;

protected:
    // For a root whose children outlive it: forgets every child, clearing
    // their parent links first.
    void releaseAllChildren();

private:
    void sortChildren();

    bool needsSort_ = false;
    bool needsCompaction_ = false;
    std::vector<ph::Pointer<Object>> children_;
};

// Draws every visible child from the last entry to the first, for a root that
// has no transform and no content of its own.
void drawChildren(CompositeObject& composite, int32_t stamp);

} // namespace wf
