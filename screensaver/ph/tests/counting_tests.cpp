/*
 * Follows reference counts through raw objects, the smart pointer and the counted array. A new
 * object has a count of 1; a pointer built with ph::adopt takes that reference over, while one
 * built from a plain raw pointer adds its own. The journal shows the exact step at which the last
 * reference goes.
 */
#include "screensaver/ph/data.h"
#include "screensaver/ph/pointer.h"
#include "screensaver/ph/tests/tracked_object.h"

#include <gtest/gtest.h>

namespace {

using Journal = std::vector<std::string>;

TEST(RefCounterTest, NewObjectIsOwnedOnceAndDiesOnLastRelease)
{
    Journal journal;
    auto* object = new TrackedObject(journal, "a");
    EXPECT_EQ(object->refCount(), 1);
    object->retain();
    object->release();
    EXPECT_TRUE(journal.empty());
    object->release();
    EXPECT_EQ(journal, Journal{"a"});
}

TEST(PointerTest, AdoptionTakesOverTheCreatorsReference)
{
    Journal journal;
    ph::Pointer<TrackedObject> pointer(new TrackedObject(journal, "a"), ph::adopt);
    EXPECT_EQ(pointer->refCount(), 1);
    pointer.reset();
    EXPECT_EQ(journal, Journal{"a"});
    EXPECT_EQ(pointer.get(), nullptr);
}

TEST(PointerTest, ConstructionFromRawPointerRetains)
{
    Journal journal;
    auto* object = new TrackedObject(journal, "a");
    {
        ph::Pointer<TrackedObject> pointer(object);
        EXPECT_EQ(object->refCount(), 2);
        // The creator, the first pointer and the copy each hold one reference, which makes 3. The
        // two pointers drop theirs at the brace and leave the creator's.
        ph::Pointer<TrackedObject> copy(pointer);
        EXPECT_EQ(object->refCount(), 3);
    }
    EXPECT_EQ(object->refCount(), 1);
    object->release();
    EXPECT_EQ(journal, Journal{"a"});
}

TEST(PointerTest, AssigningTheCurrentTargetKeepsItAlive)
{
    Journal journal;
    ph::Pointer<TrackedObject> pointer(new TrackedObject(journal, "a"), ph::adopt);
    // The pointer holds the only reference. Releasing the old target before retaining the new one
    // would take the count from 1 to 0 and destroy the very object being assigned.
    pointer = pointer.get();
    ASSERT_TRUE(journal.empty());
    EXPECT_EQ(pointer->refCount(), 1);
    // The same hazard with the smart pointer itself as the source, reached through an alias.
    auto& self = pointer;
    pointer = self;
    EXPECT_TRUE(journal.empty());
    EXPECT_EQ(pointer->refCount(), 1);
}

TEST(PointerTest, AssignmentReleasesTheOldTargetAndAdoptReplacesIt)
{
    Journal journal;
    ph::Pointer<TrackedObject> pointer(new TrackedObject(journal, "a"), ph::adopt);
    auto* b = new TrackedObject(journal, "b");
    // Plain assignment retains, so b has 2 references until the creator's is released below. After
    // that the pointer is the sole owner, and replacing its target destroys b.
    pointer = b;
    EXPECT_EQ(journal, Journal{"a"});
    EXPECT_EQ(b->refCount(), 2);
    b->release();
    // Adopting adds no reference, so c stays at 1 and the assignment of nullptr is enough to
    // destroy it.
    pointer.adopt(new TrackedObject(journal, "c"));
    EXPECT_EQ(journal, (Journal{"a", "b"}));
    pointer = nullptr;
    EXPECT_EQ(journal, (Journal{"a", "b", "c"}));
}

TEST(DataTest, AllocatesCountElementsAndEmptyHasNoBuffer)
{
    auto* bytes = new ph::Data<char>(10);
    EXPECT_EQ(bytes->count, 10u);
    EXPECT_NE(bytes->elements, nullptr);
    EXPECT_EQ(bytes->flags & ph::Data<char>::OwnsBuffer, ph::Data<char>::OwnsBuffer);
    // Index 9 is the last of the 10 elements.
    bytes->elements[9] = 'x';
    bytes->release();

    // A count of zero is valid, but elements is then null, so code that copies into it must check
    // the size first.
    ph::Pointer<ph::Data<unsigned int>> empty(new ph::Data<unsigned int>(0), ph::adopt);
    EXPECT_EQ(empty->count, 0u);
    EXPECT_EQ(empty->elements, nullptr);
}

} // namespace
