#include "base/services/idcache.h"

#include <gtest/gtest.h>

#include <set>

TEST(IdCache, ReserveSizesToTwiceThePowerOfTwo) {
    struct Case {
        unsigned n, slots;
    } cases[] = {{0, 0}, {1, 2}, {4, 8}, {5, 16}, {8, 16}, {9, 32}};
    for (const Case& c : cases) {
        CIdCache cache;
        cache.Reserve(c.n);
        EXPECT_EQ(cache.SlotCount(), c.slots) << c.n;
    }
}

TEST(IdCache, DuplicatesAreStoredOnce) {
    CIdCache cache;
    const unsigned ids[] = {7, 7};
    cache.AddMany(2, ids);
    EXPECT_EQ(cache.Count(), 1u);
    EXPECT_TRUE(cache.Contains(7));
    EXPECT_FALSE(cache.Contains(8));
    cache.AddMany(1, ids);
    EXPECT_EQ(cache.Count(), 1u);
}

TEST(IdCache, RebuildsBeforeTwoThirdsFull) {
    CIdCache cache;
    cache.Reserve(4);  // 8 slots
    const unsigned five[] = {1, 2, 3, 4, 5};
    cache.AddMany(5, five);  // 15 < 16: no rebuild
    EXPECT_EQ(cache.SlotCount(), 8u);
    const unsigned six = 6;
    cache.AddMany(1, &six);  // 18 is not below 16
    EXPECT_EQ(cache.SlotCount(), 16u);
    for (unsigned id = 1; id <= 6; ++id)
        EXPECT_TRUE(cache.Contains(id)) << id;
    EXPECT_EQ(cache.Count(), 6u);
}

TEST(IdCache, ProbeWrapsAroundAFullRun) {
    CIdCache cache;
    cache.Reserve(4);  // 8 slots, mask 7
    const unsigned ids[] = {6, 14, 22, 30};  // all start at slot 6: slots 6, 7, 0, 1
    cache.AddMany(4, ids);
    for (unsigned id : ids)
        EXPECT_TRUE(cache.Contains(id)) << id;
    EXPECT_FALSE(cache.Contains(38));  // slot 6 again: runs 6, 7, 0, 1 then the empty 2
    EXPECT_FALSE(cache.Contains(2));
}

TEST(IdCache, AgreesWithASetOverBulkAdds) {
    CIdCache cache;
    std::set<unsigned> reference;
    unsigned x = 12345;
    for (unsigned round = 0; round < 40; ++round) {
        unsigned ids[50];
        for (unsigned& id : ids) {
            x = x * 1103515245 + 12345;
            id = (x >> 8) % 3000 + 1;
            reference.insert(id);
        }
        cache.AddMany(50, ids);
        ASSERT_EQ(cache.Count(), reference.size());
        ASSERT_LT(3 * cache.Count(), 2 * cache.SlotCount());
    }
    for (unsigned id = 1; id <= 3001; ++id)
        ASSERT_EQ(cache.Contains(id), reference.count(id) == 1) << id;
    cache.Clear();
    EXPECT_EQ(cache.Count(), 0u);
    EXPECT_FALSE(cache.Contains(*reference.begin()));
}

TEST(StrNextInBuffer, StopsAtAnUnterminatedTail) {
    const wchar_t buffer[] = {L'a', L'b', 0, 0, L'c', L'd'};
    const wchar_t* cursor = buffer;
    const wchar_t* end = buffer + 6;
    EXPECT_STREQ(StrNextInBuffer(&cursor, end), L"ab");
    EXPECT_STREQ(StrNextInBuffer(&cursor, end), L"");
    EXPECT_EQ(cursor, buffer + 4);
    EXPECT_EQ(StrNextInBuffer(&cursor, end), nullptr);
    EXPECT_EQ(cursor, buffer + 4);

    const char narrow[] = "x\0yz";  // the literal's own terminator ends "yz"
    const char* c = narrow;
    EXPECT_STREQ(StrNextInBuffer(&c, narrow + sizeof(narrow)), "x");
    EXPECT_STREQ(StrNextInBuffer(&c, narrow + sizeof(narrow)), "yz");
    EXPECT_EQ(StrNextInBuffer(&c, narrow + sizeof(narrow)), nullptr);
}

TEST(MemCopyWords, CopiesForwards) {
    unsigned words[6] = {1, 2, 3, 4, 5, 6};
    MemCopyWords(words + 1, words, 5);  // forwards: the first word spreads
    for (unsigned w : words)
        EXPECT_EQ(w, 1u);
    MemCopyWords(words, words + 1, 0);
}
