// What the item client's files share.
#pragma once

#include "qm/item/cli/itemcli.h"

void IItemCliSetQuantity(ItemId item, uint32_t quantity);
// The inventory emptied (with the items, when the map is left).
void IItemCliBagsClear();
// The weapon sets emptied, the first active (the map was left).
void IItemCliSetsClear();
