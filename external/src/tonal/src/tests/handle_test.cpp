/*
 * Checks the registry that tells live object addresses from unknown or removed ones, using plain
 * ints as objects, since it is the address that counts and not what lies there.
 */
#include <gtest/gtest.h>

#include <vector>

#include "external/src/tonal/src/tonal_handle.h"
#include "external/src/tonal/src/tonal_memory.h"

TEST(Handle, RegisteredObjectsAreLiveUntilRemoved) {
    std::vector<int> objects(200);
    for (int& object : objects)
        ASSERT_EQ(TonalHandleAdd(&object), RESULT_OK);
    EXPECT_EQ(TonalHandleAdd(&objects[0]), RESULT_OK);  // twice is once
    for (int& object : objects)
        EXPECT_TRUE(TonalHandleIsLive(&object));
    // Removing the even indices leaves gaps between live entries, and the odd ones must still be
    // found across them. The loop that adds the even ones again relies on this state.
    for (size_t i = 0; i < objects.size(); i += 2)
        TonalHandleRemove(&objects[i]);
    for (size_t i = 0; i < objects.size(); ++i)
        EXPECT_EQ(TonalHandleIsLive(&objects[i]), i % 2 == 1) << i;
    EXPECT_FALSE(TonalHandleIsLive(nullptr));
    int stranger;
    EXPECT_FALSE(TonalHandleIsLive(&stranger));
    TonalHandleRemove(&stranger);  // unknown: ignored
    // Slots of removed objects are taken again.
    for (size_t i = 0; i < objects.size(); i += 2)
        ASSERT_EQ(TonalHandleAdd(&objects[i]), RESULT_OK);
    for (int& object : objects)
        EXPECT_TRUE(TonalHandleIsLive(&object));
    for (int& object : objects)
        TonalHandleRemove(&object);
    EXPECT_FALSE(TonalHandleIsLive(&objects[1]));
    EXPECT_EQ(TonalMemGetPool()->bytesInUse, 0);  // an empty registry holds no table
}
