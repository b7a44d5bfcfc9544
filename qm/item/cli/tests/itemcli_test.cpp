// The items' shared data: known once the item channel stores them, replaced,
// dropped and cleared, each context with its own items; their names.
#include <gtest/gtest.h>

#include <string>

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
