// The crafter's element cache: stacks by element in ascending quantity,
// equal ones in the order they came, the smallest given first.
#include <gtest/gtest.h>

#include <vector>

#include "qm/item/cli/itemcli.h"
#include "qm/ui/game/vendor/vendor.h"

namespace {

const uint32_t WOOD = 3, IRON = 40, BAG = 100, SWORD = 200;

class VnElementCache : public testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(ItemCliSetInventory(1, 0, 0));
        Known(BAG, 5, 41, 1);
        ASSERT_TRUE(ItemCliSetBag(0, 7, BAG, 20));
        Known(SWORD, 2, 41, 1);
        ASSERT_TRUE(ItemCliPlace(SWORD, 0, 0));
    }
    void TearDown() override {
        VnElementCacheDestroy();
        ItemCliClear();
    }
    // An item of a type, an element (41 none) and a quantity, in the next slot of the first bag.
    void Known(uint32_t item, uint8_t type, uint32_t element, uint32_t quantity, bool placed = false) {
        ItemCliData data = {};
        data.type = type;
        ItemCliSetItem(item, data);
        if (element != 41) {
            const ItemCliModifier mod = {592, element};
            ASSERT_TRUE(ItemCliSetModifiers(item, &mod, 1));
        }
        ASSERT_TRUE(ItemCliSetQuantity(item, quantity));
        if (placed) {
            ASSERT_TRUE(ItemCliPlace(item, 0, ++m_slot));
        }
    }
    static std::vector<uint32_t> Stacks(uint32_t element) {
        std::vector<uint32_t> items;
        uint32_t it = 0;
        while (const uint32_t item = VnElementCacheNextItem(element, &it))
            items.push_back(item);
        return items;
    }
    unsigned m_slot = 0;
};

}  // namespace

TEST_F(VnElementCache, StacksGoInAscendingQuantityEqualOnesInTheOrderTheyCame) {
    Known(1, 11, WOOD, 7, true);
    Known(2, 11, WOOD, 3, true);
    Known(3, 11, WOOD, 5, true);
    Known(4, 11, WOOD, 5, true);
    Known(5, 11, IRON, 2, true);
    VnElementCacheCreate();
    EXPECT_EQ(Stacks(WOOD), (std::vector<uint32_t>{2, 3, 4, 1}));
    EXPECT_EQ(VnElementCacheGetCount(WOOD), 20u);
    EXPECT_EQ(Stacks(IRON), (std::vector<uint32_t>{5}));
    EXPECT_EQ(VnElementCacheGetCount(0), 0u);
    EXPECT_TRUE(Stacks(0).empty());
}

TEST_F(VnElementCache, OnlyMaterialsWithAnElementOfTheTable) {
    Known(1, 11, WOOD, 4);
    Known(2, 2, WOOD, 4);   // not a material
    Known(3, 11, 41, 4);    // no element
    Known(4, 11, 900, 4);   // past the table
    VnElementCacheCreate();
    EXPECT_TRUE(VnElementCacheAddItem(1));
    for (uint32_t item : {2u, 3u, 4u, 99u})
        EXPECT_FALSE(VnElementCacheAddItem(item)) << item;
    EXPECT_EQ(VnElementCacheGetCount(WOOD), 4u);
}

// 3 + 5 + 7 for a need of 6: the 3 and the 5, stopping at 8.
TEST_F(VnElementCache, TheSmallestStacksAreGivenFirst) {
    Known(1, 11, WOOD, 7, true);
    Known(2, 11, WOOD, 3, true);
    Known(3, 11, WOOD, 5, true);
    VnElementCacheCreate();
    const struct {
        uint32_t need;
        std::vector<uint32_t> give;
    } cases[] = {{0, {}}, {3, {2}}, {6, {2, 3}}, {8, {2, 3}}, {9, {2, 3, 1}}, {100, {2, 3, 1}}};
    for (const auto& c : cases) {
        std::vector<uint32_t> give;
        EXPECT_EQ(VnElementCacheGather(WOOD, c.need, &give), c.give.size()) << c.need;
        EXPECT_EQ(give, c.give) << c.need;
    }
}

TEST_F(VnElementCache, AChangedStackIsSortedAgainAnUnchangedOneChangesNothing) {
    Known(1, 11, WOOD, 3, true);
    Known(2, 11, WOOD, 5, true);
    VnElementCacheCreate();
    EXPECT_FALSE(VnElementCacheUpdateItem(1));
    ASSERT_TRUE(ItemCliSetQuantity(1, 9));
    EXPECT_TRUE(VnElementCacheUpdateItem(1));
    EXPECT_EQ(Stacks(WOOD), (std::vector<uint32_t>{2, 1}));
    EXPECT_EQ(VnElementCacheGetCount(WOOD), 14u);
    // Removed, its node is taken again by the next stack.
    EXPECT_TRUE(VnElementCacheRemoveItem(2));
    EXPECT_FALSE(VnElementCacheRemoveItem(2));
    EXPECT_EQ(VnElementCacheGetCount(WOOD), 9u);
    Known(3, 11, WOOD, 1);
    EXPECT_TRUE(VnElementCacheAddItem(3));
    EXPECT_EQ(Stacks(WOOD), (std::vector<uint32_t>{3, 1}));
    // A stack in no inventory is not updated.
    Known(4, 11, WOOD, 2);
    EXPECT_TRUE(VnElementCacheAddItem(4));
    ASSERT_TRUE(ItemCliSetQuantity(4, 20));
    EXPECT_FALSE(VnElementCacheUpdateItem(4));
}
