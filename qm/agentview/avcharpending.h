// What the character view asks of the item client, which is not in the tree
// yet: each answers as the item client does while it holds no item. Each is
// replaced by the real call as the item client arrives.
#pragma once

#include <cstdint>

// Whether the item client knows the item.
bool AvCharItemKnown(uint32_t item);
// The first byte of the item's data: its weapon kind (AV_WEAPON_NONE for none).
unsigned AvCharItemKind(uint32_t item);
// An item modifier (587, 598) of the item; 0 when it has none.
uint32_t AvCharItemMod(uint32_t item, unsigned modifier);
