// The stand-in game server's side of the compass, in a table of its own:
// the heroes' move orders (0x1e, 0x1f) are read and noted, and each minimap
// stroke (0x31) is passed back to the party, which is the player alone, as
// the party member's stroke (0x1e4) from the player's own word, so that a
// click on the disc comes back as a ping. The messages are the character
// channel's (see qm/char/cli/charclimsg.h for the client's side).
#pragma once

#include <cstdint>
#include <functional>
#include <string>

#include "tools/standin/siauth.h"
#include "tools/standin/sicodec.h"
#include "tools/standin/siserver.h"

namespace standin {

const unsigned COMPASS_KNOTS = 16;

// The rows of what the server reads and writes.
void CompassClientDefs(Defs* defs);
void CompassServerDefs(Defs* defs);

MsgBuilder CompassStroke(uint32_t owner, uint32_t stroke, uint32_t count, const uint32_t knots[COMPASS_KNOTS]);  // 0x1e4

// Answers a compass message of the client; false when it is not one.
bool CompassAnswer(Conn* conn, const Message& msg, uint32_t player, const std::function<void(const std::string&)>& step);

}  // namespace standin
