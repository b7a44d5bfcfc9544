// The stand-in game server's side of the compass, in a table of its own:
// the player's heroes (0x1d9) for an explorable map, a quest's location
// (0x1da) when a test asks, the heroes' move orders
// (0x1e, 0x1f) read and noted, and each minimap
// stroke (0x31) is passed back to the party, which is the player alone, as
// the party member's stroke (0x1e4) from the player's own word, so that a
// click on the disc comes back as a ping. The messages are the character
// channel's (see qm/char/cli/charclimsg.h for the client's side).
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "tools/standin/siauth.h"
#include "tools/standin/sicodec.h"
#include "tools/standin/siserver.h"

namespace standin {

const unsigned COMPASS_KNOTS = 16;
const unsigned COMPASS_HEROES = 8;  // the room of the heroes' message

// The rows of what the server reads and writes.
void CompassClientDefs(Defs* defs);
void CompassServerDefs(Defs* defs);

MsgBuilder CompassStroke(uint32_t owner, uint32_t stroke, uint32_t count, const uint32_t knots[COMPASS_KNOTS]);  // 0x1e4
// A challenge's location (0x1da, this client's own number); a test's quest
// lies east of the player's place.
const uint32_t COMPASS_QUEST = 3;
const float COMPASS_QUEST_X = 3900, COMPASS_QUEST_Y = -1700;
MsgBuilder CompassQuestLocation(uint32_t challenge, float x, float y);
// The player's active heroes, {hero, agent} each (0x1d9, this client's own number).
MsgBuilder CompassHeroes(const std::vector<std::pair<uint32_t, uint32_t>>& heroes);

// Answers a compass message of the client; false when it is not one.
bool CompassAnswer(Conn* conn, const Message& msg, uint32_t player, const std::function<void(const std::string&)>& step);

}  // namespace standin
