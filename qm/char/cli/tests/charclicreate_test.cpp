// Creation's items through the character channel, as the stand-in game
// server writes them: what the item client learns of the temporary
// character's equipment, what the UI is told, and what is refused.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "base/os/win32/exe/w9x/w9xthread.h"
#include "base/rtl/tests/logcapture.h"
#include "engine/frame/frame.h"
#include "qm/char/cli/charcli.h"
#include "qm/char/cli/tests/charclichannel.h"
#include "qm/item/cli/itemcli.h"
#include "tools/standin/servers/sicreate.h"

namespace {

using standin::CreateItem;
using standin::CreateStarterItem;
using standin::CreateStarterType;

// The frame system's contexts stand on the executive.
class ExeEnvironment : public testing::Environment {
public:
    void SetUp() override { W9xInstall(); }
};
testing::Environment* const g_exe = testing::AddGlobalTestEnvironment(new ExeEnvironment);

std::vector<std::string> g_raised;

int ListenerProc(const FrameMsgHdr* hdr, void* p1, void* p2) {
    const char* what = hdr->msgId == CHAR_MSG_ITEM_ADDED      ? "added "
                       : hdr->msgId == CHAR_MSG_ITEM_REMOVED  ? "removed "
                       : hdr->msgId == CHAR_MSG_ITEM_REPLACED ? "replaced "
                                                              : nullptr;
    if (what)
        g_raised.push_back(what + std::to_string(*(const uint32_t*)p1));
    return FrameDefProc(hdr, p1, p2);
}

class CharCliCreateItems : public testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(m_channel.Ready());
        g_raised.clear();
        ItemCliClear();
        FrameCoreStart(640, 480);
        const FrameId listener = FrameCreate(0, FRAME_STYLE_HIDDEN, 0, ListenerProc, 0, nullptr);
        for (unsigned msg : {CHAR_MSG_ITEM_ADDED, CHAR_MSG_ITEM_REMOVED, CHAR_MSG_ITEM_REPLACED})
            FrameRegisterBroadcast(listener, msg);
    }
    void TearDown() override {
        ItemCliClear();
        FrameCoreStop();
    }
    void Send(const standin::MsgBuilder& msg) { ASSERT_TRUE(m_channel.Send(msg)); }
    // The stand-in's answer to a create option: the profession's starter items.
    void Starters(uint32_t profession, uint32_t dye) {
        for (uint32_t slot : standin::CREATE_STARTER_SLOTS)
            Send(CreateItem(CreateStarterItem(profession, slot), slot, CreateStarterType(slot), dye));
    }
    CCharChannel m_channel;
};

std::string Added(uint32_t profession, uint32_t slot) {
    return "added " + std::to_string(CreateStarterItem(profession, slot));
}

}  // namespace

// A profession's starter items are each added in their slot; another
// profession's displace them, slot by slot; a slot's item in a new colour
// is replaced, the rest left as they were.
TEST_F(CharCliCreateItems, StartersDisplacedAndRecoloured) {
    Starters(1, 9);
    std::vector<std::string> expected;
    for (uint32_t slot : standin::CREATE_STARTER_SLOTS) {
        expected.push_back(Added(1, slot));
        const ItemId item = CreateStarterItem(1, slot);
        EXPECT_EQ(ItemCliGetEquippedItem(slot), item) << slot;
        EXPECT_EQ(ItemCliGetEquipSlot(item), slot);
        EXPECT_EQ(ItemCliGetData(item).type, CreateStarterType(slot));
        EXPECT_EQ(ItemCliGetData(item).dye, 9u);
    }
    EXPECT_EQ(g_raised, expected);

    g_raised.clear();
    expected.clear();
    Starters(3, 9);
    for (uint32_t slot : standin::CREATE_STARTER_SLOTS) {
        expected.push_back("removed " + std::to_string(CreateStarterItem(1, slot)));
        expected.push_back(Added(3, slot));
        EXPECT_FALSE(ItemCliValidate(CreateStarterItem(1, slot))) << "the displaced item is forgotten";
    }
    EXPECT_EQ(g_raised, expected);

    g_raised.clear();
    const ItemId head = CreateStarterItem(3, 4);
    Send(CreateItem(head, 4, CreateStarterType(4), 5));
    EXPECT_EQ(g_raised, (std::vector<std::string>{"replaced " + std::to_string(head)}));
    EXPECT_EQ(ItemCliGetData(head).dye, 5u);
    EXPECT_EQ(ItemCliGetData(CreateStarterItem(3, 2)).dye, 9u);
}

// An item the server moves to another slot leaves the first one empty.
TEST_F(CharCliCreateItems, AMovedItemLeavesItsSlot) {
    Send(CreateItem(77, 0, 1, 0));
    Send(CreateItem(77, 1, 1, 0));
    EXPECT_EQ(ItemCliGetEquippedItem(0), 0u);
    EXPECT_EQ(ItemCliGetEquippedItem(1), 77u);
    EXPECT_EQ(ItemCliGetEquipSlot(77), 1u);
}

// Values past the item client's ranges are dropped with a log line, the
// equipment untouched and the connection kept; the edges just inside pass.
TEST_F(CharCliCreateItems, BadItemsAreDroppedWithALogLine) {
    CLogCapture log;
    struct Case {
        uint32_t item, slot, type, dye;
    };
    const Case bad[] = {
        {0, 0, 1, 0},
        {5, ITEM_EQUIP_SLOTS, 1, 0},
        {5, 0xffffffff, 1, 0},
        {5, 0, ITEM_TYPES, 0},
        {5, 0, 1, ITEM_COLORS},
    };
    for (const Case& c : bad)
        Send(CreateItem(c.item, c.slot, c.type, c.dye));
    EXPECT_TRUE(g_raised.empty());
    EXPECT_EQ(log.Count(L"CharCli: creation item"), std::size(bad));
    EXPECT_FALSE(ItemCliValidate(5));
    for (unsigned slot = 0; slot < ITEM_EQUIP_SLOTS; ++slot)
        EXPECT_EQ(ItemCliGetEquippedItem(slot), 0u);

    Send(CreateItem(0xffffffff, ITEM_EQUIP_SLOTS - 1, ITEM_TYPES - 1, ITEM_COLORS - 1));
    EXPECT_EQ(g_raised, (std::vector<std::string>{"added 4294967295"}));
    EXPECT_EQ(ItemCliGetEquippedItem(ITEM_EQUIP_SLOTS - 1), 0xffffffffu);
}

// The stand-in's own definitions of the session's messages are the client's.
TEST_F(CharCliCreateItems, TheStandInsDefinitionsAreTheClients) {
    standin::Defs defs;
    standin::CreateServerDefs(&defs);
    for (uint32_t id : {CHAR_S_CREATE_READY, CHAR_S_CREATE_PROFESSION, CHAR_S_CREATED, CHAR_S_CREATE_FAILED,
                        CHAR_S_CREATE_ITEM}) {
        const std::vector<uint32_t>* ours = defs.Find(id);
        const std::vector<uint32_t>* clients = CCharChannel::ClientReceives().Find(id);
        ASSERT_TRUE(ours && clients) << id;
        EXPECT_EQ(*ours, *clients) << id;
    }
}
