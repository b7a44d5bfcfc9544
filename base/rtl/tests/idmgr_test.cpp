/*
 * Checks that TIdMgr hands out ids from 1 for object pointers, treats id 0 as no object, and
 * reuses freed ids before making new ones.
 */
#include "base/rtl/idmgr.h"

#include <gtest/gtest.h>

TEST(IdMgr, IdsStartAtOneAndFreedIdsComeBackLastFirst) {
    TIdMgr<int> ids;
    int objects[6];
    for (unsigned i = 1; i <= 5; ++i)
        EXPECT_EQ(ids.Add(&objects[i]), i);
    EXPECT_EQ(ids.Get(0), nullptr);
    EXPECT_EQ(ids.Get(4), &objects[4]);
    ids.Free(3);
    ids.Free(5);
    // Freed last, 5 returns first and 3 next; with none left free, the new id is 6.
    EXPECT_EQ(ids.Add(&objects[0]), 5u);
    EXPECT_EQ(ids.Get(5), &objects[0]);
    EXPECT_EQ(ids.Add(&objects[0]), 3u);
    EXPECT_EQ(ids.Add(&objects[0]), 6u);
}

TEST(IdMgrDeath, MisuseIsRefused) {
    TIdMgr<int> ids;
    int object;
    ids.Add(&object);
    ids.Add(&object);
    ids.Free(1);
    // Id 1 was freed and id 3 was never handed out, so they fail different checks.
    EXPECT_EXIT(ids.Get(1), testing::ExitedWithCode(1), "!index .. m_refArray\\[index\\]");
    EXPECT_EXIT(ids.Free(1), testing::ExitedWithCode(1), "m_refArray\\[index\\]");
    EXPECT_EXIT(ids.Get(3), testing::ExitedWithCode(1), "index < m_refArray.Count\\(\\)");
    EXPECT_EXIT(ids.Add(nullptr), testing::ExitedWithCode(1), "object");
}
