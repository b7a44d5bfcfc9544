// The stand-in game server's names: the name it gives the standing figure
// (a character of no player's, so that the client has a name to show over
// it). The selection reports are siparty.h's. The messages are the character
// channel's (see qm/char/cli/charclimsg.h), in table rows of their own here.
#pragma once

#include <cstdint>
#include <string>

#include "tools/standin/siauth.h"
#include "tools/standin/sicodec.h"

namespace standin {

const wchar_t* const WORLD_FIGURE_NAME = L"Tamsin Reed";

MsgBuilder WorldAgentName(uint32_t agent, const std::wstring& coded);  // 0x1c6
// Adds the name's row to the game server's table.
void WorldNameDefs(Defs* defs);

}  // namespace standin
