// The player's inventory as the item channel stores it: items placed, moved,
// equipped and discarded; bags, quantities and gold, each checked where it
// enters.
#include <gtest/gtest.h>

#include "base/os/win32/exe/w9x/w9xthread.h"

#include "qm/item/cli/itemcli.h"

namespace {

// The frame system's broadcasts run on the executive.
class ExeEnvironment : public testing::Environment {
public:
    void SetUp() override { W9xInstall(); }
};
// Registering in a static initialiser puts the environment in place before the tests run.
// GoogleTest owns the object and deletes it; the variable exists only to make the call happen.
testing::Environment* const g_exe = testing::AddGlobalTestEnvironment(new ExeEnvironment);

// Must not be 0: ItemCliSetInventory refuses 0, and 0 is also the owner reported for an item that
// is gone.
const uint32_t OWNER = 1;

void Known(ItemId item, uint8_t type) {
    ItemCliData data = {};
    data.type = type;
    ItemCliSetItem(item, data);
}

class ItemCliBags : public testing::Test {
protected:
    // The order matters: item 100 must be known before bag 0 can name it. Bag 0 then has 20 places
    // and bag 1 has 5 and no item of its own. Items 1 to 3 are known but lie nowhere yet.
    void SetUp() override {
        ASSERT_TRUE(ItemCliSetInventory(OWNER, 10, 20));
        Known(100, ITEM_TYPE_BAG);
        ASSERT_TRUE(ItemCliSetBag(0, 7, 100, 20));
        ASSERT_TRUE(ItemCliSetBag(1, 8, 0, 5));
        Known(1, 2);   // a weapon
        Known(2, 16);  // a helm
        Known(3, 11);  // a material
    }
    // The items live in shared data, so without this they would leak into the next test.
    void TearDown() override { ItemCliClear(); }
};

}  // namespace

// Follows one item through bag 0, bag 1, the equipment and back, checking after each step that the
// previous place was emptied.
TEST_F(ItemCliBags, AnItemLiesInOnePlaceAtATime) {
    ASSERT_TRUE(ItemCliPlace(1, 0, 3));
    unsigned slot = 0;
    EXPECT_EQ(ItemCliGetLocationKind(1, &slot), 0u);
    EXPECT_EQ(slot, 3u);
    EXPECT_EQ(ItemCliGetBagItems(0)[3], 1u);
    ASSERT_TRUE(ItemCliPlace(1, 1, 4));  // moved: the old slot is empty
    EXPECT_EQ(ItemCliGetBagItems(0)[3], 0u);
    EXPECT_EQ(ItemCliGetLocationKind(1), 1u);
    ASSERT_TRUE(ItemCliEquip(1, 0));  // equipped: out of its bag
    EXPECT_EQ(ItemCliGetBagItems(1)[4], 0u);
    // ITEM_BAG_SLOTS, one past the last bag, is the answer for an item that lies in no bag.
    EXPECT_EQ(ItemCliGetLocationKind(1), ITEM_BAG_SLOTS);
    EXPECT_EQ(ItemCliGetEquippedSlot(1), 0u);
    EXPECT_EQ(ItemCliGetOwnerAgentId(1), OWNER);
    ASSERT_TRUE(ItemCliPlace(1, 0, 0));  // back in a bag: off
    EXPECT_EQ(ItemCliGetEquippedItem(0), 0u);
    EXPECT_EQ(ItemCliGetBagItemCount(0), 1u);
    ASSERT_TRUE(ItemCliDiscard(1));
    EXPECT_FALSE(ItemCliValidate(1));
    EXPECT_EQ(ItemCliGetBagItemCount(0), 0u);
    EXPECT_EQ(ItemCliGetOwnerAgentId(1), 0u);
}

TEST_F(ItemCliBags, ServerValuesAreCheckedBeforeTheyIndexAnything) {
    EXPECT_FALSE(ItemCliPlace(1, ITEM_BAG_SLOTS, 0));
    // Bag 0 has 20 places, numbered 0 to 19, so 20 is the first one refused.
    EXPECT_FALSE(ItemCliPlace(1, 0, 20));   // past the bag's size
    EXPECT_FALSE(ItemCliPlace(1, 2, 0));    // no bag there
    EXPECT_FALSE(ItemCliPlace(99, 0, 0));   // unknown item
    EXPECT_FALSE(ItemCliPlace(0, 0, 0));
    EXPECT_FALSE(ItemCliEquip(1, ITEM_EQUIP_SLOTS));
    EXPECT_FALSE(ItemCliEquip(99, 0));
    EXPECT_FALSE(ItemCliSetBag(ITEM_BAG_SLOTS, 9, 0, 5));
    EXPECT_FALSE(ItemCliSetBag(2, 9, 0, ITEM_BAG_SIZE_MAX + 1));
    EXPECT_FALSE(ItemCliSetBag(2, 0, 0, 5));   // a bag without an id
    EXPECT_FALSE(ItemCliSetBag(2, 9, 99, 5));  // an unknown bag item
    EXPECT_FALSE(ItemCliSetQuantity(1, 0));
    EXPECT_FALSE(ItemCliSetQuantity(99, 5));
    EXPECT_FALSE(ItemCliDiscard(99));
    EXPECT_FALSE(ItemCliSetInventory(0, 0, 0));
    // After all the refusals item 1 still lies nowhere and bag 2 still does not exist: a refused
    // call leaves nothing half done.
    EXPECT_EQ(ItemCliGetLocationKind(1), ITEM_BAG_SLOTS);
    EXPECT_EQ(ItemCliGetBagSize(2), 0u);
    EXPECT_EQ(ItemCliGetBagItems(2), nullptr);
}

TEST_F(ItemCliBags, BagsKnowTheirItemAndLoseWhatNoLongerFits) {
    // Starts at 9 so that the 0 expected below proves the call wrote the count.
    unsigned filled = 9;
    EXPECT_EQ(ItemCliGetBagInfo(100, &filled), 0u);
    EXPECT_EQ(filled, 0u);
    ASSERT_TRUE(ItemCliPlace(3, 0, 15));
    ASSERT_TRUE(ItemCliPlace(2, 0, 4));
    EXPECT_EQ(ItemCliGetBagInfo(100, &filled), 0u);
    EXPECT_EQ(filled, 2u);
    EXPECT_EQ(ItemCliGetBagInfo(3, &filled), ITEM_BAG_SLOTS);
    // Shrinking from 20 places to 10 drops item 3 at 15 but keeps item 2 at 4.
    ASSERT_TRUE(ItemCliSetBag(0, 7, 100, 10));  // smaller: slot 15 goes
    EXPECT_EQ(ItemCliGetLocationKind(3), ITEM_BAG_SLOTS);
    EXPECT_EQ(ItemCliGetLocationKind(2), 0u);
    // Id 0 with size 0 removes a bag, whereas id 0 with a size of 5 is refused in the test above.
    ASSERT_TRUE(ItemCliSetBag(0, 0, 0, 0));  // removed with its items
    EXPECT_EQ(ItemCliGetLocationKind(2), ITEM_BAG_SLOTS);
    EXPECT_EQ(ItemCliGetBagSlotItem(0), 0u);
}

TEST_F(ItemCliBags, QuantitiesAndGold) {
    // A known item that was never given a quantity counts as 1; an unknown one, such as 99, counts
    // as 0.
    EXPECT_EQ(ItemCliGetQuantity(3), 1u);
    ASSERT_TRUE(ItemCliSetQuantity(3, 12345));
    EXPECT_EQ(ItemCliGetQuantity(3), 12345u);
    EXPECT_EQ(ItemCliGetQuantity(99), 0u);
    EXPECT_EQ(ItemCliGetGold(), 10u);
    EXPECT_EQ(ItemCliGetGoldStorage(), 20u);
    EXPECT_TRUE(ItemCliSetGold(ITEM_GOLD_CARRIED_MAX, ITEM_GOLD_STORED_MAX));
    EXPECT_FALSE(ItemCliSetGold(ITEM_GOLD_CARRIED_MAX + 1, 0));
    EXPECT_FALSE(ItemCliSetGold(0, ITEM_GOLD_STORED_MAX + 1));
    // The two refused calls above left the earlier amounts in place.
    EXPECT_EQ(ItemCliGetGold(), ITEM_GOLD_CARRIED_MAX);
    // A transfer keeps the sum and the limits, else nothing is sent.
    ASSERT_TRUE(ItemCliSetGold(500, 1000));
    // The arguments are the wanted carried and stored amounts. From 500 and 1000 the sum is 1500,
    // so all carried or all stored is fine, while 1000 and 1000 would make 2000.
    EXPECT_TRUE(ItemCliTransferGold(1500, 0));
    EXPECT_TRUE(ItemCliTransferGold(0, 1500));
    EXPECT_FALSE(ItemCliTransferGold(1000, 1000));
    ASSERT_TRUE(ItemCliSetGold(ITEM_GOLD_CARRIED_MAX, 1));
    // The sum is kept here, but the carried amount would be one over its limit, so the limit alone
    // causes the refusal.
    EXPECT_FALSE(ItemCliTransferGold(ITEM_GOLD_CARRIED_MAX + 1, 0));
}

TEST_F(ItemCliBags, EquipmentSlotsOfTypes) {
    EXPECT_EQ(ItemCliTypeGetEquipSlot(2), 0u);
    EXPECT_EQ(ItemCliTypeGetEquipSlot(16), 4u);
    EXPECT_EQ(ItemCliTypeGetEquipSlot(ITEM_TYPE_BAG), ITEM_EQUIP_SLOTS);
    // ITEM_TYPES is the first value past the known types, and it gets the same answer as a type
    // that cannot be worn.
    EXPECT_EQ(ItemCliTypeGetEquipSlot(ITEM_TYPES), ITEM_EQUIP_SLOTS);
    EXPECT_TRUE(ItemCliIsEquippable(1));
    // Item 2 has type 16, which goes in slot 4, so its mask is 1 << 4 = 16. Item 3 has no slot and
    // gets an empty mask.
    EXPECT_EQ(ItemCliGetEquipSlotMask(2), 1u << 4);
    EXPECT_FALSE(ItemCliIsEquippable(3));
    EXPECT_EQ(ItemCliGetEquipSlotMask(3), 0u);
    EXPECT_FALSE(ItemCliIsEquippable(99));
}
