// The player's equipment and the item channel's requests.
#include "base/os/win32/core/ederror.h"
#include "engine/agent/agent.h"
#include "net/msg/msgconn.h"
#include "qm/item/cli/itemcli.h"

namespace {

// What is worn in each slot, 0 when empty. These functions only store and look up; ItemCliEquip
// and TakeOut add the checks, the notifications and the removal from bags.
ItemId s_equipped[ITEM_EQUIP_SLOTS];

}  // namespace

void ItemCliSetEquippedItem(unsigned slot, ItemId item) {
    ASSERT(slot < ITEM_EQUIP_SLOTS);
    s_equipped[slot] = item;
}

ItemId ItemCliGetEquippedItem(unsigned slot) {
    ASSERT(slot < ITEM_EQUIP_SLOTS);
    return s_equipped[slot];
}

unsigned ItemCliGetEquipSlot(ItemId item) {
    // Id 0 is not searched for, as it would match an empty slot.
    for (unsigned slot = 0; item && slot < ITEM_EQUIP_SLOTS; ++slot)
        if (s_equipped[slot] == item)
            return slot;
    return ITEM_EQUIP_SLOTS;
}

void ItemCliClearEquipment() {
    for (ItemId& item : s_equipped)
        item = 0;
}

void ItemCliRequestSlotColor(unsigned slot, unsigned color) {
    ASSERT(slot < ITEM_EQUIP_SLOTS);
    ASSERT(color < ITEM_COLORS);
    // Changes nothing locally, and is dropped when there is no connection.
    const uint32_t words[] = {ITEM_C_SLOT_COLOR, slot, color};
    if (MsgConn* conn = AgentGetConnection())
        MsgConnSend(conn, (unsigned)sizeof(words), words);
}
