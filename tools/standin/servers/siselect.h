// The stand-in game server's names and selections: the name it gives the
// standing figure (a character of no player's, so that the client has a
// name to show over it) and the selection reports the client sends when the
// player selects one of the own side. The messages are the character
// channel's (see qm/char/cli/charclimsg.h), in table rows of their own here.
#pragma once

#include <cstdint>
#include <string>

#include "tools/standin/siauth.h"
#include "tools/standin/sicodec.h"

namespace standin {

const wchar_t* const WORLD_FIGURE_NAME = L"Tamsin Reed";

MsgBuilder WorldAgentName(uint32_t agent, const std::wstring& coded);  // 0x1c6
// Adds the name's row to the game server's table, the selections' rows
// (0x48 an agent, 0x4a a player) to what it reads of the client.
void WorldNameDefs(Defs* defs);
void WorldSelectDefs(Defs* defs);

}  // namespace standin
