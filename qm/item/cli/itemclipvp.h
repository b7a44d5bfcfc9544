// PvP equipment: the record of what a PvP character's (or a hero's) PvP
// equipment was made from, asked for and sent by the server, and the request
// that creates a PvP item. Inventories go by the words the game view names
// them with (never 0). Game thread only.
#pragma once

#include <cstdint>

#include "qm/const/constitempvp.h"

struct MsgRecvDef;

// PvP item indices are below ITEM_PVP_ITEM_COUNT, unlock indices below
// ITEM_PVP_UNLOCK_COUNT; 0 is none for both.
const unsigned ITEM_PVP_UPGRADES = 3;        // upgrades of one PvP item
const unsigned ITEM_PVP_ENTRIES = 7;         // entries of one record
const unsigned ITEM_PVP_INVENTORIES = 8;     // the character's and its heroes' records kept at once
const unsigned ITEM_PVP_SLOT_NONE = 9;       // a creation's slot: into the inventory

struct ItemCliPvpEntry {
    uint32_t slot;      // equipment slot, below 9
    uint32_t index;     // PvP item index, 0 none
    uint32_t upgradeCount;
    uint32_t upgrades[ITEM_PVP_UPGRADES];  // unlock indices, the first upgradeCount of them
    uint32_t colour;
};
struct ItemCliPvpEquipment {
    uint32_t count;
    ItemCliPvpEntry entries[ITEM_PVP_ENTRIES];
};

// Raised when a record arrived: {inventory}.
const unsigned UI_MSG_ITEM_PVP_EQUIPMENT = 0x100000f8;

// Creates or clears the inventory's record and asks the server for it.
const uint32_t ITEM_C_PVP_EQUIPMENT = 0x8b;  // inventory
void ItemCliResetPvpEquipment(uint32_t inventory);
bool ItemCliHasPvpEquipment(uint32_t inventory);
// False (the record emptied) while the inventory has none.
bool ItemCliGetPvpEquipment(uint32_t inventory, ItemCliPvpEquipment* record);
// Misuse (inventory 0, index past the table, more than three upgrades, an
// upgrade past the table, a slot past 9) is an assertion.
const uint32_t ITEM_C_CREATE_PVP_ITEM = 0x8c;  // inventory, index, count, 3 upgrades (16 bits), slot, colour, last
void ItemCliRequestCreatePvpItem(uint32_t inventory, unsigned index, unsigned upgradeCount, const uint32_t upgrades[],
                                 unsigned colour, unsigned slot, unsigned last);

// The server's record (this project's own number): inventory, count, then
// seven entries of seven words {slot, index, upgrade count, 3 upgrades,
// colour}; a record with a count, slot, index, upgrade or colour out of range,
// or for an inventory not asked for, is dropped with a log line.
const uint32_t ITEM_S_PVP_EQUIPMENT = 0x418;
bool ItemCliSetPvpEquipment(uint32_t inventory, const ItemCliPvpEquipment& record);
void ItemCliClearPvpEquipment();
const MsgRecvDef* ItemCliPvpChannelGetRecvDefs(unsigned* count);
void ItemCliPvpChannelRegister();  // with the item channel
