// The item client, so far the shared data of the items the server has named
// and the modifiers of their details, by item id, in the item slot of each
// context. How items arrive is
// provisional: no message of the item channel is settled, so the channel's
// store (ItemCliSetItem, ItemCliRemoveItem, ItemCliClear) is the way in for
// the stand-ins and tests until it is. Game thread only.
#pragma once

#include <cstddef>
#include <cstdint>

using ItemId = uint32_t;

const unsigned ITEM_TYPES = 46;  // item types below; ITEM_TYPES also means none

// Flags of the shared data.
const uint32_t ITEM_FLAG_COMPOSITE = 0x4;         // the model is a part of a character composite
const uint32_t ITEM_FLAG_UNAVAILABLE = 0x8;       // lying in the world, it is no one's to take
const uint32_t ITEM_FLAG_NO_MARKER = 0x2000;      // lying in the world, it shows no marker
const uint32_t ITEM_FLAG_TWO_HANDED = 0x200000;   // in the first weapon slot it leaves the second empty

// An item's shared data; the reserved bytes wait for the fields the item
// channel will carry (value, icon) and are 0.
struct ItemCliData {
    uint32_t modelFileId;
    uint8_t type;  // below ITEM_TYPES
    uint8_t dye;   // its dye colour, 0 none
    uint8_t reserved6[2];
    uint32_t reserved8;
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
inline uint32_t ItemCliGetMod587(ItemId item) {
    return ItemCliGetModifier(item, 587);
}
inline uint32_t ItemCliGetMod598(ItemId item) {
    return ItemCliGetModifier(item, 598);
}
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
