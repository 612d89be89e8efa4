/*
 * Checks how an element's anchor, scale, rotation and position become its world transform, and
 * when that transform is computed again. Setters mark the element dirty, and updateTransform()
 * takes a stamp, brings the parent up to date first and reports whether anything changed; drawing
 * a parent does the same for its children. The stamp kept by an element tells when it last
 * changed. The final test covers alpha, which is multiplied up the tree apart from the transform.
 */
#include "screensaver/wf/tests/probe_element.h"

#include "screensaver/ph/pointer.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using Journal = std::vector<std::string>;

ph::Pointer<ProbeElement> makeProbe(Journal& journal, const std::string& name)
{
    return ph::Pointer<ProbeElement>(new ProbeElement(journal, name), ph::adopt);
}

wf::Point mapped(const wf::Element& element, float x, float y)
{
    // mapPoint changes its arguments in place; x and y are this function's own copies, so the
    // caller's values stay as they are.
    element.worldTransform().mapPoint(x, y);
    return {x, y};
}

class ElementTransform : public ::testing::Test {
protected:
    Journal journal;
    ph::Pointer<ProbeElement> parent = makeProbe(journal, "parent");
    ph::Pointer<ProbeElement> child = makeProbe(journal, "child");
};

TEST_F(ElementTransform, AnchorScaleAndPositionPlaceTheAnchorAtThePosition)
{
    child->setAnchor(10, 10);
    child->setScale(2, 2);
    child->setPosition(100, 50);

    EXPECT_TRUE(child->updateTransform(1));

    EXPECT_EQ(mapped(*child, 10, 10), (wf::Point{100, 50}));
    // One unit right of the anchor is doubled by the scale: (11 - 10) * 2 + 100 = 102.
    EXPECT_EQ(mapped(*child, 11, 10), (wf::Point{102, 50}));
}

TEST_F(ElementTransform, RotationTurnsAroundTheAnchor)
{
    child->setAnchor(1, 0);
    child->setRotation(1.5707964f); // a quarter turn
    child->updateTransform(1);
    // The point (2, 0) lies one unit right of the anchor, and the quarter turn carries it to (0,
    // 1), since the anchor itself sits at the default position 0,0. The angle is a rounded value,
    // hence the tolerance.
    const wf::Point p = mapped(*child, 2, 0);
    EXPECT_NEAR(p.x, 0.0f, 1e-6f);
    EXPECT_NEAR(p.y, 1.0f, 1e-6f);
}

TEST_F(ElementTransform, ChildWorldFollowsItsParentElement)
{
    parent->addChild(child.get());
    parent->setPosition(100, 0);
    parent->setScale(2, 2);
    child->setPosition(5, 5);
    parent->draw(1);
    // The child's position is added before the parent's scale applies: (1 + 5) * 2 + 100 = 112,
    // and 5 * 2 = 10.
    EXPECT_EQ(mapped(*child, 1, 0), (wf::Point{112, 10}));
}

TEST_F(ElementTransform, ChildRecomputesWhenItsParentMovedInTheSameStamp)
{
    parent->addChild(child.get());
    parent->draw(1);
    ASSERT_FALSE(child->transformDirty());

    // Just the parent becomes dirty. The child looks clean by its own flag, so it must learn of
    // the move through its parent or it would keep the old place.
    parent->setPosition(30, 0);
    EXPECT_TRUE(child->updateTransform(2)); // updates the parent first

    EXPECT_EQ(parent->transformStamp(), 2);
    EXPECT_EQ(child->transformStamp(), 2);
    EXPECT_EQ(mapped(*child, 0, 0), (wf::Point{30, 0}));
}

TEST_F(ElementTransform, NothingMovedLeavesTheStampOneBehind)
{
    parent->addChild(child.get());
    parent->draw(1);

    // Nothing was dirty, so stamp 2 is not recorded: both elements keep 1, the stamp of their last
    // real change.
    EXPECT_FALSE(child->updateTransform(2));

    EXPECT_EQ(parent->transformStamp(), 1);
    EXPECT_EQ(child->transformStamp(), 1);
}

TEST_F(ElementTransform, SecondCallWithTheSameStampReportsNoChange)
{
    child->setPosition(1, 2);
    EXPECT_TRUE(child->updateTransform(7));
    // The first call cleared the dirty flag, so repeating the stamp finds nothing to do.
    EXPECT_FALSE(child->updateTransform(7));
    EXPECT_EQ(child->transformStamp(), 7);
}

TEST_F(ElementTransform, SettersDirtyOnlyOnARealChange)
{
    struct Case {
        const char* what;
        void (*set)(wf::Element&);
        bool dirties;
    };
    // The "same" rows repeat the values of a fresh element, such as scale 1 and position 0. Alpha
    // is no part of the transform, so even a new value must not dirty it.
    const Case cases[] = {
        {"same position", [](wf::Element& e) { e.setPosition(0, 0); }, false},
        {"same scale", [](wf::Element& e) { e.setScale(1, 1); }, false},
        {"same anchor", [](wf::Element& e) { e.setAnchor(0, 0); }, false},
        {"same rotation", [](wf::Element& e) { e.setRotation(0); }, false},
        {"new position", [](wf::Element& e) { e.setPosition(0, 1); }, true},
        {"new scale", [](wf::Element& e) { e.setScale(1, 3); }, true},
        {"new anchor", [](wf::Element& e) { e.setAnchor(2, 0); }, true},
        {"new rotation", [](wf::Element& e) { e.setRotation(1); }, true},
        {"new alpha", [](wf::Element& e) { e.setAlpha(0.5f); }, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        auto element = makeProbe(journal, c.what);
        // Brings the new element to a clean state first; otherwise a flag left from its creation
        // would hide what the setter does.
        element->updateTransform(1);
        ASSERT_FALSE(element->transformDirty());
        c.set(*element);
        EXPECT_EQ(element->transformDirty(), c.dirties);
    }
}

TEST_F(ElementTransform, EffectiveAlphaMultipliesUpTheElementChain)
{
    parent->addChild(child.get());
    EXPECT_EQ(child->effectiveAlpha(), 1.0f);
    child->setFlags(wf::Element::kOwnOpacity);
    EXPECT_EQ(child->effectiveAlpha(), 1.0f);

    parent->setAlpha(0.5f);
    child->setAlphaFactor(0.5f);
    child->setFlags(0);
    // The parent's alpha 0.5 times the child's factor 0.5, with the child's own alpha still 1,
    // gives 0.25.
    EXPECT_EQ(child->effectiveAlpha(), 0.25f);
    child->setFlags(wf::Element::kOwnOpacity);
    // kOwnOpacity leaves the parent's 0.5 out of the product, so just the child's factor remains.
    EXPECT_EQ(child->effectiveAlpha(), 0.5f);
}

} // namespace
