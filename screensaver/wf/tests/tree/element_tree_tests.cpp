/*
 * Checks how a composite keeps its list of children through sorting, insertion, removal, updating
 * and drawing, with a journal as the record of draws and deaths. Removing a child empties its
 * entry, and the gap still counts as an index until compaction closes it. A list owns one
 * reference to its child; on removal that reference goes to the current autorelease pool or,
 * without one, is released at once, so some tests open a pool just to look at a removed child
 * afterwards. Sorting is delayed too: an order change sets a flag, and the next draw sorts the
 * list.
 */
#include "screensaver/wf/tests/probe_element.h"

#include "screensaver/ph/autorelease_pool.h"
#include "screensaver/ph/pointer.h"
#include "screensaver/wf/tree/element_hit_test_predicate.h"
#include "screensaver/wf/tree/find_element_at.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace {

using Journal = std::vector<std::string>;

// Makes a probe owned by the returned Pointer (the creator's reference).
ph::Pointer<ProbeElement> makeProbe(Journal& journal, const std::string& name, int order = 0)
{
    return ph::Pointer<ProbeElement>(new ProbeElement(journal, name, order), ph::adopt);
}

// Lists entries rather than living children: a removed child shows as "<empty>" until the list is
// compacted, which lets the tests see the gaps.
std::vector<std::string> childNames(const wf::CompositeObject& composite)
{
    std::vector<std::string> names;
    for (std::size_t i = 0; i < composite.childCount(); ++i) {
        wf::Object* child = composite.childAt(i);
        names.push_back(child ? child->name() : "<empty>");
    }
    return names;
}

TEST(ElementTreeOrder, KeepsDescendingOrderDrawsBackToFrontAndHitsTopmostFirst)
{
    Journal journal;
    auto parent = makeProbe(journal, "parent");
    for (int order : {5, -1, 0, 3}) {
        auto child = makeProbe(journal, std::to_string(order), order);
        child->hitRect = {0, 0, 10, 10};
        parent->addChild(child.get());
    }
    // The children went in as 5, -1, 0, 3 and stay that way until a draw sorts them.
    EXPECT_TRUE(parent->needsSort());

    parent->draw(1);

    EXPECT_FALSE(parent->needsSort());
    EXPECT_EQ(childNames(*parent), (std::vector<std::string>{"5", "3", "0", "-1"}));
    // The list is walked from its end, lowest order first. The parent draws its own content
    // between the negative orders and the rest, so -1 lies behind it and 0, 3 and 5 in front.
    EXPECT_EQ(journal, (Journal{"draw -1", "draw parent", "draw 0", "draw 3", "draw 5"}));

    // All four children cover the point 5,5, so the order decides: the hit goes to the one drawn
    // last.
    wf::Element* hit = wf::findElementAt(parent.get(), wf::ElementHitTestPredicate(5, 5));
    ASSERT_NE(hit, nullptr);
    EXPECT_EQ(hit->name(), "5");
}

TEST(ElementTreeOrder, OrderChangeResortsBeforeTheNextDraw)
{
    Journal journal;
    auto parent = makeProbe(journal, "parent");
    auto low = makeProbe(journal, "low", 1);
    auto high = makeProbe(journal, "high", 2);
    parent->addChild(low.get());
    parent->addChild(high.get());
    parent->draw(1);
    ASSERT_EQ(childNames(*parent), (std::vector<std::string>{"high", "low"}));

    // This only marks the parent. The list is still high, low until the draw, which moves low to
    // the front of the list and so paints it last, on top.
    low->setOrder(3);
    EXPECT_TRUE(parent->needsSort());
    journal.clear();
    parent->draw(2);
    EXPECT_EQ(childNames(*parent), (std::vector<std::string>{"low", "high"}));
    EXPECT_EQ(journal, (Journal{"draw parent", "draw high", "draw low"}));
}

TEST(ElementTreeOrder, InvisibleChildrenAreNotDrawn)
{
    Journal journal;
    auto parent = makeProbe(journal, "parent");
    // The negative order would have put this child ahead of the parent in the journal.
    auto hidden = makeProbe(journal, "hidden", -1);
    auto shown = makeProbe(journal, "shown", 1);
    hidden->setVisible(false);
    parent->addChild(hidden.get());
    parent->addChild(shown.get());
    parent->draw(1);
    EXPECT_EQ(journal, (Journal{"draw parent", "draw shown"}));
}

TEST(ElementTreeInsert, ReinsertingAChildChangesNothing)
{
    Journal journal;
    auto parent = makeProbe(journal, "parent");
    auto first = makeProbe(journal, "first");
    auto second = makeProbe(journal, "second");
    parent->addChild(first.get());
    parent->addChild(second.get());
    parent->draw(1);
    const int32_t count = first->refCount();

    // The child already belongs to this parent, so the index is ignored and the call succeeds
    // without moving it, asking for a sort or taking a second reference.
    EXPECT_TRUE(parent->insertChild(first.get(), 2));

    EXPECT_EQ(childNames(*parent), (std::vector<std::string>{"first", "second"}));
    EXPECT_FALSE(parent->needsSort());
    EXPECT_EQ(first->refCount(), count);
}

TEST(ElementTreeInsert, RejectedInsertionsLeaveEverythingAsItWas)
{
    Journal journal;
    auto grandparent = makeProbe(journal, "grandparent");
    auto parent = makeProbe(journal, "parent");
    auto sibling = makeProbe(journal, "sibling");
    auto outsider = makeProbe(journal, "outsider");
    grandparent->addChild(parent.get());
    parent->addChild(sibling.get());
    parent->draw(1);

    struct Case {
        const char* what;
        wf::Object* child;
        int32_t index;
    };
    // The parent has one entry, so 0 and 1 are valid indices and 2 is the first one too far. The
    // last two rows would make the tree contain itself.
    const Case cases[] = {
        {"index past the end", outsider.get(), 2},
        {"negative index", outsider.get(), -1},
        {"null child", nullptr, 0},
        {"itself", parent.get(), 0},
        {"its own ancestor", grandparent.get(), 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_FALSE(parent->insertChild(c.child, c.index));
        EXPECT_EQ(childNames(*parent), (std::vector<std::string>{"sibling"}));
        EXPECT_FALSE(parent->needsSort());
        EXPECT_EQ(outsider->parent(), nullptr);
        // One reference is the test's own; a rejected insertion must not keep another.
        EXPECT_EQ(outsider->refCount(), 1);
        EXPECT_EQ(parent->parent(), grandparent.get());
        EXPECT_EQ(grandparent->parent(), nullptr);
    }
    // Emptied entries count: an index up to the number of entries is taken.
    {
        ph::AutoreleasePool pool;
        parent->removeChild(sibling.get());
    }
    // No living child is left, yet the emptied entry makes the count 1, so index 1 is still valid
    // and the gap stays in front.
    EXPECT_TRUE(parent->insertChild(outsider.get(), 1));
    EXPECT_EQ(childNames(*parent), (std::vector<std::string>{"<empty>", "outsider"}));
}

TEST(ElementTreeInsert, InsertingAtAnIndexShiftsTheLaterEntries)
{
    Journal journal;
    auto parent = makeProbe(journal, "parent");
    auto a = makeProbe(journal, "a");
    auto b = makeProbe(journal, "b");
    auto c = makeProbe(journal, "c");
    parent->addChild(a.get());
    parent->addChild(b.get());
    EXPECT_TRUE(parent->insertChild(c.get(), 1));
    // c takes index 1 and pushes b to 2; the orders are equal, so the index alone decides the
    // place.
    EXPECT_EQ(childNames(*parent), (std::vector<std::string>{"a", "c", "b"}));
    EXPECT_EQ(c->parent(), parent.get());
}

TEST(ElementTreeRemove, MovingAChildHandsTheOldListsReferenceToThePool)
{
    Journal journal;
    auto a = makeProbe(journal, "a");
    auto b = makeProbe(journal, "b");
    auto child = makeProbe(journal, "child");
    a->addChild(child.get());
    // One reference is the test's and one belongs to a's list.
    ASSERT_EQ(child->refCount(), 2);
    {
        ph::AutoreleasePool pool;
        // b's list takes a new reference while the one from a's list moves to the pool, which is
        // why the count rises to 3 and falls back to 2 when the pool ends.
        b->addChild(child.get());
        EXPECT_EQ(child->parent(), b.get());
        EXPECT_EQ(childNames(*a), (std::vector<std::string>{"<empty>"}));
        EXPECT_TRUE(a->needsCompaction());
        EXPECT_EQ(childNames(*b), (std::vector<std::string>{"child"}));
        EXPECT_EQ(pool.pendingCount(), 1u);
        EXPECT_EQ(child->refCount(), 3); // ours, b's list, the pool's
    }
    EXPECT_EQ(child->refCount(), 2);
    child.reset();
    EXPECT_TRUE(journal.empty());
    b.reset();
    // The probe's destructor body writes "gone b" before the base class destroys the list, and
    // with it the child's last reference.
    EXPECT_EQ(journal, (Journal{"gone b", "gone child"})); // b's list goes last
}

TEST(ElementTreeRemove, RemovedChildLivesUntilThePoolEnds)
{
    Journal journal;
    auto parent = makeProbe(journal, "parent");
    ProbeElement* child = new ProbeElement(journal, "child");
    parent->addChild(child);
    child->release(); // the list holds the only reference now
    {
        ph::AutoreleasePool pool;
        // The list's reference moves to the pool instead of being released, so the raw pointer may
        // still be used until the end of this block, and not after it.
        parent->removeChild(child);
        EXPECT_EQ(child->parent(), nullptr);
        EXPECT_TRUE(journal.empty());
    }
    EXPECT_EQ(journal, (Journal{"gone child"}));
}

TEST(ElementTreeRemove, WithoutAPoolTheReferenceIsReleasedAtOnce)
{
    Journal journal;
    auto parent = makeProbe(journal, "parent");
    ProbeElement* child = new ProbeElement(journal, "child");
    parent->addChild(child);
    child->release();
    // A pool left open elsewhere would take the reference and delay the destruction this test
    // expects.
    ASSERT_EQ(ph::AutoreleasePool::current(), nullptr);

    // Destroys the child during the call; the pointer must not be used from here on.
    parent->removeChild(child);

    EXPECT_EQ(journal, (Journal{"gone child"}));
    EXPECT_EQ(childNames(*parent), (std::vector<std::string>{"<empty>"}));
}

TEST(ElementTreeRemove, MovingWithoutAPoolKeepsTheChildAlive)
{
    Journal journal;
    auto a = makeProbe(journal, "a");
    auto b = makeProbe(journal, "b");
    ProbeElement* child = new ProbeElement(journal, "child");
    a->addChild(child);
    child->release();

    // The only reference belongs to a's list and no pool is open. The child must be held for its
    // new list before the old reference is released, or it would be destroyed in the middle of the
    // move.
    EXPECT_TRUE(b->insertChild(child, 0));

    EXPECT_TRUE(journal.empty());
    EXPECT_EQ(child->parent(), b.get());
    EXPECT_EQ(child->refCount(), 1);
}

TEST(ElementTreeRemove, RemovingAStrangerDoesNothing)
{
    Journal journal;
    auto parent = makeProbe(journal, "parent");
    auto stranger = makeProbe(journal, "stranger");
    // Opened to watch it: a pending count of zero shows that neither call gave away a reference.
    // Index 3 is past the end of an empty list and is ignored.
    ph::AutoreleasePool pool;
    parent->removeChild(stranger.get());
    parent->removeChildAt(3);
    EXPECT_FALSE(parent->needsCompaction());
    EXPECT_EQ(pool.pendingCount(), 0u);
}

TEST(ElementTreeRemove, ADestroyedParentLeavesNoDanglingLinkInASurvivingChild)
{
    Journal journal;
    auto parent = makeProbe(journal, "parent");
    auto child = makeProbe(journal, "child");
    parent->addChild(child.get());
    parent.reset();
    // The test's own reference keeps the child alive, so the dying parent has to clear the link
    // back to itself.
    EXPECT_EQ(child->parent(), nullptr);
    child->setOrder(4); // would write through the old parent link
    EXPECT_EQ(child->refCount(), 1);
}

// Starts with a parent holding a, b and c, all of order 0. The pointers in children are plain
// ones: after a removal they stay valid only while a pool or another reference holds the child.
class ElementTreeUpdate : public ::testing::Test {
protected:
    void SetUp() override
    {
        parent = makeProbe(journal, "parent");
        for (const char* name : {"a", "b", "c"}) {
            // This reference ends with the loop pass, leaving the parent's list as the sole owner.
            auto child = makeProbe(journal, name);
            parent->addChild(child.get());
            children.push_back(child.get());
        }
    }

    Journal journal;
    ph::Pointer<ProbeElement> parent;
    std::vector<ProbeElement*> children; // owned by parent's list
};

TEST_F(ElementTreeUpdate, AChildReportingFalseIsNotUpdatedAgainAndIsGoneAfterCompaction)
{
    // Keeps b readable after the update has dropped it from the list; the checks on children[1]
    // below depend on that.
    ph::AutoreleasePool pool;
    children[1]->updateResult = false;

    EXPECT_TRUE(parent->update(0.1f));

    EXPECT_EQ(children[0]->updates, 1);
    EXPECT_EQ(children[1]->updates, 1);
    EXPECT_EQ(children[2]->updates, 1);
    // update() compacts the list itself at the end of the pass, so no gap is left where b was.
    EXPECT_EQ(childNames(*parent), (std::vector<std::string>{"a", "c"}));
    EXPECT_FALSE(parent->needsCompaction());
    EXPECT_EQ(children[1]->parent(), nullptr);
}

TEST_F(ElementTreeUpdate, PausedChildrenAreKeptButNotUpdatedUnlessFinished)
{
    ph::AutoreleasePool pool;
    children[0]->pause();
    children[1]->pause();
    // Being finished counts even for a paused child: b is dropped without an update, whereas a,
    // merely paused, stays in the list.
    children[1]->setFinished(true);

    parent->update(0.1f);

    EXPECT_EQ(children[0]->updates, 0);
    EXPECT_EQ(children[1]->updates, 0);
    EXPECT_EQ(childNames(*parent), (std::vector<std::string>{"a", "c"}));

    children[0]->resume();
    parent->update(0.1f);
    EXPECT_EQ(children[0]->updates, 1);
}

TEST_F(ElementTreeUpdate, ChildrenAddedDuringThePassWaitForTheNextOne)
{
    ph::AutoreleasePool pool;
    children[0]->onUpdate = [](ProbeElement& self) {
        // A lambda used as a plain function pointer cannot capture the fixture's journal. A static
        // one also outlives the probe, which writes to it when destroyed.
        static std::vector<std::string> lateJournal;
        ProbeElement* late = new ProbeElement(lateJournal, "late");
        self.parent()->addChild(late);
        late->release();
        // Clears the hook so that the second pass does not add another child.
        self.onUpdate = nullptr;
    };
    parent->update(0.1f);
    ASSERT_EQ(parent->childCount(), 4u);
    auto* late = static_cast<ProbeElement*>(parent->childAt(3));
    // The new child is already the fourth entry, but the pass covers just the entries that were
    // there when it began.
    EXPECT_EQ(late->updates, 0);
    parent->update(0.1f);
    EXPECT_EQ(late->updates, 1);
}

TEST_F(ElementTreeUpdate, AChildRemovingItselfWithoutAPoolOutlivesItsUpdate)
{
    // With no pool the list's reference is released inside the hook, while b's update still has
    // its base call and its result to go through. The pass must therefore hold a reference of its
    // own.
    children[1]->onUpdate = [](ProbeElement& self) { self.parent()->removeChild(&self); };
    children[1]->updateResult = false;

    parent->update(0.1f);

    EXPECT_EQ(childNames(*parent), (std::vector<std::string>{"a", "c"}));
    // A single "gone b" also shows that removing itself and then answering false does not release
    // the child twice.
    EXPECT_EQ(journal, (Journal{"gone b"}));
}

TEST_F(ElementTreeUpdate, AFinishedCompositeLeavesItsChildrenAlone)
{
    parent->setFinished(true);
    // A parent that is already finished answers false before it reaches its children.
    EXPECT_FALSE(parent->update(0.1f));
    for (ProbeElement* child : children)
        EXPECT_EQ(child->updates, 0);
}

TEST_F(ElementTreeUpdate, AChildFinishingItsParentEndsTheParent)
{
    ph::AutoreleasePool pool;
    // The parent is finished in the middle of its own pass, by its last child; its answer must
    // take that into account and not just the state at the start.
    children[2]->onUpdate = [](ProbeElement& self) { self.parent()->setFinished(true); };
    EXPECT_FALSE(parent->update(0.1f));
    EXPECT_EQ(children[2]->updates, 1);
}

TEST_F(ElementTreeUpdate, CompactionKeepsTheOrderOfTheOthers)
{
    ph::AutoreleasePool pool;
    // Leaves an empty entry, whereas c below is finished but still has its entry. Compaction has
    // to drop both kinds and close up the list without swapping b and d.
    parent->removeChild(children[0]);
    children[2]->setFinished(true);
    auto d = makeProbe(journal, "d");
    parent->addChild(d.get());
    parent->compactChildren();
    EXPECT_EQ(childNames(*parent), (std::vector<std::string>{"b", "d"}));
    // Compaction also cuts the link to the parent; the pool opened above keeps c alive for this
    // check.
    EXPECT_EQ(children[2]->parent(), nullptr);
}

TEST_F(ElementTreeUpdate, DrawChildrenPaintsVisibleChildrenFromTheLastEntry)
{
    children[1]->setVisible(false);
    // Paints the children alone, so no "draw parent" appears. The walk goes from c back to a and
    // skips the invisible b.
    wf::drawChildren(*parent, 1);
    EXPECT_EQ(journal, (Journal{"draw c", "draw a"}));
}

} // namespace
