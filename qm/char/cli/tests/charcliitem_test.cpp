// The item channel end to end, as the character channel's neighbour on the
// game connection: the stand-in game server's inventory messages fill the
// item client; values that would index past a bag, a slot or the item types
// are dropped with a log line and the connection stays; the requests go out
// as the stand-in reads them.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "base/os/win32/exe/w9x/w9xthread.h"
#include "base/rtl/tests/logcapture.h"
#include "engine/agent/agent.h"
#include "engine/frame/frame.h"
#include "qm/char/cli/charclimsg.h"
#include "qm/char/cli/tests/charclichannel.h"
#include "qm/item/cli/itemcli.h"
#include "tools/standin/servers/siitem.h"

namespace {

class ExeEnvironment : public testing::Environment {
public:
    void SetUp() override { W9xInstall(); }
};
testing::Environment* const g_exe = testing::AddGlobalTestEnvironment(new ExeEnvironment);

using standin::MsgBuilder;

class CharCliItems : public testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(m_channel.Ready());
        ItemCliClear();
        FrameCoreStart(640, 480);
    }
    void TearDown() override {
        AgentSetConnection(nullptr);
        ItemCliClear();
        FrameCoreStop();
    }
    void Send(const MsgBuilder& msg) { ASSERT_TRUE(m_channel.Send(msg)); }
    static MsgBuilder Item(uint32_t item, uint32_t type, uint32_t quantity) {
        return MsgBuilder(ITEM_S_ITEM).V(item).V(480001).V(type).V(0).V(0).V(quantity);
    }
    void Inventory() {
        Send(MsgBuilder(ITEM_S_INVENTORY).V(1).V(1234).V(50000));
        Send(Item(0x7100, ITEM_TYPE_BAG, 1));
        Send(Item(0x7001, 2, 1));
        Send(Item(0x7003, 11, 20));
        Send(MsgBuilder(ITEM_S_BAG).V(0).V(101).V(0x7100).V(20));
        Send(MsgBuilder(ITEM_S_PLACE).V(0x7001).V(0).V(0));
        Send(MsgBuilder(ITEM_S_PLACE).V(0x7003).V(0).V(2));
    }
    CCharChannel m_channel;
};

}  // namespace

TEST_F(CharCliItems, TheInventoryArrivesAndBadValuesAreDropped) {
    Inventory();
    EXPECT_EQ(ItemCliGetGold(), 1234u);
    EXPECT_EQ(ItemCliGetGoldStorage(), 50000u);
    EXPECT_EQ(ItemCliGetBagSlotId(0), 101u);
    EXPECT_EQ(ItemCliGetBagSlotItem(0), 0x7100u);
    ASSERT_NE(ItemCliGetBagItems(0), nullptr);
    EXPECT_EQ(ItemCliGetBagItems(0)[2], 0x7003u);
    EXPECT_EQ(ItemCliGetQuantity(0x7003), 20u);
    Send(MsgBuilder(ITEM_S_EQUIP).V(0x7001).V(0));
    EXPECT_EQ(ItemCliGetEquippedItem(0), 0x7001u);
    EXPECT_EQ(ItemCliGetBagItems(0)[0], 0u);

    CLogCapture log;
    const MsgBuilder bad[] = {
        MsgBuilder(ITEM_S_PLACE).V(0x7003).V(ITEM_BAG_SLOTS).V(0),   // no such bag slot
        MsgBuilder(ITEM_S_PLACE).V(0x7003).V(0).V(20),               // past the bag's end
        MsgBuilder(ITEM_S_PLACE).V(0x7003).V(0).V(0xFFFFFFFF),
        MsgBuilder(ITEM_S_PLACE).V(0x9999).V(0).V(1),                // unknown item
        MsgBuilder(ITEM_S_BAG).V(0xFFFFFFFF).V(9).V(0).V(5),
        MsgBuilder(ITEM_S_BAG).V(3).V(9).V(0).V(ITEM_BAG_SIZE_MAX + 1),
        MsgBuilder(ITEM_S_EQUIP).V(0x7003).V(ITEM_EQUIP_SLOTS),
        MsgBuilder(ITEM_S_ITEM).V(0x7005).V(1).V(ITEM_TYPES).V(0).V(0).V(1),  // a type past the table
        MsgBuilder(ITEM_S_ITEM).V(0x7005).V(1).V(2).V(256).V(0).V(1),         // a dye past a byte
        MsgBuilder(ITEM_S_ITEM).V(0x7005).V(1).V(2).V(0).V(0).V(0),           // no quantity
        MsgBuilder(ITEM_S_QUANTITY).V(0x7003).V(0),
        MsgBuilder(ITEM_S_GOLD).V(ITEM_GOLD_CARRIED_MAX + 1).V(0),
        MsgBuilder(ITEM_S_REMOVE).V(0x9999),
        MsgBuilder(ITEM_S_INVENTORY).V(0).V(0).V(0),
        MsgBuilder(ITEM_S_OPEN_STORAGE).V(2).V(0),  // flags are 0 or 1
        MsgBuilder(ITEM_S_OPEN_STORAGE).V(0).V(0xFFFFFFFF),
        MsgBuilder(ITEM_S_EQUIP_SET).V(ITEM_PLAYER_EQUIP_SETS).V(0x7001).V(0),  // no such set
        MsgBuilder(ITEM_S_EQUIP_SET).V(1).V(0x9999).V(0),                       // unknown item
        MsgBuilder(ITEM_S_ACTIVE_SET).V(ITEM_PLAYER_EQUIP_SETS),
    };
    for (const MsgBuilder& msg : bad)
        Send(msg);
    EXPECT_EQ(log.Count(L"ItemCli: refused"), std::size(bad));
    EXPECT_EQ(ItemCliGetBagItems(0)[2], 0x7003u);
    EXPECT_FALSE(ItemCliValidate(0x7005));
    EXPECT_EQ(ItemCliGetQuantity(0x7003), 20u);
    EXPECT_EQ(ItemCliGetGold(), 1234u);
    EXPECT_EQ(ItemCliGetBagSize(3), 0u);
    EXPECT_EQ(ItemCliGetActiveEquipSet(), 0u);
    // A weapon set names known items; one that goes reads as none.
    Send(MsgBuilder(ITEM_S_EQUIP_SET).V(3).V(0x7003).V(0x7001));
    Send(MsgBuilder(ITEM_S_ACTIVE_SET).V(3));
    ItemId first = 0, second = 0;
    ItemCliGetEquipSet(3, &first, &second);
    EXPECT_EQ(first, 0x7003u);
    EXPECT_EQ(second, 0x7001u);
    EXPECT_EQ(ItemCliGetActiveEquipSet(), 3u);

    // A stack of more than four digits is kept whole.
    Send(MsgBuilder(ITEM_S_QUANTITY).V(0x7003).V(123456));
    EXPECT_EQ(ItemCliGetQuantity(0x7003), 123456u);
    // Still connected: a good message after the bad ones lands.
    Send(MsgBuilder(ITEM_S_REMOVE).V(0x7003));
    EXPECT_FALSE(ItemCliValidate(0x7003));
}

TEST_F(CharCliItems, RequestsGoOutAsTheStandInReadsThem) {
    Inventory();
    AgentSetConnection(m_channel.Conn());
    m_channel.Sent();
    ItemCliRequestMove(0x7001, 0, 4);
    ItemCliRequestMoveQuantity(0x7003, 7, 0, ITEM_SLOT_ANY);
    ItemCliRequestDestroy(0x7003);
    EXPECT_TRUE(ItemCliTransferGold(0, 51234));
    EXPECT_FALSE(ItemCliTransferGold(0, 1));  // the sum changes: nothing sent
    CharCliRequestEquipItem(0x7001);
    CharCliRequestUnequipItem(2, 101, ITEM_SLOT_ANY);
    ItemCliRequestSelectWeaponSet(2);
    ItemCliRequestDropBundle();
    ItemCliRequestEquipWeaponSet(1, 0x7001, 0);
    ItemCliRequestOpenAuxiliary(0);
    ItemCliSalvageCancel();
    ItemCliSalvageMaterials();
    ItemCliSalvageChoose(2);
    ItemCliSendUpgradeCancel();
    ItemCliSendUpgradeApply();
    standin::Defs defs = standin::GameClientDefs();
    standin::ItemClientDefs(&defs);
    const std::vector<std::vector<uint32_t>> sent = m_channel.Sent(defs);
    const std::vector<std::vector<uint32_t>> expected = {
        {ITEM_C_MOVE, 0x7001, 101, 4},
        {ITEM_C_MOVE_QUANTITY, 0x7003, 7, 101, ITEM_SLOT_ANY},
        {ITEM_C_DESTROY, 0x7003},
        {ITEM_C_GOLD, 0, 51234},
        {CHAR_C_EQUIP_ITEM, 0x7001},
        {CHAR_C_UNEQUIP_ITEM, 2, 101, ITEM_SLOT_ANY},
        {ITEM_C_SELECT_WEAPON_SET, 2},
        {ITEM_C_DROP_BUNDLE},
        {ITEM_C_EQUIP_WEAPON_SET, 1, 0x7001, 0},
        {ITEM_C_OPEN_AUXILIARY, 101},
        {ITEM_C_SALVAGE_CANCEL},
        {ITEM_C_SALVAGE_MATERIALS},
        {ITEM_C_SALVAGE_CHOOSE, 2},
        {ITEM_C_UPGRADE_CANCEL},
        {ITEM_C_UPGRADE_APPLY},
    };
    EXPECT_EQ(sent, expected);
}
