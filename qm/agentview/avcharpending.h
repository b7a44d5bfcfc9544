// What the character view asks of the item client and of the dropped items
// that they do not hold yet: the item modifiers, answered as for an item
// without any, and the drop of a dead character's item (nothing shows).
// Replaced by the real calls as they come.
#pragma once

#include <cstdint>

#include "engine/agent/agent.h"

// An item modifier (587, 598) of the item; 0 when it has none.
uint32_t AvCharItemMod(uint32_t item, unsigned modifier);
// The dropped item's view (when it has one) starts its drop.
void AvCharStartItemDrop(AgentId item);
