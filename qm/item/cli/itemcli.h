// The item client, so far the shared data of the items the server has named
// and the modifiers of their details, by item id, in the item slot of each
// context. How items arrive is
// provisional: no message of the item channel is settled, so the channel's
// store (ItemCliSetItem, ItemCliRemoveItem, ItemCliClear) is the way in for
// the stand-ins and tests until it is. Game thread only.
#pragma once

#include <cstddef>
#include <cstdint>

#include "qm/const/constitem.h"

using ItemId = uint32_t;

const unsigned ITEM_TYPES = 46;  // item types below; ITEM_TYPES also means none

// Flags of the shared data.
const uint32_t ITEM_FLAG_COMPOSITE = 0x4;         // the model is a part of a character composite
const uint32_t ITEM_FLAG_UNAVAILABLE = 0x8;       // lying in the world, it is no one's to take
const uint32_t ITEM_FLAG_NO_MARKER = 0x2000;      // lying in the world, it shows no marker
const uint32_t ITEM_FLAG_TWO_HANDED = 0x200000;   // in the first weapon slot it leaves the second empty

// An item's shared data; the reserved bytes wait for the fields the item
// channel will carry (icon) and are 0.
struct ItemCliData {
    uint32_t modelFileId;
    uint8_t type;  // below ITEM_TYPES
    uint8_t dye;   // its dye colour, 0 none
    uint8_t reserved6[2];
    uint32_t value;  // what a merchant pays for one, 0 until the server names it
    uint32_t flags;  // ITEM_FLAG_*
};
static_assert(offsetof(ItemCliData, type) == 4 && offsetof(ItemCliData, dye) == 5 && offsetof(ItemCliData, flags) == 12);

// Whether the id names a known item; 0 never does.
bool ItemCliValidate(ItemId item);
// The shared data of a known item (asserted).
const ItemCliData& ItemCliGetData(ItemId item);

// The item's name as coded text, and its full name (the name with what the
// item says of itself); null for an item without them.
const wchar_t* ItemCliGetName(ItemId item);
const wchar_t* ItemCliGetNameEx(ItemId item);
// The name a customiser engraved on the item (plain text, cut to 20
// characters), null for none or an unknown
// item; setting it on an unknown item is refused with a log line, an empty
// name clears it.
const unsigned ITEM_OWNER_NAME_CHARS = 22;  // 20 characters and the terminator, in whole words
bool ItemCliSetOwnerName(ItemId item, const wchar_t name[]);
const wchar_t* ItemCliGetOwnerName(ItemId item);
inline bool ItemCliHasOwnerName(ItemId item) {
    return ItemCliGetOwnerName(item) != nullptr;
}
// Items a customiser may engrave (data flag), and the simple ones among them:
// one of them, no owner name and flag bit 31 clear.
const uint32_t ITEM_FLAG_CUSTOMIZABLE = 0x2000000;
bool ItemCliIsSimple(ItemId item);

// What the item channel stores when the server names an item (a second time
// replaces its data), drops one, or leaves the map. Item 0 is an assertion.
void ItemCliSetItem(ItemId item, const ItemCliData& data);
// The names of a known item (null: none); a name that is not valid coded text
// is refused with a log line, and so is an unknown item.
bool ItemCliSetNames(ItemId item, const wchar_t name[], const wchar_t fullName[]);

// An item modifier of the item's details: its id and value.
struct ItemCliModifier {
    uint32_t id, value;
};
const unsigned ITEM_MODIFIERS_MAX = 64;
// The modifiers of a known item's details (a second call replaces them, the
// item's data named again keeps them); more than ITEM_MODIFIERS_MAX, or an
// unknown item, is refused with a log line.
bool ItemCliSetModifiers(ItemId item, const ItemCliModifier modifiers[], unsigned count);
// The value of the item's first modifier of the id; 0 for an item without
// one (or without details, or unknown).
uint32_t ItemCliGetModifier(ItemId item, uint32_t id);
// What the character view reads of a weapon: the sound class of a wand's or
// a sceptre's blows, and whether a staff is held in the two-handed stance.
// Whether the item has a modifier of the id, and its value.
bool ItemCliFindModifier(ItemId item, uint32_t id, uint32_t* value);
// The item's value word (what kind of thing it is among items of one type),
// ITEM_VALUE_NONE for an item without one or an unknown one; setting it on an
// unknown item is refused with a log line.
const uint32_t ITEM_VALUE_NONE = 0xFFFFFFFF;
uint32_t ItemCliGetValue(ItemId item);
bool ItemCliSetValue(ItemId item, uint32_t value);
inline uint32_t ItemCliGetMod587(ItemId item) {
    return ItemCliGetModifier(item, 587);
}
inline uint32_t ItemCliGetMod598(ItemId item) {
    return ItemCliGetModifier(item, 598);
}
// A material's element (0..40): ITEM_ELEMENT_NONE for an item without one.
const uint32_t ITEM_ELEMENTS = 41, ITEM_ELEMENT_NONE = 41, ITEM_TYPE_MATERIAL = 11;
uint32_t ItemCliGetMod592(ItemId item);
// The formula a crafter makes a known item by, and its multiplier of the
// materials, as the server names them: an unknown item, a multiplier of 0, an
// element count past 1..4, an element past the table or a count of 0 is
// refused with a log line. False (nothing written) for an item without one.
bool ItemCliSetFormula(ItemId item, const ConstItemFormula& formula, uint32_t multiplier);
bool ItemCliGetFormula(ItemId item, ConstItemFormula* formula, uint32_t* multiplier);
// What a merchant pays for one of a known item (false with a log line for an
// unknown one); the item named again keeps it only when the new data carries it.
bool ItemCliSetMerchantValue(ItemId item, uint32_t value);
void ItemCliRemoveItem(ItemId item);
// Every item and the equipment (the map was left).
void ItemCliClear();

// The player's equipment: the item in each equipment slot (0 empty), what
// the item channel stores when the server equips the player's character.
// A slot past ITEM_EQUIP_SLOTS is an assertion.
const unsigned ITEM_EQUIP_SLOTS = 9;
void ItemCliSetEquippedItem(unsigned slot, ItemId item);
ItemId ItemCliGetEquippedItem(unsigned slot);
// The equipment slot that holds the item; ITEM_EQUIP_SLOTS when none does (item 0 never is).
unsigned ItemCliGetEquipSlot(ItemId item);
void ItemCliClearEquipment();

// Requests of the item channel go out on the game connection the agent
// world holds (their layouts are in the character channel's send table);
// while there is none they are dropped.
// The colour chosen for an equipment slot while a character is created
// (a slot past ITEM_EQUIP_SLOTS or a colour past ITEM_COLORS is an assertion).
const unsigned ITEM_COLORS = 14;
const uint32_t ITEM_C_SLOT_COLOR = 0x74;  // equipment slot, colour
void ItemCliRequestSlotColor(unsigned slot, unsigned color);

// --- the player's inventory: bags, quantities, gold and what the item
// channel raises of their changes. The inventory's owner is the agent the
// server names with it; until then it is 0.

const unsigned ITEM_BAG_SLOTS = 21;        // bag slots of an inventory; ITEM_BAG_SLOTS also means none
const unsigned ITEM_BASIC_BAG_SLOTS = 5;   // the bags the bags bar shows
const unsigned ITEM_BAG_SIZE_MAX = 64;     // slots of one bag; a larger bag is refused
const unsigned ITEM_SLOT_ANY = 255;        // a move's target slot: any free one
const unsigned ITEM_STACK_SIZE_MAX = 250;  // the most a stack holds in a bag
const uint8_t ITEM_TYPE_BAG = 3;
const uint32_t ITEM_GOLD_CARRIED_MAX = 100000;
const uint32_t ITEM_GOLD_STORED_MAX = 1000000;

// Notifications (FrameBroadcast), their records in words.
const unsigned UI_MSG_ITEM_BAG_SET = 0x100000e1;      // {owner, bag slot, bag item}
const unsigned UI_MSG_ITEM_BAG_REMOVED = 0x100000e4;  // {owner, bag slot}
const unsigned UI_MSG_ITEM_BAG_RESIZED = 0x100000e5;  // {owner, bag slot, size}
const unsigned UI_MSG_ITEM_GOLD = 0x100000ea;         // {owner, carried}
const unsigned UI_MSG_ITEM_GOLD_STORED = 0x100000eb;  // {owner, stored}
const unsigned UI_MSG_ITEM_PLACED = 0x100000ec;       // {owner, item, bag slot, slot}
const unsigned UI_MSG_ITEM_EQUIPPED = 0x100000ed;     // {owner, item, equipment slot, shown}
const unsigned UI_MSG_ITEM_LEFT = 0x100000ef;         // {owner, item, bag slot, slot}
const unsigned UI_MSG_ITEM_UNEQUIPPED = 0x100000f0;   // {owner, item, equipment slot}
const unsigned UI_MSG_ITEM_CHANGED = 0x10000104;      // {item}

uint32_t ItemCliGetPlayerAgentId();
// The owner agent of the inventory that holds the item (bag or equipment), or 0.
uint32_t ItemCliGetOwnerAgentId(ItemId item);
// A known item's stack quantity (at least 1); 0 for an unknown one.
unsigned ItemCliGetQuantity(ItemId item);
bool ItemCliIsBasicBagSlot(unsigned bagSlot);
// The bag in a bag slot (below ITEM_BAG_SLOTS, asserted): its id given by the
// server (0 none), the item that opened it, its size and the item of each
// of its slots (0 empty; null for a slot without a bag).
uint32_t ItemCliGetBagSlotId(unsigned bagSlot);
ItemId ItemCliGetBagSlotItem(unsigned bagSlot);
unsigned ItemCliGetBagSize(unsigned bagSlot);
const ItemId* ItemCliGetBagItems(unsigned bagSlot);
unsigned ItemCliGetBagItemCount(unsigned bagSlot);
// Where an item lies: its bag slot and slot (ITEM_BAG_SLOTS when in none).
unsigned ItemCliGetLocationKind(ItemId item, unsigned* slot = nullptr);
// The bag slot a bag item opened (ITEM_BAG_SLOTS when none) and how many of
// that bag's slots are filled.
unsigned ItemCliGetBagInfo(ItemId item, unsigned* filled);
// Equipment: the slot of an equipped item (ITEM_EQUIP_SLOTS when not), the
// equipment slot of an item type (ITEM_EQUIP_SLOTS for none) and whether an item
// can be equipped at all.
inline unsigned ItemCliGetEquippedSlot(ItemId item) {
    return ItemCliGetEquipSlot(item);
}
unsigned ItemCliTypeGetEquipSlot(unsigned type);
bool ItemCliIsEquippable(ItemId item);
uint32_t ItemCliGetEquipSlotMask(ItemId item);  // 1 << its equipment slot, 0 when none
uint32_t ItemCliGetGold();
uint32_t ItemCliGetGoldStorage();

// The channel's store of the inventory: each change is checked (a bad bag
// slot, slot, size or unknown item is refused with a log line and changes
// nothing) and raised with its notifications.
bool ItemCliSetInventory(uint32_t owner, uint32_t carried, uint32_t stored);
bool ItemCliSetQuantity(ItemId item, uint32_t quantity);
bool ItemCliSetBag(unsigned bagSlot, uint32_t bagId, ItemId bagItem, unsigned size);  // size 0 removes it
bool ItemCliPlace(ItemId item, unsigned bagSlot, unsigned slot);
bool ItemCliEquip(ItemId item, unsigned equipSlot);  // item 0 empties the slot
bool ItemCliSetGold(uint32_t carried, uint32_t stored);
// An item gone from the inventory (destroyed, dropped): out of its place and forgotten.
bool ItemCliDiscard(ItemId item);

// Requests of the item channel (fire and forget: the answers come as the
// store's changes). Bags go by the server's bag ids.
const uint32_t ITEM_C_DESTROY = 0x6f;        // item
const uint32_t ITEM_C_DYE = 0x70;            // item, count, 4 dyes
const uint32_t ITEM_C_OPEN_BAG = 0x71;       // item, bag slot (-1 any)
const uint32_t ITEM_C_MOVE = 0x78;           // item, bag id, slot
const uint32_t ITEM_C_BAG_SLOT = 0x7a;       // bag slot, target bag slot
const uint32_t ITEM_C_MOVE_QUANTITY = 0x7b;  // item, quantity, bag id, slot
const uint32_t ITEM_C_GOLD = 0x82;           // new carried, new stored
const uint32_t ITEM_C_MOVE_BAG = 0x83;       // item, bag id, slot
const uint32_t ITEM_C_ACTIVATE = 0x84;       // item
void ItemCliRequestMove(ItemId item, unsigned bagSlot, unsigned slot);
void ItemCliRequestMoveQuantity(ItemId item, unsigned quantity, unsigned bagSlot, unsigned slot);
void ItemCliRequestMoveBag(ItemId item, unsigned bagSlot, unsigned slot);
void ItemCliRequestBagSlot(unsigned bagSlot, unsigned targetBagSlot);
void ItemCliRequestOpenBag(ItemId item, int bagSlot);
void ItemCliRequestDestroy(ItemId item);
void ItemCliRequestActivate(ItemId item);
void ItemCliRequestDye(ItemId item, unsigned count, const uint32_t dyes[]);
// Refused (false, nothing sent) when the sum changes or a limit is passed.
bool ItemCliTransferGold(uint32_t carried, uint32_t stored);

// --- the player's weapon sets: each set's two items (0 none; an item the
// client no longer knows reads as none) and the active set. A set past
// ITEM_PLAYER_EQUIP_SETS, or an unknown item, is refused with a log line.
const unsigned ITEM_PLAYER_EQUIP_SETS = 4;
const unsigned UI_MSG_ITEM_ACTIVE_SET_CHANGED = 0x100000e7;  // {owner, set}
const unsigned UI_MSG_ITEM_SET_REPLY = 0x100000e8;           // {0, value}: the server refused a switch
const unsigned UI_MSG_ITEM_EQUIP_SET_CHANGED = 0x100000e9;   // {owner, set}
bool ItemCliSetEquipSet(unsigned set, ItemId first, ItemId second);
void ItemCliGetEquipSet(unsigned set, ItemId* first, ItemId* second);  // set asserted
bool ItemCliSetActiveEquipSet(unsigned set);
unsigned ItemCliGetActiveEquipSet();
const uint32_t ITEM_C_EQUIP_WEAPON_SET = 0x2b;  // agent, first item, second item
const uint32_t ITEM_C_DROP_BUNDLE = 0x34;
const uint32_t ITEM_C_SELECT_WEAPON_SET = 0x38;  // set
void ItemCliRequestSelectWeaponSet(unsigned set);  // set asserted
void ItemCliRequestDropBundle();
void ItemCliRequestEquipWeaponSet(uint32_t agent, ItemId first, ItemId second);

// The small windows' requests: take every item of the auxiliary bag (bag
// slot 6, by its id), a salvage's end (cancelled, the materials, option
// 0-2) and an upgrade's (cancelled, applied).
const unsigned ITEM_AUXILIARY_BAG_SLOT = 6;
const unsigned ITEM_SALVAGE_OPTIONS = 3;
const uint32_t ITEM_C_OPEN_AUXILIARY = 0x79;     // bag id
const uint32_t ITEM_C_SALVAGE_CANCEL = 0x7e;
const uint32_t ITEM_C_SALVAGE_MATERIALS = 0x80;
const uint32_t ITEM_C_SALVAGE_CHOOSE = 0x81;     // option
const uint32_t ITEM_C_UPGRADE_CANCEL = 0x87;
const uint32_t ITEM_C_UPGRADE_APPLY = 0x88;
void ItemCliRequestOpenAuxiliary(unsigned bagSlot);
void ItemCliSalvageCancel();
void ItemCliSalvageMaterials();
void ItemCliSalvageChoose(unsigned option);  // option below ITEM_SALVAGE_OPTIONS, asserted
void ItemCliSendUpgradeCancel();
void ItemCliSendUpgradeApply();

// The item channel's messages from the server (this client's own numbers
// until the servers' are known).
enum : uint32_t {
    ITEM_S_INVENTORY = 0x230,  // owner agent, carried gold, stored gold
    ITEM_S_ITEM = 0x231,       // item, model file, type, dye, flags, quantity
    ITEM_S_ITEM_NAME = 0x232,  // item, coded name (ITEM_NAME_CHARS)
    ITEM_S_BAG = 0x233,        // bag slot, bag id, bag item, size (0: removed)
    ITEM_S_PLACE = 0x234,      // item, bag slot, slot
    ITEM_S_QUANTITY = 0x235,   // item, quantity
    ITEM_S_REMOVE = 0x236,     // item
    ITEM_S_GOLD = 0x237,       // carried, stored
    ITEM_S_EQUIP = 0x238,      // item (0: emptied), equipment slot
    ITEM_S_OPEN_STORAGE = 0x239,  // material storage flag, extra-tab flag (each 0 or 1)
    ITEM_S_EQUIP_SET = 0x23a,     // set, first item, second item
    ITEM_S_ACTIVE_SET = 0x23b,    // set
    ITEM_S_SET_REPLY = 0x23c,     // value: a switch refused
};
// The server opens the account storage (as at a storage keeper): raised as
// {0, material storage flag, extra-tab flag}, the storage window's create record.
const unsigned UI_MSG_ITEM_OPEN_STORAGE = 0x10000040;
const unsigned ITEM_NAME_CHARS = 256;  // the terminator included
struct MsgRecvDef;
// The receive table (for the stand-in's codec in tests).
const MsgRecvDef* ItemCliChannelGetRecvDefs(unsigned* count);
// Adds the item channel's tables to the game protocol's channel (with the
// character channel's, before its connections open).
void ItemCliChannelRegister();
// The owner names' message (item, name of ITEM_OWNER_NAME_CHARS; an unknown
// item is refused with a log line), raised as UI_MSG_ITEM_CHANGED.
const uint32_t ITEM_S_OWNER_NAME = 0x410;
const MsgRecvDef* ItemCliOwnerChannelGetRecvDefs(unsigned* count);
void ItemCliOwnerChannelRegister();  // with the item channel
