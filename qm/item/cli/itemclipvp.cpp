// PvP equipment records by inventory, their message and the two requests,
// in a table of their own on the game connection.
#include "qm/item/cli/itemclipvp.h"

#include <cstring>
#include <iterator>

#include "base/os/win32/core/ederror.h"
#include "base/rtl/log.h"
#include "engine/agent/agent.h"
#include "engine/frame/frame.h"
#include "net/msg/msgchannel.h"
#include "net/msg/msgconn.h"
#include "qm/item/cli/itemcli.h"
#include "qm/net/cli/netcli.h"

namespace {

using msgfield::V;
const unsigned ENTRY_WORDS = 7;
// The inventory and the count, then room for a full table: 2 + 7 * 7 = 51 words. The message keeps
// this length whatever the count is, so unused entries still take their place in it.
const unsigned RECORD_WORDS = 2 + ITEM_PVP_ENTRIES * ENTRY_WORDS;

// ItemCliResetPvpEquipment claims a slot and leaves arrived false, ItemCliSetPvpEquipment fills
// it, and ItemCliClearPvpEquipment frees it. Between claim and answer the getters report no
// record.
struct Slot {
    uint32_t inventory;  // 0 free
    bool arrived;
    ItemCliPvpEquipment record;
};
Slot s_slots[ITEM_PVP_INVENTORIES];

// The test for a nonzero inventory matters because free slots hold 0 too: without it, a search for
// 0 would return a free slot as a match.
Slot* Find(uint32_t inventory) {
    for (Slot& slot : s_slots)
        if (inventory && slot.inventory == inventory)
            return &slot;
    return nullptr;
}

// The count is checked first because it bounds the loop over entries. Words past upgradeCount are
// not looked at, so readers must stop at upgradeCount as well.
bool Valid(const ItemCliPvpEquipment& record) {
    if (record.count > ITEM_PVP_ENTRIES)
        return false;
    for (unsigned i = 0; i < record.count; ++i) {
        const ItemCliPvpEntry& e = record.entries[i];
        if (e.slot >= ITEM_EQUIP_SLOTS || e.index >= ITEM_PVP_ITEM_COUNT || e.upgradeCount > ITEM_PVP_UPGRADES ||
            e.colour >= ITEM_COLORS)
            return false;
        for (unsigned u = 0; u < e.upgradeCount; ++u)
            if (e.upgrades[u] >= ITEM_PVP_UNLOCK_COUNT)
                return false;
    }
    return true;
}

int OnRecord(const void* msg, uintptr_t) {
    // Skips the message number, so w[0] is the inventory, w[1] the count, and the entries start at
    // w[2].
    const uint32_t* w = (const uint32_t*)msg + 1;
    ItemCliPvpEquipment record = {};
    record.count = w[1];
    // A count past the table copies no entries but stays in the record, so that Valid refuses it
    // and the log line shows the number received.
    if (record.count <= ITEM_PVP_ENTRIES) {
        for (unsigned i = 0; i < record.count; ++i) {
            // Entry 2, for example, starts at w[2 + 2 * 7] = w[16] and has its colour at w[22].
            const uint32_t* e = w + 2 + i * ENTRY_WORDS;
            ItemCliPvpEntry& entry = record.entries[i];
            entry.slot = e[0];
            entry.index = e[1];
            entry.upgradeCount = e[2];
            memcpy(entry.upgrades, e + 3, sizeof entry.upgrades);
            entry.colour = e[6];
        }
    }
    ItemCliSetPvpEquipment(w[0], record);
    return 1;
}

uint32_t s_record[1 + RECORD_WORDS];
// Runs while s_pvpRecvs is being initialised. That table keeps the returned pointer, so the words
// live in a static array.
const uint32_t* RecordDef() {
    s_record[0] = ITEM_S_PVP_EQUIPMENT;
    for (unsigned i = 1; i <= RECORD_WORDS; ++i)
        s_record[i] = V;
    return s_record;
}
const uint32_t cReset[] = {ITEM_C_PVP_EQUIPMENT, V};
// The upgrades go as 16-bit fields.
constexpr uint32_t H = MsgField(MSG_FIELD_INT, 0, 2);
// The fields must stay in the order of the words array in ItemCliRequestCreatePvpItem. There each
// upgrade still fills a whole 32-bit word; H only narrows the field in the message.
const uint32_t cCreate[] = {ITEM_C_CREATE_PVP_ITEM, V, V, V, H, H, H, V, V, V};
const MsgSendDef s_pvpSends[] = {{cReset, (unsigned)std::size(cReset)}, {cCreate, (unsigned)std::size(cCreate)}};
const MsgRecvDef s_pvpRecvs[] = {{RecordDef(), 1 + RECORD_WORDS, OnRecord}};

// The count is in words and is turned into bytes here. Without a connection the message is dropped
// silently.
void Send(const uint32_t words[], unsigned count) {
    if (MsgConn* conn = AgentGetConnection())
        MsgConnSend(conn, count * (unsigned)sizeof(uint32_t), words);
}

}  // namespace

// Has to come before the server's answer, since ItemCliSetPvpEquipment takes records only for
// inventories that hold a slot. Asking again reuses the same slot, so an inventory never has two.
void ItemCliResetPvpEquipment(uint32_t inventory) {
    ASSERT_TEXT(inventory, "inventory");
    Slot* slot = Find(inventory);
    for (unsigned i = 0; !slot && i < ITEM_PVP_INVENTORIES; ++i)
        if (!s_slots[i].inventory)
            slot = &s_slots[i];
    // The inventory that loses its slot is no longer found, and an answer still on its way for it
    // will be refused.
    if (!slot)
        slot = &s_slots[ITEM_PVP_INVENTORIES - 1];  // the table is full: the last one asked for gives way
    *slot = Slot{inventory, false, {}};
    const uint32_t words[] = {ITEM_C_PVP_EQUIPMENT, inventory};
    Send(words, (unsigned)std::size(words));
}

bool ItemCliHasPvpEquipment(uint32_t inventory) {
    const Slot* slot = Find(inventory);
    return slot && slot->arrived;
}

// The output is written in both cases, so a caller that ignores the result reads a count of 0 and
// not old data.
bool ItemCliGetPvpEquipment(uint32_t inventory, ItemCliPvpEquipment* record) {
    const Slot* slot = Find(inventory);
    *record = slot && slot->arrived ? slot->record : ItemCliPvpEquipment{};
    return slot && slot->arrived;
}

bool ItemCliSetPvpEquipment(uint32_t inventory, const ItemCliPvpEquipment& record) {
    Slot* slot = Find(inventory);
    if (!slot || !Valid(record)) {
        LogPrintf(LOG_ERROR, "ItemCli: PvP equipment record of inventory %u (%u entries) refused", inventory,
                  record.count);
        return false;
    }
    slot->record = record;
    slot->arrived = true;
    // Raised after the record is stored, so a handler that asks for it gets the new one.
    FrameBroadcast(UI_MSG_ITEM_PVP_EQUIPMENT, &inventory, sizeof inventory);
    return true;
}

void ItemCliClearPvpEquipment() {
    for (Slot& slot : s_slots)
        slot = Slot{};
}

void ItemCliRequestCreatePvpItem(uint32_t inventory, unsigned index, unsigned upgradeCount, const uint32_t upgrades[],
                                 unsigned colour, unsigned slot, unsigned last) {
    ASSERT_TEXT(inventory, "inventory");
    ASSERT_TEXT(index < ITEM_PVP_ITEM_COUNT, "pvpItemIndex < ITEM_PVP_ITEM_COUNT");
    ASSERT_TEXT(upgradeCount <= ITEM_PVP_UPGRADES, "upgradeCount <= ITEM_PVP_UPGRADES");
    // The bound is inclusive, unlike the one in Valid: 9 is a legal slot here and means the
    // inventory.
    ASSERT_TEXT(slot <= ITEM_PVP_SLOT_NONE, "slot <= ITEM_EQUIP_SLOTS");
    // A null array is accepted as long as upgradeCount is 0.
    ASSERT(!upgradeCount || upgrades);
    // The three upgrade words start as 0, which is none. With one upgrade only words[4] is filled;
    // with three the last is words[6], just before the slot.
    uint32_t words[] = {ITEM_C_CREATE_PVP_ITEM, inventory, index, upgradeCount, 0, 0, 0, slot, colour, last};
    for (unsigned i = 0; i < upgradeCount; ++i) {
        ASSERT_TEXT(upgrades[i] < ITEM_PVP_UNLOCK_COUNT, "upgradeId < ITEM_PVP_UNLOCK_COUNT");
        words[4 + i] = upgrades[i];
    }
    Send(words, (unsigned)std::size(words));
}

const MsgRecvDef* ItemCliPvpChannelGetRecvDefs(unsigned* count) {
    *count = (unsigned)std::size(s_pvpRecvs);
    return s_pvpRecvs;
}

void ItemCliPvpChannelRegister() {
    MsgChannelRegister(NETCLI_PROTOCOL_GAME, 0, s_pvpSends, (unsigned)std::size(s_pvpSends), s_pvpRecvs,
                       (unsigned)std::size(s_pvpRecvs));
}
