#include "screensaver/wf/tests/probe_element.h"

#include "screensaver/ph/pointer.h"
#include "screensaver/wf/tree/element_hit_test_predicate.h"
#include "screensaver/wf/tree/find_element_at.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using Journal = std::vector<std::string>;

class FindElementAt : public ::testing::Test {
protected:
    ph::Pointer<ProbeElement> add(wf::CompositeObject& parent, const std::string& name, int order,
                                  ProbeElement::Rect rect)
    {
        ph::Pointer<ProbeElement> element(new ProbeElement(journal, name, order), ph::adopt);
        element->hitRect = rect;
        parent.addChild(element.get());
        return element;
    }

    std::string nameAt(wf::Object* root, float x, float y)
    {
        wf::Element* found = wf::findElementAt(root, wf::ElementHitTestPredicate(x, y));
        return found ? found->name() : "<none>";
    }

    // Declared before root, so the tree is destroyed while the journal handed to its probes still
    // exists.
    Journal journal;
    ph::Pointer<wf::CompositeObject> root{new wf::CompositeObject, ph::adopt};
};

TEST_F(FindElementAt, ExcludedElementIsSkippedButItsChildrenAreFound)
{
    auto movie = add(*root, "movie", 0, {0, 0, 100, 100});
    add(*movie, "button", 0, {10, 10, 20, 20});
    movie->setFlags(wf::Element::kExcludedFromHitTest);

    // At (15, 15) the button answers before its parent is tested; at (50, 50) only the flagged
    // movie is left, so nothing is found.
    EXPECT_EQ(nameAt(root.get(), 15, 15), "button");
    EXPECT_EQ(nameAt(root.get(), 50, 50), "<none>");
}

TEST_F(FindElementAt, ChildrenBehindTheirParentAreSearchedAfterIt)
{
    auto panel = add(*root, "panel", 0, {0, 0, 100, 100});
    add(*panel, "shadow", -1, {0, 0, 200, 200});
    add(*panel, "badge", 1, {0, 0, 10, 10});

    // Badge, order 1, is tried before the panel itself, and shadow, order -1, after it, so shadow
    // wins only outside the panel.
    EXPECT_EQ(nameAt(root.get(), 5, 5), "badge");
    EXPECT_EQ(nameAt(root.get(), 50, 50), "panel");
    EXPECT_EQ(nameAt(root.get(), 150, 150), "shadow");
}

TEST_F(FindElementAt, InvisibleSubtreesAreNotSearched)
{
    auto hidden = add(*root, "hidden", 1, {0, 0, 10, 10});
    add(*hidden, "inner", 0, {0, 0, 10, 10});
    add(*root, "below", 0, {0, 0, 10, 10});
    // Order 1 puts hidden ahead of below, so searching it would return inner.
    hidden->setVisible(false);
    EXPECT_EQ(nameAt(root.get(), 5, 5), "below");
}

TEST_F(FindElementAt, RootWithoutElementsOrAnEmptyObjectFindsNothing)
{
    EXPECT_EQ(nameAt(root.get(), 0, 0), "<none>");
    EXPECT_EQ(nameAt(nullptr, 0, 0), "<none>");
    ph::Pointer<wf::Object> leaf(new wf::Object, ph::adopt);
    EXPECT_EQ(nameAt(leaf.get(), 0, 0), "<none>");
}

} // namespace
