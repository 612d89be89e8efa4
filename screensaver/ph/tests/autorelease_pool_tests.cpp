/*
 * Uses journalled objects to show when a pool lets go of what it was handed. Journals are declared
 * outside the pool scopes, so their contents after a closing brace tell which objects died and in
 * what order. Pools nest by scope: autorelease gives the object to the innermost open pool, and
 * closing that pool makes the one around it current again.
 */
#include "screensaver/ph/autorelease_pool.h"
#include "screensaver/ph/tests/tracked_object.h"

#include <gtest/gtest.h>

namespace {

using Journal = std::vector<std::string>;

TEST(AutoreleasePoolTest, NestedPoolsReleaseTheirOwnObjectsAndRestoreTheCurrentPool)
{
    Journal journal;
    EXPECT_EQ(ph::AutoreleasePool::current(), nullptr);
    {
        ph::AutoreleasePool outer;
        EXPECT_EQ(ph::AutoreleasePool::current(), &outer);
        // A new object starts with one reference and the pool takes that one over, so no release
        // follows here. The result tells whether a pool was open to take it.
        EXPECT_TRUE(ph::AutoreleasePool::autorelease(new TrackedObject(journal, "outer")));
        {
            ph::AutoreleasePool inner;
            EXPECT_EQ(ph::AutoreleasePool::current(), &inner);
            ph::AutoreleasePool::autorelease(new TrackedObject(journal, "inner"));
            EXPECT_EQ(inner.pendingCount(), 1u);
        }
        // Only the inner pool has closed. "outer" was handed in earlier but is still pending in
        // its own pool.
        EXPECT_EQ(journal, Journal{"inner"});
        EXPECT_EQ(ph::AutoreleasePool::current(), &outer);
    }
    EXPECT_EQ(journal, (Journal{"inner", "outer"}));
    EXPECT_EQ(ph::AutoreleasePool::current(), nullptr);
}

TEST(AutoreleasePoolTest, ReleasesInTheOrderHandedIn)
{
    Journal journal;
    {
        ph::AutoreleasePool pool;
        for (const char* name : {"first", "second", "third"})
            ph::AutoreleasePool::autorelease(new TrackedObject(journal, name));
        EXPECT_TRUE(journal.empty());
    }
    EXPECT_EQ(journal, (Journal{"first", "second", "third"}));
}

TEST(AutoreleasePoolTest, PoolOnlyDropsTheReferenceItWasGiven)
{
    Journal journal;
    auto* object = new TrackedObject(journal, "kept");
    {
        ph::AutoreleasePool pool;
        // This second reference belongs to the test. The count goes from 1 to 2 and back to 1 when
        // the pool drains, so the object outlives the pool.
        object->retain();
        ph::AutoreleasePool::autorelease(object);
    }
    EXPECT_TRUE(journal.empty());
    EXPECT_EQ(object->refCount(), 1);
    object->release();
}

// An object released by a pool may hand others to the pool around it.
class DroppingParent : public ph::RefCounter {
public:
    DroppingParent(Journal& journal, ph::RefCounter* child) : journal_(journal), child_(child) {}
    ~DroppingParent() override
    {
        // This runs while the pool that held the parent is draining. The child still has its
        // creator's reference, which passes to the enclosing pool; the child must not die here.
        ph::AutoreleasePool::autorelease(child_);
        journal_.push_back("parent");
    }

private:
    Journal& journal_;
    ph::RefCounter* child_;
};

TEST(AutoreleasePoolTest, ObjectsDroppedWhileAPoolDrainsGoToTheEnclosingPool)
{
    Journal journal;
    {
        ph::AutoreleasePool outer;
        {
            ph::AutoreleasePool inner;
            ph::AutoreleasePool::autorelease(
                new DroppingParent(journal, new TrackedObject(journal, "child")));
        }
        // "child" is absent: it was not added to the inner pool that was being emptied, but waits
        // in the outer one.
        EXPECT_EQ(journal, Journal{"parent"});
        EXPECT_EQ(outer.pendingCount(), 1u);
    }
    EXPECT_EQ(journal, (Journal{"parent", "child"}));
}

TEST(AutoreleasePoolTest, WithoutAnOpenPoolTheObjectIsNotDestroyed)
{
    Journal journal;
    auto* object = new TrackedObject(journal, "orphan");
    // The extra reference keeps the object readable even if the failed call had released it once.
    // The count stays 2, so both references are still the caller's and need two releases.
    object->retain();
    EXPECT_FALSE(ph::AutoreleasePool::autorelease(object));
    EXPECT_TRUE(journal.empty());
    EXPECT_EQ(object->refCount(), 2);
    object->release();
    object->release();
}

} // namespace
