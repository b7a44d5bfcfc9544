// The customiser's list: customisable items alone, a single one or one that
// already carries an owner name shown, a stack of two (or an item of flag
// bit 31) hidden; the owner name kept whole at 20 characters.
#include <gtest/gtest.h>

#include "engine/frame/frame.h"
#include "qm/item/cli/itemcli.h"
#include "qm/ui/game/vendor/vendor.h"

namespace {

class VnCustomize : public testing::Test {
protected:
    void SetUp() override { FrameCoreStart(800, 600); }
    void TearDown() override {
        ItemCliClear();
        FrameCoreStop();
    }
};

}  // namespace

TEST_F(VnCustomize, TheListShowsWhatCanBeOrWasCustomised) {
    const struct {
        uint32_t flags, quantity;
        const wchar_t* owner;
        bool hidden, simple;
    } cases[] = {
        {ITEM_FLAG_CUSTOMIZABLE, 1, nullptr, false, true},
        {ITEM_FLAG_CUSTOMIZABLE, 2, nullptr, true, false},  // a stack of two
        {ITEM_FLAG_CUSTOMIZABLE, 1, L"Wren Ashdown", false, false},
        {ITEM_FLAG_CUSTOMIZABLE, 2, L"Wren Ashdown", false, false},
        {ITEM_FLAG_CUSTOMIZABLE | 0x80000000u, 1, nullptr, true, false},
        {0, 1, nullptr, true, true},  // not customisable at all
        {0, 1, L"Wren Ashdown", true, false},
    };
    uint32_t id = 0x7100;
    for (const auto& c : cases) {
        ItemCliData data = {};
        data.flags = c.flags;
        ItemCliSetItem(++id, data);
        ASSERT_TRUE(ItemCliSetQuantity(id, c.quantity));
        ASSERT_TRUE(ItemCliSetOwnerName(id, c.owner));
        EXPECT_EQ(VnCustomizeFilter(id), c.hidden) << id;
        EXPECT_EQ(ItemCliIsSimple(id), c.simple) << id;
    }
}

TEST_F(VnCustomize, AnOwnerNameOfTwentyCharactersIsKeptWhole) {
    ItemCliSetItem(0x7200, ItemCliData{});
    ASSERT_TRUE(ItemCliSetOwnerName(0x7200, L"Aldwinna Thornquiste"));
    EXPECT_STREQ(ItemCliGetOwnerName(0x7200), L"Aldwinna Thornquiste");
    ASSERT_TRUE(ItemCliSetOwnerName(0x7200, L"Aldwinna Thornquistexx"));
    EXPECT_STREQ(ItemCliGetOwnerName(0x7200), L"Aldwinna Thornquiste");
    ASSERT_TRUE(ItemCliSetOwnerName(0x7200, L""));
    EXPECT_FALSE(ItemCliHasOwnerName(0x7200));
    EXPECT_FALSE(ItemCliSetOwnerName(0x7201, L"Nobody"));  // an unknown item
}
