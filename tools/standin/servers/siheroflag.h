// The stand-in game server's confirmation of the heroes' flags, in a table
// of its own: an order to a hero's point (0x1e) comes back as the hero's
// flag there (0x2a8 {agent, x, y, plane}), an order to all heroes (0x1f) as
// the party-wide flag (0x2a9 {x, y, plane}); both numbers this client's own
// (see qm/char/cli/charclihero.h for the client's side).
#pragma once

#include <cstdint>

#include "tools/standin/siauth.h"
#include "tools/standin/sicodec.h"

namespace standin {

void HeroFlagServerDefs(Defs* defs);
MsgBuilder HeroFlag(uint32_t agent, uint32_t x, uint32_t y, uint32_t plane);  // 0x2a8, x and y float bits
MsgBuilder HeroesFlag(uint32_t x, uint32_t y, uint32_t plane);                // 0x2a9

}  // namespace standin
