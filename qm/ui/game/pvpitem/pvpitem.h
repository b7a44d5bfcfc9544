// The PvP item creation window (GmPvpItemCreateProc, floating dialog 38): a
// PvP character picks the agent (itself or a hero), then on one of eight
// pages a PvP item, up to three upgrades and a colour, and asks the server
// to create it into its equipment slot or into the inventory. Its lists
// (GmPvpItemListProc) offer the PvP items of a page or the upgrades of one
// category that fit an item type. Game thread only.
#pragma once

#include <cstdint>

#include "engine/agent/agent.h"
#include "engine/frame/frame.h"

// --- the records as the window reads them.
const unsigned PVP_ITEM_PROFESSION_NONE = 11;
// The agent's PvP profession: the controlled character's class's, a hero's
// from its data record, PVP_ITEM_PROFESSION_NONE for any other agent.
unsigned GmPvpItemGetProfession(AgentId agent);
// The inventory the agent's PvP equipment goes by: the player's for the
// controlled character, a hero's by its agent; 0 for any other agent.
uint32_t GmPvpItemAgentInventory(AgentId agent);
// Whether a chapter is the account's for its PvP characters. The account's
// chapters are not told to this client yet: chapter 0, every account's, only.
bool GmPvpItemChapterOwned(unsigned chapter);
// Whether the PvP item is offered on the page for the profession and slot;
// whether the upgrade is offered in the category for an item of the type.
bool GmPvpItemOffersItem(unsigned index, unsigned page, unsigned profession, unsigned slot);
bool GmPvpItemOffersUpgrade(unsigned unlockIndex, uint32_t category, unsigned itemType, unsigned profession);
// The name and description text ids of a PvP item or an upgrade.
void GmPvpItemGetTexts(unsigned index, unsigned* name, unsigned* description);
void GmPvpItemUnlockGetTexts(unsigned unlockIndex, unsigned* name, unsigned* description);

// --- the list.
const unsigned PVP_ITEM_LIST_ITEMS = 0, PVP_ITEM_LIST_UPGRADES = 1;
const uint32_t PVP_ITEM_LIST_MASK_ALL = 0xFFFFFFFF;
const uint32_t PVP_ITEM_UPGRADE_CATEGORIES[3] = {0x10000, 0x100000, 0x4000000};
struct GmPvpItemListParam {
    AgentId agent;
    uint32_t mask;
    unsigned mode;
};
struct GmPvpItemDescriptor {
    AgentId agent;
    unsigned page, itemType, profession, slot;
};
const unsigned PVP_ITEM_NONE_SELECTED = 0xFFFFFFFF;
enum : unsigned {
    PVP_ITEM_LIST_MSG_GET_SELECTION = 70,  // p1: unsigned* (PVP_ITEM_NONE_SELECTED none)
    PVP_ITEM_LIST_MSG_HAS_ROWS = 71,       // p1: unsigned*
    PVP_ITEM_LIST_MSG_SELECT = 72,         // p1: child code, no notification
    PVP_ITEM_LIST_MSG_DESCRIPTOR = 73,     // p1: const GmPvpItemDescriptor*
};
// To the parent: another row was picked (param: its child code).
const unsigned PVP_ITEM_LIST_NOTIFY_SELECTED = 6;
int GmPvpItemListProc(const FrameMsgHdr* hdr, void* p1, void* p2);

// --- the colour picker: a row of swatches of the given dye colours.
struct GmPvpColourParam {
    const unsigned* colours;
    unsigned count, selected;
};
const unsigned PVP_COLOUR_MSG_SELECT = 71;   // p1: index, no notification
const unsigned PVP_COLOUR_MSG_GET = 72;      // p1: unsigned* the selected index
const unsigned PVP_COLOUR_NOTIFY_CHANGED = 6;  // param: the index
int GmPvpColourProc(const FrameMsgHdr* hdr, void* p1, void* p2);

// --- the window.
enum : unsigned {
    PVP_CREATE_CHILD_ROSTER = 0,
    PVP_CREATE_CHILD_CREATE = 1,
    PVP_CREATE_CHILD_EQUIP = 2,
    PVP_CREATE_CHILD_PAGES = 3,
    PVP_CREATE_CHILD_INVENTORY_NOTE = 4,
    PVP_CREATE_CHILD_REFUSED = 6,
    PVP_CREATE_CHILD_CONFIRM = 7,
};
int GmPvpItemCreateProc(const FrameMsgHdr* hdr, void* p1, void* p2);
