// The PvP item creation window's eight pages, one per kind of equipment:
// the equipment slot of each and the item types that belong to it, the
// item type a slot stands for when its record names no PvP item, the page a
// weapon opens on, and which upgrades fit an item type. Pure tables.
#pragma once

#include <cstdint>

const unsigned PVP_ITEM_PAGES = 8;
const unsigned PVP_ITEM_PAGE_NONE = 8;
const unsigned PVP_ITEM_TYPE_NONE = 46;  // also "every type" for the upgrades' fit

// The page's label text and equipment slot (a page past the table is an assertion).
uint32_t GmPvpItemPageText(unsigned page);
unsigned GmPvpItemPageSlot(unsigned page);
// Whether the item type belongs to the page; false for a page past the table.
bool GmPvpItemPageHasType(unsigned page, unsigned itemType);
// The item type of an equipment slot without a PvP item (PVP_ITEM_TYPE_NONE when none).
unsigned GmPvpItemSlotDefaultType(unsigned slot);
// The weapon page for the item type of the weapon worn (PVP_ITEM_TYPE_NONE
// without one): the first of pages 0-2 it belongs to, else page 3.
unsigned GmPvpItemWeaponPage(unsigned itemType);
// Whether an upgrade made for item type upgradeType fits an item of itemType.
bool GmPvpItemUpgradeFits(unsigned itemType, unsigned upgradeType);
