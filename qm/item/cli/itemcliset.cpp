// The player's weapon sets: the two items of each and the active one, as the
// server names them, and the requests that switch sets; the small windows'
// requests (the auxiliary bag, salvage, upgrade).
#include "base/os/win32/core/ederror.h"
#include "base/rtl/log.h"
#include "engine/agent/agent.h"
#include "engine/frame/frame.h"
#include "net/msg/msgconn.h"
#include "qm/item/cli/itemcliint.h"

namespace {

// An id of 0 means that place in the set is empty. The ids stay here even if their items are
// removed later; ItemCliGetEquipSet deals with that.
struct Set {
    ItemId first, second;
};
Set s_sets[ITEM_PLAYER_EQUIP_SETS];
unsigned s_active;

void Send(const uint32_t words[], unsigned count) {
    if (MsgConn* conn = AgentGetConnection())
        MsgConnSend(conn, count * (unsigned)sizeof(uint32_t), words);
}

}  // namespace

bool ItemCliSetEquipSet(unsigned set, ItemId first, ItemId second) {
    // A 0 skips the item check, so half-empty and empty sets are accepted: (70, 0) passes if item
    // 70 is known. A refusal leaves the old set in place.
    if (set >= ITEM_PLAYER_EQUIP_SETS || (first && !ItemCliValidate(first)) || (second && !ItemCliValidate(second))) {
        LogPrintf(LOG_ERROR, "ItemCli: refused weapon set %u (%u, %u)", set, first, second);
        return false;
    }
    s_sets[set] = {first, second};
    // The message carries only the agent and the set number. Handlers fetch the items with
    // ItemCliGetEquipSet, so the set is stored first.
    const uint32_t words[] = {ItemCliGetPlayerAgentId(), set};
    FrameBroadcast(UI_MSG_ITEM_EQUIP_SET_CHANGED, (void*)words, sizeof(words));
    return true;
}

// Both ids are checked again on each read, because an item may have gone since the set was stored.
// Such an item reads as 0, while the table keeps its id.
void ItemCliGetEquipSet(unsigned set, ItemId* first, ItemId* second) {
    ASSERT(set < ITEM_PLAYER_EQUIP_SETS);
    *first = ItemCliValidate(s_sets[set].first) ? s_sets[set].first : 0;
    *second = ItemCliValidate(s_sets[set].second) ? s_sets[set].second : 0;
}

// Besides the clearing, this is the one place that changes s_active. A set number out of range is
// logged and refused, where the getters and requests assert.
bool ItemCliSetActiveEquipSet(unsigned set) {
    if (set >= ITEM_PLAYER_EQUIP_SETS) {
        LogPrintf(LOG_ERROR, "ItemCli: refused the active weapon set %u", set);
        return false;
    }
    s_active = set;
    const uint32_t words[] = {ItemCliGetPlayerAgentId(), set};
    FrameBroadcast(UI_MSG_ITEM_ACTIVE_SET_CHANGED, (void*)words, sizeof(words));
    return true;
}

unsigned ItemCliGetActiveEquipSet() {
    return s_active;
}

// Raises no change message, so whoever shows the sets is not told by this call.
void IItemCliSetsClear() {
    for (Set& set : s_sets)
        set = {};
    s_active = 0;
}

// Only asks: s_active keeps its value until ItemCliSetActiveEquipSet is called.
void ItemCliRequestSelectWeaponSet(unsigned set) {
    ASSERT(set < ITEM_PLAYER_EQUIP_SETS);
    const uint32_t words[] = {ITEM_C_SELECT_WEAPON_SET, set};
    Send(words, 2);
}

void ItemCliRequestDropBundle() {
    const uint32_t words[] = {ITEM_C_DROP_BUNDLE};
    Send(words, 1);
}

void ItemCliRequestEquipWeaponSet(uint32_t agent, ItemId first, ItemId second) {
    const uint32_t words[] = {ITEM_C_EQUIP_WEAPON_SET, agent, first, second};
    Send(words, 4);
}

// The message names the bag by its id, so the slot is translated before sending.
void ItemCliRequestOpenAuxiliary(unsigned bagSlot) {
    const uint32_t words[] = {ITEM_C_OPEN_AUXILIARY, ItemCliGetBagSlotId(bagSlot)};
    Send(words, 2);
}

void ItemCliSalvageCancel() {
    const uint32_t words[] = {ITEM_C_SALVAGE_CANCEL};
    Send(words, 1);
}

void ItemCliSalvageMaterials() {
    const uint32_t words[] = {ITEM_C_SALVAGE_MATERIALS};
    Send(words, 1);
}

void ItemCliSalvageChoose(unsigned option) {
    ASSERT(option < ITEM_SALVAGE_OPTIONS);
    const uint32_t words[] = {ITEM_C_SALVAGE_CHOOSE, option};
    Send(words, 2);
}

void ItemCliSendUpgradeCancel() {
    const uint32_t words[] = {ITEM_C_UPGRADE_CANCEL};
    Send(words, 1);
}

void ItemCliSendUpgradeApply() {
    const uint32_t words[] = {ITEM_C_UPGRADE_APPLY};
    Send(words, 1);
}
