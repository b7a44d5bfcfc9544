// The crafter's element cache: stacks by element in ascending quantity,
// equal ones in the order they came, the smallest given first.
#include <gtest/gtest.h>

#include <vector>

#include "engine/frame/frame.h"
#include "qm/char/cli/charclistat.h"
#include "qm/char/cli/charclivendor.h"
#include "qm/item/cli/itemcli.h"
#include "qm/ui/game/vendor/vendor.h"

namespace {

// Checks the crafter's element cache and the two craft sums that draw on it, using items set up in
// the client's own item tables. Tests define stacks with Known, place some in the bag and call
// VnElementCacheCreate, which collects the placed ones; unplaced stacks come in through
// VnElementCacheAddItem. A quantity changed later reaches the cache through
// VnElementCacheUpdateItem, not by itself. Cache and item tables are shared state that outlives a
// test, so TearDown empties both.
const uint32_t WOOD = 3, IRON = 40, BAG = 100, SWORD = 200;

class VnElementCache : public testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(ItemCliSetInventory(1, 0, 0));
        // The bag is an item itself: it is defined first, then set as a bag, and only then are
        // items placed in it.
        Known(BAG, 5, 41, 1);
        ASSERT_TRUE(ItemCliSetBag(0, 7, BAG, 20));
        Known(SWORD, 2, 41, 1);
        // The sword holds slot 0. Known raises m_slot before using it, so the first placed stack
        // goes to slot 1.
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
        // 41 writes no modifier at all, so the item carries no element rather than an element
        // numbered 41.
        if (element != 41) {
            const ItemCliModifier mod = {592, element};
            // A failed ASSERT leaves only Known, not the calling test, and it compiles only in a
            // function returning void.
            ASSERT_TRUE(ItemCliSetModifiers(item, &mod, 1));
        }
        ASSERT_TRUE(ItemCliSetQuantity(item, quantity));
        if (placed) {
            ASSERT_TRUE(ItemCliPlace(item, 0, ++m_slot));
        }
    }
    static std::vector<uint32_t> Stacks(uint32_t element) {
        std::vector<uint32_t> items;
        // The cursor starts at 0 and VnElementCacheNextItem moves it on; item 0 ends the walk, so
        // test stacks need ids from 1 up.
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
    // The count is in units, not stacks: 7 + 3 + 5 + 5 = 20.
    EXPECT_EQ(VnElementCacheGetCount(WOOD), 20u);
    EXPECT_EQ(Stacks(IRON), (std::vector<uint32_t>{5}));
    EXPECT_EQ(VnElementCacheGetCount(0), 0u);
    EXPECT_TRUE(Stacks(0).empty());
}

// The stacks stay unplaced, so Create finds none and AddItem alone decides. Had Create taken item
// 1 as well, its 4 units could be counted twice. Item 99 was never defined and is refused like the
// others.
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
    // The result is the number of stacks given, not their units. A need of 9 exceeds 3 + 5 and
    // takes the 7 too; a need of 100 exceeds all 15 units and still yields the same three stacks,
    // so the return value does not tell a shortfall.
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
    // Item 1 grows from 3 to 9 and must move behind the 5. The update also corrects the total, to
    // 9 + 5 = 14.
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
    // AddItem accepts an unplaced stack, but UpdateItem refuses it even though its quantity really
    // changed from 2 to 20.
    EXPECT_TRUE(VnElementCacheAddItem(4));
    ASSERT_TRUE(ItemCliSetQuantity(4, 20));
    EXPECT_FALSE(VnElementCacheUpdateItem(4));
}

namespace {

// Materials for 300 units of wood and 150 of iron (two stacks of each).
class VnCraftSums : public VnElementCache {
protected:
    void SetUp() override {
        FrameCoreStart(800, 600);
        VnElementCache::SetUp();
        Known(1, 11, WOOD, 100, true);
        Known(2, 11, WOOD, 200, true);
        Known(3, 11, IRON, 50, true);
        Known(4, 11, IRON, 100, true);
        // Comes after the four stacks are placed, since Create collects what the bag holds at that
        // moment.
        VnElementCacheCreate();
    }
    // Undoes SetUp in reverse, so the cache and items go while the frame core still runs.
    void TearDown() override {
        VnElementCache::TearDown();
        FrameCoreStop();
    }
};

}  // namespace

// The result is the smallest of what materials, gold and skill points allow, capped at 10, at 250
// for STACKS or at 1 for SINGLE, which wins over STACKS. SINGLE also gives 1 when the material is
// missing. Divisions round down: 7 points at 2 each pay for 3. In the last row 300 / 3 wood and
// 1000 / 10 gold both give 100; a multiplied price would give 33.
TEST_F(VnCraftSums, TheLargestQuantityThePlayerCanPayFor) {
    const uint32_t NONE = 0, SINGLE = 0x2, STACKS = 0x80000;
    const struct {
        ConstItemFormula formula;
        uint32_t multiplier, flags, gold, points, max;
    } cases[] = {
        {{0, 0, 1, {{WOOD, 1}}}, 1, NONE, 0, 0, 10},                // materials for 300: 10
        {{0, 0, 1, {{WOOD, 1}}}, 1, STACKS, 0, 0, 250},
        {{0, 0, 1, {{WOOD, 1}}}, 1, SINGLE | STACKS, 0, 0, 1},
        {{0, 0, 1, {{0, 1}}}, 1, SINGLE, 0, 0, 1},                  // none held, still 1
        {{0, 0, 1, {{0, 1}}}, 1, NONE, 0, 0, 0},
        {{50, 0, 1, {{WOOD, 1}}}, 1, STACKS, 49, 0, 0},             // gold below the price
        {{50, 0, 1, {{WOOD, 1}}}, 1, STACKS, 1000, 0, 20},
        {{0, 2, 1, {{WOOD, 1}}}, 1, STACKS, 0, 7, 3},               // skill points
        {{0, 0, 2, {{WOOD, 1}, {IRON, 1}}}, 1, STACKS, 0, 0, 150},  // the scarcer element
        {{0, 0, 2, {{WOOD, 1}, {IRON, 1}}}, 3, STACKS, 0, 0, 50},   // the multiplier on materials only
        {{10, 0, 1, {{WOOD, 1}}}, 3, STACKS, 1000, 0, 100},
    };
    for (const auto& c : cases) {
        ASSERT_TRUE(ItemCliSetGold(c.gold, 0));
        ASSERT_TRUE(CharCliStatSet(CHAR_STAT_SKILL_POINTS, c.points));
        EXPECT_EQ(VnCraftGetMax(c.formula, c.multiplier, c.flags), c.max)
            << c.formula.gold << " " << c.formula.skillPoints << " " << c.formula.elementCount << " " << c.multiplier
            << " " << c.flags;
    }
}

TEST_F(VnCraftSums, TheStacksThatPayForAQuantity) {
    const ConstItemFormula both = {0, 0, 2, {{WOOD, 1}, {IRON, 2}}};
    std::vector<uint32_t> give;
    // 25 pieces need 25 wood and 50 iron: stack 1 covers the wood, and stack 3 holds exactly 50,
    // so stack 4 stays out.
    EXPECT_TRUE(VnCraftGatherStacks(both, 1, 25, &give));
    EXPECT_EQ(give, (std::vector<uint32_t>{1, 3}));
    give.clear();
    EXPECT_TRUE(VnCraftGatherStacks(both, 2, 30, &give));  // 60 wood, 120 iron
    EXPECT_EQ(give, (std::vector<uint32_t>{1, 3, 4}));
    // Seventeen stacks of one element are more than a transaction carries.
    for (uint32_t item = 10; item < 27; ++item)
        Known(item, 11, 7, 1);
    // These stacks came after Create and lie in no bag, so each is added by hand.
    for (uint32_t item = 10; item < 27; ++item)
        ASSERT_TRUE(VnElementCacheAddItem(item));
    const ConstItemFormula many = {0, 0, 1, {{7, 1}}};
    give.clear();
    // Each stack holds one unit, so the quantity equals the stacks needed: 16 still fit, 17 do
    // not, though the cache has enough material.
    EXPECT_TRUE(VnCraftGatherStacks(many, 1, 16, &give));
    give.clear();
    EXPECT_FALSE(VnCraftGatherStacks(many, 1, 17, &give));
}
