// PvP equipment records: kept only for the inventories asked for, taken from
// the server's message only when every count, slot, index, upgrade and
// colour is in range; the creation request's bounds are the caller's.
#include <gtest/gtest.h>

#include <vector>

#include "net/msg/msgchannel.h"
#include "qm/item/cli/itemcli.h"
#include "qm/item/cli/itemclipvp.h"

namespace {

class ItemCliPvp : public testing::Test {
protected:
    void TearDown() override { ItemCliClear(); }
};

// The message as the channel decodes it: its id, then the record's words.
std::vector<uint32_t> Message(uint32_t inventory, uint32_t count, const std::vector<std::vector<uint32_t>>& entries) {
    std::vector<uint32_t> words(1 + 2 + ITEM_PVP_ENTRIES * 7, 0);
    words[0] = ITEM_S_PVP_EQUIPMENT;
    words[1] = inventory;
    words[2] = count;
    for (size_t i = 0; i < entries.size(); ++i)
        for (size_t k = 0; k < 7; ++k)
            words[3 + i * 7 + k] = entries[i][k];
    return words;
}

void Deliver(const std::vector<uint32_t>& words) {
    unsigned count = 0;
    const MsgRecvDef* defs = ItemCliPvpChannelGetRecvDefs(&count);
    ASSERT_EQ(count, 1u);
    ASSERT_EQ(defs[0].cmds[0], ITEM_S_PVP_EQUIPMENT);
    ASSERT_EQ(defs[0].count, words.size());
    defs[0].dispatch(words.data(), 0);
}

}  // namespace

TEST_F(ItemCliPvp, ARecordIsKeptForTheInventoriesAskedFor) {
    ItemCliPvpEquipment record;
    EXPECT_FALSE(ItemCliHasPvpEquipment(5));
    Deliver(Message(5, 1, {{0, 12, 0, 0, 0, 0, 2}}));  // never asked for: dropped
    EXPECT_FALSE(ItemCliHasPvpEquipment(5));

    ItemCliResetPvpEquipment(5);  // no game connection: the request is dropped, the record waits
    ItemCliResetPvpEquipment(9);
    EXPECT_FALSE(ItemCliHasPvpEquipment(5));
    EXPECT_FALSE(ItemCliGetPvpEquipment(5, &record));
    EXPECT_EQ(record.count, 0u);

    Deliver(Message(5, 2, {{0, 12, 2, 101, 389, 0, 9}, {4, 339, 3, 1, 2, 3, 13}}));
    ASSERT_TRUE(ItemCliGetPvpEquipment(5, &record));
    ASSERT_EQ(record.count, 2u);
    EXPECT_EQ(record.entries[0].slot, 0u);
    EXPECT_EQ(record.entries[0].index, 12u);
    EXPECT_EQ(record.entries[0].upgradeCount, 2u);
    EXPECT_EQ(record.entries[0].upgrades[1], 389u);
    EXPECT_EQ(record.entries[0].colour, 9u);
    EXPECT_EQ(record.entries[1].index, 339u);
    EXPECT_EQ(record.entries[1].upgrades[2], 3u);
    EXPECT_FALSE(ItemCliHasPvpEquipment(9));  // each inventory its own

    ItemCliResetPvpEquipment(5);  // asked again: cleared until the answer
    EXPECT_FALSE(ItemCliHasPvpEquipment(5));
    Deliver(Message(5, 0, {}));
    EXPECT_TRUE(ItemCliGetPvpEquipment(5, &record));
    EXPECT_EQ(record.count, 0u);

    ItemCliClear();  // the map was left
    EXPECT_FALSE(ItemCliHasPvpEquipment(5));
}

TEST_F(ItemCliPvp, ARecordOutOfRangeIsDroppedWhole) {
    struct Case {
        const char* what;
        uint32_t count;
        std::vector<uint32_t> entry;
    } const cases[] = {
        {"count past seven", 8, {0, 1, 0, 0, 0, 0, 0}},
        {"count far past", 0xffffffff, {0, 1, 0, 0, 0, 0, 0}},
        {"slot", 1, {9, 1, 0, 0, 0, 0, 0}},
        {"index", 1, {0, 340, 0, 0, 0, 0, 0}},
        {"upgrade count", 1, {0, 1, 4, 0, 0, 0, 0}},
        {"upgrade", 1, {0, 1, 3, 1, 2, 390, 0}},
        {"colour", 1, {0, 1, 0, 0, 0, 0, 14}},
    };
    ItemCliResetPvpEquipment(3);
    Deliver(Message(3, 1, {{1, 7, 0, 0, 0, 0, 0}}));
    for (const Case& c : cases) {
        Deliver(Message(3, c.count, {c.entry}));
        ItemCliPvpEquipment record;
        ASSERT_TRUE(ItemCliGetPvpEquipment(3, &record)) << c.what;
        EXPECT_EQ(record.count, 1u) << c.what;  // the earlier record stays
        EXPECT_EQ(record.entries[0].index, 7u) << c.what;
    }
    // An upgrade past the count is not read.
    Deliver(Message(3, 1, {{1, 8, 1, 5, 0xffff, 0xffff, 0}}));
    ItemCliPvpEquipment record;
    ASSERT_TRUE(ItemCliGetPvpEquipment(3, &record));
    EXPECT_EQ(record.entries[0].index, 8u);
}

TEST_F(ItemCliPvp, EveryInventoryAskedForHasItsPlace) {
    for (uint32_t inventory = 1; inventory <= ITEM_PVP_INVENTORIES + 2; ++inventory) {
        ItemCliResetPvpEquipment(inventory);
        Deliver(Message(inventory, 1, {{0, inventory, 0, 0, 0, 0, 0}}));
        ASSERT_TRUE(ItemCliHasPvpEquipment(inventory)) << inventory;
    }
    ItemCliPvpEquipment record;
    EXPECT_TRUE(ItemCliGetPvpEquipment(1, &record));
    EXPECT_EQ(record.entries[0].index, 1u);
}

TEST_F(ItemCliPvp, CreationRequestsOutOfBoundsAreMisuse) {
    const uint32_t upgrades[] = {1, 389, 2};
    ItemCliRequestCreatePvpItem(5, 339, 3, upgrades, 9, ITEM_PVP_SLOT_NONE, 255);  // no connection: dropped
    EXPECT_DEATH(ItemCliRequestCreatePvpItem(0, 1, 0, nullptr, 0, 0, 0), "inventory");
    EXPECT_DEATH(ItemCliRequestCreatePvpItem(5, 340, 0, nullptr, 0, 0, 0), "ITEM_PVP_ITEM_COUNT");
    EXPECT_DEATH(ItemCliRequestCreatePvpItem(5, 1, 4, upgrades, 0, 0, 0), "upgradeCount");
    EXPECT_DEATH(ItemCliRequestCreatePvpItem(5, 1, 0, nullptr, 0, 10, 0), "slot");
    const uint32_t bad[] = {390};
    EXPECT_DEATH(ItemCliRequestCreatePvpItem(5, 1, 1, bad, 0, 0, 0), "ITEM_PVP_UNLOCK_COUNT");
    EXPECT_DEATH(ItemCliResetPvpEquipment(0), "inventory");
}
