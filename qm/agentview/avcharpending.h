// What the character view asks of the item client that it does not hold yet:
// the item modifiers, answered as for an item without any. Replaced by the
// real call as the item client comes to hold them.
#pragma once

#include <cstdint>

// An item modifier (587, 598) of the item; 0 when it has none.
uint32_t AvCharItemMod(uint32_t item, unsigned modifier);
