// The items' shared data: known once the item channel stores them, replaced,
// dropped and cleared, each context with its own items; their names.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "base/rtl/prop.h"
#include "qm/item/cli/itemcli.h"

namespace {

ItemCliData Data(uint32_t model, uint8_t type, uint32_t flags) {
    ItemCliData data = {};
    data.modelFileId = model;
    data.type = type;
    data.flags = flags;
    return data;
}

class ItemCli : public testing::Test {
protected:
    void TearDown() override { ItemCliClear(); }
};

}  // namespace

TEST_F(ItemCli, ItemsAreKnownFromTheirArrivalToTheirRemoval) {
    EXPECT_FALSE(ItemCliValidate(0));
    EXPECT_FALSE(ItemCliValidate(7));
    ItemCliSetItem(7, Data(0x30001, 1, ITEM_FLAG_TWO_HANDED));
    ASSERT_TRUE(ItemCliValidate(7));
    EXPECT_EQ(ItemCliGetData(7).modelFileId, 0x30001u);
    EXPECT_EQ(ItemCliGetData(7).type, 1);
    EXPECT_EQ(ItemCliGetData(7).flags, ITEM_FLAG_TWO_HANDED);
    ItemCliSetItem(7, Data(0x30002, 5, 0));  // named again: new data, still one item
    EXPECT_EQ(ItemCliGetData(7).type, 5);
    ItemCliRemoveItem(7);
    ItemCliRemoveItem(7);
    ItemCliRemoveItem(0);
    EXPECT_FALSE(ItemCliValidate(7));
    EXPECT_DEATH(ItemCliGetData(7), "ItemCliValidate\\(itemId\\)");
    EXPECT_DEATH(ItemCliGetData(0), "ItemCliValidate\\(itemId\\)");
    EXPECT_DEATH(ItemCliSetItem(0, Data(1, 1, 0)), "itemId");
}

TEST_F(ItemCli, ManyItemsAndEachContextItsOwn) {
    for (ItemId id = 1; id <= 2000; ++id)
        ItemCliSetItem(id * 7919, Data(id, (uint8_t)(id % ITEM_TYPES), id));
    for (ItemId id = 1; id <= 2000; id += 2)
        ItemCliRemoveItem(id * 7919);
    for (ItemId id = 1; id <= 2000; ++id) {
        ASSERT_EQ(ItemCliValidate(id * 7919), id % 2 == 0) << id;
        if (id % 2 == 0) {
            ASSERT_EQ(ItemCliGetData(id * 7919).modelFileId, id);
        }
    }

    PropContext* context = PropContextCreate(PROP_CONTEXT_INTERACTIVE);
    PropContextSet(context);
    EXPECT_FALSE(ItemCliValidate(2 * 7919));
    ItemCliSetItem(3, Data(3, 3, 3));
    PropContextSet(nullptr);
    PropContextDestroy(context);  // its items go with it
    EXPECT_FALSE(ItemCliValidate(3));

    ItemCliClear();
    EXPECT_FALSE(ItemCliValidate(2 * 7919));
}

TEST_F(ItemCli, NamesOfKnownItems) {
    const wchar_t name[] = L"\x0101", full[] = L"\x0102";  // coded texts of strings 1 and 2
    EXPECT_FALSE(ItemCliSetNames(8, name, full));  // not known yet
    ItemCliSetItem(8, Data(1, 1, 0));
    EXPECT_EQ(ItemCliGetName(8), nullptr);
    ASSERT_TRUE(ItemCliSetNames(8, name, full));
    EXPECT_EQ(std::wstring(ItemCliGetName(8)), name);
    EXPECT_EQ(std::wstring(ItemCliGetNameEx(8)), full);
    ItemCliSetItem(8, Data(2, 2, 0));  // new data keeps the names
    EXPECT_EQ(std::wstring(ItemCliGetName(8)), name);
    // Names come from the servers: text that is not coded text is refused whole.
    const wchar_t bad[] = {5, 0};
    EXPECT_FALSE(ItemCliSetNames(8, name, bad));
    EXPECT_EQ(std::wstring(ItemCliGetNameEx(8)), full);
    ASSERT_TRUE(ItemCliSetNames(8, nullptr, nullptr));
    EXPECT_EQ(ItemCliGetName(8), nullptr);
    EXPECT_EQ(ItemCliGetNameEx(0), nullptr);
}

// Modifiers come with an item's details: by id, each read once stored,
// replaced by the next details, gone with the item; 0 for an item without.
TEST_F(ItemCli, ModifiersOfTheDetails) {
    ItemCliSetItem(7, Data(0x30001, 6, 0));
    EXPECT_EQ(ItemCliGetMod598(7), 0u);
    EXPECT_EQ(ItemCliGetMod587(7), 0u);
    const ItemCliModifier mods[] = {{590, 0x21}, {598, 1}, {587, 5}};
    ASSERT_TRUE(ItemCliSetModifiers(7, mods, 3));
    EXPECT_EQ(ItemCliGetMod598(7), 1u);
    EXPECT_EQ(ItemCliGetMod587(7), 5u);
    ASSERT_TRUE(ItemCliSetModifiers(7, mods + 2, 1));
    EXPECT_EQ(ItemCliGetMod598(7), 0u);
    EXPECT_EQ(ItemCliGetMod587(7), 5u);
    ItemCliSetItem(7, Data(0x30001, 6, 0));  // named again: the details stay
    EXPECT_EQ(ItemCliGetMod587(7), 5u);
    ItemCliRemoveItem(7);
    EXPECT_EQ(ItemCliGetMod587(7), 0u);
    EXPECT_EQ(ItemCliGetMod587(0), 0u);

    // The server's counts and items are checked where they enter.
    ItemCliSetItem(8, Data(0x30001, 6, 0));
    std::vector<ItemCliModifier> many(ITEM_MODIFIERS_MAX + 1, ItemCliModifier{598, 1});
    EXPECT_FALSE(ItemCliSetModifiers(8, many.data(), (unsigned)many.size()));
    EXPECT_FALSE(ItemCliSetModifiers(9, mods, 3));
    EXPECT_FALSE(ItemCliSetModifiers(0, mods, 3));
    EXPECT_EQ(ItemCliGetMod598(8), 0u);
    EXPECT_TRUE(ItemCliSetModifiers(8, many.data(), ITEM_MODIFIERS_MAX));
    EXPECT_TRUE(ItemCliSetModifiers(8, nullptr, 0));
    EXPECT_EQ(ItemCliGetMod598(8), 0u);
}

TEST_F(ItemCli, CraftingFormulasAreCheckedWhereTheyEnter) {
    ItemCliSetItem(7, Data(0x30001, 16, 0));
    ConstItemFormula formula = {50, 1, 2, {{7, 3}, {40, 1}}};
    ConstItemFormula kept = {};
    uint32_t multiplier = 0;
    EXPECT_FALSE(ItemCliGetFormula(7, &kept, &multiplier));
    ASSERT_TRUE(ItemCliSetFormula(7, formula, 2));
    ASSERT_TRUE(ItemCliGetFormula(7, &kept, &multiplier));
    EXPECT_EQ(multiplier, 2u);
    EXPECT_EQ(kept.gold, 50u);
    EXPECT_EQ(kept.elements[1].element, 40u);

    // Refused, the kept formula stays: a multiplier of 0, counts past 1..4,
    // an element past the table, a zero count, an unknown item.
    struct Bad {
        uint32_t item, multiplier, count, element, perUnit;
    };
    const Bad bad[] = {{7, 0, 1, 7, 3}, {7, 2, 0, 7, 3}, {7, 2, 5, 7, 3}, {7, 2, 1, 41, 3}, {7, 2, 1, 7, 0}, {9, 2, 1, 7, 3}};
    for (const Bad& b : bad) {
        const ConstItemFormula f = {1, 0, b.count, {{b.element, b.perUnit}, {1, 1}, {1, 1}, {1, 1}}};
        EXPECT_FALSE(ItemCliSetFormula(b.item, f, b.multiplier)) << b.count << " " << b.element;
    }
    ASSERT_TRUE(ItemCliGetFormula(7, &kept, &multiplier));
    EXPECT_EQ(kept.elementCount, 2u);
    ItemCliRemoveItem(7);
    EXPECT_FALSE(ItemCliGetFormula(7, &kept, &multiplier));
}

TEST_F(ItemCli, EquipmentAndTheSlotColourRequest) {
    EXPECT_EQ(ItemCliGetEquipSlot(0), ITEM_EQUIP_SLOTS);
    ItemCliSetEquippedItem(4, 70);
    ItemCliSetEquippedItem(8, 71);
    EXPECT_EQ(ItemCliGetEquippedItem(4), 70u);
    EXPECT_EQ(ItemCliGetEquipSlot(71), 8u);
    EXPECT_EQ(ItemCliGetEquipSlot(0), ITEM_EQUIP_SLOTS);  // the empty slots hold no item 0
    EXPECT_EQ(ItemCliGetEquipSlot(72), ITEM_EQUIP_SLOTS);
    EXPECT_DEATH(ItemCliGetEquippedItem(ITEM_EQUIP_SLOTS), "slot < ITEM_EQUIP_SLOTS");
    ItemCliClear();
    EXPECT_EQ(ItemCliGetEquippedItem(4), 0u);

    // The request's words on the wire are read by the character client's
    // tests, where the game connection's send table is.
    ItemCliRequestSlotColor(2, 5);  // no game connection: dropped
    EXPECT_DEATH(ItemCliRequestSlotColor(2, ITEM_COLORS), "color < ITEM_COLORS");
}
