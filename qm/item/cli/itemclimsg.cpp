// The item channel: its requests and the server's messages, each field
// checked by the store before it indexes anything.
#include <iterator>

#include "base/os/win32/core/ederror.h"
#include "base/rtl/log.h"
#include "engine/agent/agent.h"
#include "engine/frame/frame.h"
#include "net/msg/msgchannel.h"
#include "net/msg/msgconn.h"
#include "qm/item/cli/itemcliint.h"
#include "qm/item/cli/itemclibook.h"
#include "qm/item/cli/itemclipvp.h"
#include "qm/item/cli/itemclitome.h"
#include "qm/net/cli/netcli.h"

namespace {

using msgfield::V;
// The one field here that is not a plain V: a string bounded by ITEM_NAME_CHARS, the same limit
// OnItemName scans to. Incoming messages run from the tables below to a handler, which passes the
// words to a store setter or broadcasts them. Requests assert their arguments, build a word array
// and send it; they leave the local store alone, which changes when the server's messages arrive.
constexpr uint32_t NAME = MsgField(MSG_FIELD_WSTRING, 1, ITEM_NAME_CHARS);

const uint32_t* Words(const void* msg) {
    return (const uint32_t*)msg + 1;
}

int OnInventory(const void* msg, uintptr_t) {
    const uint32_t* w = Words(msg);
    // The result is ignored here and in the similar handlers: the setter has already logged its
    // refusal, and the handler returns 1 either way.
    ItemCliSetInventory(w[0], w[1], w[2]);
    return 1;
}

int OnItem(const void* msg, uintptr_t) {
    const uint32_t* w = Words(msg);
    // Checked at full width, before the casts below narrow the values: a type of 300 would
    // otherwise be stored as 44, and a dye of 256 as 0.
    if (!w[0] || w[2] >= ITEM_TYPES || w[3] > 0xff || !w[5]) {
        LogPrintf(LOG_ERROR, "ItemCli: refused item %u (type %u, dye %u, quantity %u)", w[0], w[2], w[3], w[5]);
        return 1;
    }
    ItemCliData data = {};
    data.modelFileId = w[1];
    data.type = (uint8_t)w[2];
    data.dye = (uint8_t)w[3];
    data.flags = w[4];
    ItemCliSetItem(w[0], data);
    // Follows ItemCliSetItem because a quantity is refused for an unknown item. It also raises
    // UI_MSG_ITEM_CHANGED for the new item.
    ItemCliSetQuantity(w[0], w[5]);
    return 1;
}

int OnItemName(const void* msg, uintptr_t) {
    const uint32_t item = Words(msg)[0];
    const wchar_t* name = (const wchar_t*)(Words(msg) + 1);
    unsigned length = 0;
    // The bound is tested before the character is read, so an unterminated name ends the scan at
    // ITEM_NAME_CHARS.
    while (length < ITEM_NAME_CHARS && name[length])
        ++length;
    // Reaching the limit means no terminator was found, so the longest accepted name has
    // ITEM_NAME_CHARS - 1 characters. Empty names are refused too.
    if (!length || length >= ITEM_NAME_CHARS) {
        LogPrintf(LOG_ERROR, "ItemCli: refused the name of item %u", item);
        return 1;
    }
    ItemCliSetNames(item, name, nullptr);
    return 1;
}

int OnBag(const void* msg, uintptr_t) {
    const uint32_t* w = Words(msg);
    // Fields are bag slot, bag id, bag item and size; size 0 removes the bag with its contents.
    ItemCliSetBag(w[0], w[1], w[2], w[3]);
    return 1;
}

int OnPlace(const void* msg, uintptr_t) {
    const uint32_t* w = Words(msg);
    ItemCliPlace(w[0], w[1], w[2]);
    return 1;
}

int OnQuantity(const void* msg, uintptr_t) {
    const uint32_t* w = Words(msg);
    ItemCliSetQuantity(w[0], w[1]);
    return 1;
}

int OnRemove(const void* msg, uintptr_t) {
    // Announces the item's departure from its bag or equipment slot before the item is forgotten.
    ItemCliDiscard(Words(msg)[0]);
    return 1;
}

int OnGold(const void* msg, uintptr_t) {
    const uint32_t* w = Words(msg);
    // Both words are new totals, not differences.
    ItemCliSetGold(w[0], w[1]);
    return 1;
}

int OnEquip(const void* msg, uintptr_t) {
    const uint32_t* w = Words(msg);
    // Item first, then the slot; item 0 empties the slot.
    ItemCliEquip(w[0], w[1]);
    return 1;
}

int OnOpenStorage(const void* msg, uintptr_t) {
    const uint32_t* w = Words(msg);
    // Both flags are checked here because they go straight to the UI, with no store setter in
    // between.
    if (w[0] > 1 || w[1] > 1) {
        LogPrintf(LOG_ERROR, "ItemCli: refused the storage's flags %u, %u", w[0], w[1]);
        return 1;
    }
    const uint32_t words[] = {0, w[0], w[1]};
    FrameBroadcast(UI_MSG_ITEM_OPEN_STORAGE, (void*)words, sizeof(words));
    return 1;
}

int OnEquipSet(const void* msg, uintptr_t) {
    const uint32_t* w = Words(msg);
    ItemCliSetEquipSet(w[0], w[1], w[2]);
    return 1;
}

int OnActiveSet(const void* msg, uintptr_t) {
    ItemCliSetActiveEquipSet(Words(msg)[0]);
    return 1;
}

int OnSetReply(const void* msg, uintptr_t) {
    const uint32_t words[] = {0, Words(msg)[0]};
    FrameBroadcast(UI_MSG_ITEM_SET_REPLY, (void*)words, sizeof(words));
    return 1;
}

// The number of fields after each id has to cover what its handler reads: OnItem goes up to w[5],
// so sItem lists six.
const uint32_t sInventory[] = {ITEM_S_INVENTORY, V, V, V};
const uint32_t sItem[] = {ITEM_S_ITEM, V, V, V, V, V, V};
const uint32_t sItemName[] = {ITEM_S_ITEM_NAME, V, NAME};
const uint32_t sBag[] = {ITEM_S_BAG, V, V, V, V};
const uint32_t sPlace[] = {ITEM_S_PLACE, V, V, V};
const uint32_t sQuantity[] = {ITEM_S_QUANTITY, V, V};
const uint32_t sRemove[] = {ITEM_S_REMOVE, V};
const uint32_t sGold[] = {ITEM_S_GOLD, V, V};
const uint32_t sEquip[] = {ITEM_S_EQUIP, V, V};
const uint32_t sOpenStorage[] = {ITEM_S_OPEN_STORAGE, V, V};
const uint32_t sEquipSet[] = {ITEM_S_EQUIP_SET, V, V, V};
const uint32_t sActiveSet[] = {ITEM_S_ACTIVE_SET, V};
const uint32_t sSetReply[] = {ITEM_S_SET_REPLY, V};

const uint32_t cDestroy[] = {ITEM_C_DESTROY, V};
// Item, count and four dye places; ItemCliRequestDye sends all of them whatever the count.
const uint32_t cDye[] = {ITEM_C_DYE, V, V, V, V, V, V};
const uint32_t cOpenBag[] = {ITEM_C_OPEN_BAG, V, V};
const uint32_t cMove[] = {ITEM_C_MOVE, V, V, V};
const uint32_t cBagSlot[] = {ITEM_C_BAG_SLOT, V, V};
const uint32_t cMoveQuantity[] = {ITEM_C_MOVE_QUANTITY, V, V, V, V};
const uint32_t cGold[] = {ITEM_C_GOLD, V, V};
const uint32_t cMoveBag[] = {ITEM_C_MOVE_BAG, V, V, V};
const uint32_t cActivate[] = {ITEM_C_ACTIVATE, V};
const uint32_t cEquipWeaponSet[] = {ITEM_C_EQUIP_WEAPON_SET, V, V, V};
const uint32_t cDropBundle[] = {ITEM_C_DROP_BUNDLE};
const uint32_t cSelectWeaponSet[] = {ITEM_C_SELECT_WEAPON_SET, V};
const uint32_t cOpenAuxiliary[] = {ITEM_C_OPEN_AUXILIARY, V};
const uint32_t cSalvageCancel[] = {ITEM_C_SALVAGE_CANCEL};
const uint32_t cSalvageMaterials[] = {ITEM_C_SALVAGE_MATERIALS};
const uint32_t cSalvageChoose[] = {ITEM_C_SALVAGE_CHOOSE, V};
const uint32_t cUpgradeCancel[] = {ITEM_C_UPGRADE_CANCEL};
const uint32_t cUpgradeApply[] = {ITEM_C_UPGRADE_APPLY};

// The size counts the id as well as the fields, so cMove has 4 entries. It works only on the
// arrays themselves, as std::size does not accept a pointer.
#define ITEM_SEND(def) {def, (unsigned)std::size(def)}
const MsgSendDef s_msgSends[] = {
    ITEM_SEND(cDestroy), ITEM_SEND(cDye),  ITEM_SEND(cOpenBag), ITEM_SEND(cMove),     ITEM_SEND(cBagSlot),
    ITEM_SEND(cMoveQuantity), ITEM_SEND(cGold), ITEM_SEND(cMoveBag), ITEM_SEND(cActivate),
    ITEM_SEND(cEquipWeaponSet), ITEM_SEND(cDropBundle), ITEM_SEND(cSelectWeaponSet),
    ITEM_SEND(cOpenAuxiliary), ITEM_SEND(cSalvageCancel), ITEM_SEND(cSalvageMaterials), ITEM_SEND(cSalvageChoose),
    ITEM_SEND(cUpgradeCancel), ITEM_SEND(cUpgradeApply),
};
#undef ITEM_SEND

#define ITEM_RECV(def, handler) {def, (unsigned)std::size(def), handler}
// Pairs each layout with its handler; a handler missing from this table is not registered with the
// channel.
const MsgRecvDef s_msgRecvs[] = {
    ITEM_RECV(sInventory, OnInventory), ITEM_RECV(sItem, OnItem),   ITEM_RECV(sItemName, OnItemName), ITEM_RECV(sBag, OnBag),
    ITEM_RECV(sPlace, OnPlace),         ITEM_RECV(sQuantity, OnQuantity), ITEM_RECV(sRemove, OnRemove),
    ITEM_RECV(sGold, OnGold),           ITEM_RECV(sEquip, OnEquip),       ITEM_RECV(sOpenStorage, OnOpenStorage),
    ITEM_RECV(sEquipSet, OnEquipSet),   ITEM_RECV(sActiveSet, OnActiveSet), ITEM_RECV(sSetReply, OnSetReply),
};
#undef ITEM_RECV

void Send(const uint32_t words[], unsigned count) {
    // With no connection the request vanishes without a log line, and the caller is not told.
    if (MsgConn* conn = AgentGetConnection())
        MsgConnSend(conn, count * (unsigned)sizeof(uint32_t), words);
}

// Turns a local bag slot into the id the server gave that bag through OnBag. The assertion names
// the target bag, as the callers use this for where an item is to go.
uint32_t BagId(unsigned bagSlot) {
    ASSERT_TEXT(bagSlot < ITEM_BAG_SLOTS, "targetBag < ITEM_BAG_SLOTS");
    return ItemCliGetBagSlotId(bagSlot);
}

void AssertItem(ItemId item) {
    ASSERT_TEXT(ItemCliValidate(item), "ItemCliValidate(itemId)");
}

}  // namespace

const MsgRecvDef* ItemCliChannelGetRecvDefs(unsigned* count) {
    *count = (unsigned)std::size(s_msgRecvs);
    return s_msgRecvs;
}

// Registers this table and then the tome, book, owner and PvP tables, so one call covers the item
// side of the game connection.
void ItemCliChannelRegister() {
    MsgChannelRegister(NETCLI_PROTOCOL_GAME, 0, s_msgSends, (unsigned)std::size(s_msgSends), s_msgRecvs,
                       (unsigned)std::size(s_msgRecvs));
    ItemCliTomeChannelRegister();
    ItemCliBookChannelRegister();
    ItemCliOwnerChannelRegister();
    ItemCliPvpChannelRegister();
}

void ItemCliRequestMove(ItemId item, unsigned bagSlot, unsigned slot) {
    AssertItem(item);
    // The target is sent as a bag id and a cell number; the item stays in its old cell until a
    // placement message comes back.
    const uint32_t words[] = {ITEM_C_MOVE, item, BagId(bagSlot), slot};
    Send(words, (unsigned)std::size(words));
}

void ItemCliRequestMoveQuantity(ItemId item, unsigned quantity, unsigned bagSlot, unsigned slot) {
    AssertItem(item);
    // Moving zero pieces is a caller's error; the quantity is not compared with the stack here.
    ASSERT(quantity);
    const uint32_t words[] = {ITEM_C_MOVE_QUANTITY, item, quantity, BagId(bagSlot), slot};
    Send(words, (unsigned)std::size(words));
}

void ItemCliRequestMoveBag(ItemId item, unsigned bagSlot, unsigned slot) {
    AssertItem(item);
    const uint32_t words[] = {ITEM_C_MOVE_BAG, item, BagId(bagSlot), slot};
    Send(words, (unsigned)std::size(words));
}

void ItemCliRequestBagSlot(unsigned bagSlot, unsigned targetBagSlot) {
    ASSERT(bagSlot < ITEM_BAG_SLOTS && targetBagSlot < ITEM_BAG_SLOTS);
    // Unlike the item moves, this sends the two bag slot numbers themselves, not bag ids.
    const uint32_t words[] = {ITEM_C_BAG_SLOT, bagSlot, targetBagSlot};
    Send(words, (unsigned)std::size(words));
}

void ItemCliRequestOpenBag(ItemId item, int bagSlot) {
    AssertItem(item);
    ASSERT(bagSlot == -1 || (unsigned)bagSlot < ITEM_BAG_SLOTS);
    // A bag slot of -1 is allowed and travels as 0xFFFFFFFF.
    const uint32_t words[] = {ITEM_C_OPEN_BAG, item, (uint32_t)bagSlot};
    Send(words, (unsigned)std::size(words));
}

void ItemCliRequestDestroy(ItemId item) {
    AssertItem(item);
    // The item remains in the store until the server's removal reaches OnRemove.
    const uint32_t words[] = {ITEM_C_DESTROY, item};
    Send(words, (unsigned)std::size(words));
}

void ItemCliRequestActivate(ItemId item) {
    AssertItem(item);
    const uint32_t words[] = {ITEM_C_ACTIVATE, item};
    Send(words, (unsigned)std::size(words));
}

void ItemCliRequestDye(ItemId item, unsigned count, const uint32_t dyes[]) {
    AssertItem(item);
    ASSERT(count >= 1 && count <= 4 && dyes);
    // The message has a fixed length, so unused places stay 0: with two dyes, words 3 and 4 are
    // filled while 5 and 6 remain 0. The limit of four above keeps the loop inside the array.
    uint32_t words[] = {ITEM_C_DYE, item, count, 0, 0, 0, 0};
    for (unsigned i = 0; i < count; ++i)
        words[3 + i] = dyes[i];
    Send(words, (unsigned)std::size(words));
}

bool ItemCliTransferGold(uint32_t carried, uint32_t stored) {
    // Added in 64 bits, so that two large amounts cannot wrap around and seem to match.
    const uint64_t before = (uint64_t)ItemCliGetGold() + ItemCliGetGoldStorage();
    // A transfer only shifts gold between the two purses. With 100 carried and 50 stored, 120 and
    // 30 pass, while 120 and 40 fail because the sum grew by 10.
    if ((uint64_t)carried + stored != before || carried > ITEM_GOLD_CARRIED_MAX || stored > ITEM_GOLD_STORED_MAX)
        return false;
    const uint32_t words[] = {ITEM_C_GOLD, carried, stored};
    Send(words, (unsigned)std::size(words));
    // True means the request passed the checks and was handed to Send. The stored amounts change
    // when OnGold receives the new totals, so a second call made before then still compares with
    // the old sum.
    return true;
}
