// The stand-in game server's screen effects on the player's view, in the
// layout the stand-in knows of them (32-bit id, then the fields).
#pragma once

#include <cstdint>

#include "tools/standin/siauth.h"
#include "tools/standin/sicodec.h"

namespace standin {

// The message's definition, added to the game server's table.
void AddScreenDefs(Defs* defs);

MsgBuilder ScreenEffect(uint32_t kind, float strength);  // 0x1e8: kinds 0..3, strength 0 ends them

}  // namespace standin
