/*
 * Exercises the list of resource packs: the pack added last comes first, and packs are found and
 * dropped by their exact path.
 */
#include "screensaver/engine/resources/pack_list.h"

#include <gtest/gtest.h>

TEST(ResourcePackList, NewestFirstAndDroppedByPath)
{
    ResourcePackList packs;
    packs.addFirst("C:\\A.ZIP", nullptr);
    packs.addFirst("C:\\B.ZIP", "secret");
    packs.addFirst("C:\\C.ZIP", std::string(100, 'p').c_str());
    ASSERT_EQ(packs.newestFirst().size(), 3u);
    EXPECT_EQ(packs.newestFirst().front().path, "C:\\C.ZIP");
    // The password of 100 characters is cut to the limit, not refused.
    EXPECT_EQ(packs.newestFirst().front().password.size(), ResourcePackList::kMaxPassword);
    EXPECT_TRUE(packs.contains("C:\\B.ZIP"));
    EXPECT_FALSE(packs.contains("C:\\b.zip"));  // callers upper-case first

    packs.drop("C:\\B.ZIP");
    // Dropping a path that is not listed changes nothing.
    packs.drop("C:\\NONE.ZIP");
    EXPECT_FALSE(packs.contains("C:\\B.ZIP"));
    EXPECT_EQ(packs.newestFirst().back().path, "C:\\A.ZIP");
    EXPECT_TRUE(packs.newestFirst().back().password.empty());
    packs.dropAll();
    EXPECT_TRUE(packs.empty());
}
