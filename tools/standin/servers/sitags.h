// The stand-in game server's players for the tags over other players, in a
// table of its own: a player's name and party size (0x1db, this client's own
// number), sent for the ally before its character comes, so that the client
// tags it in the outpost with its party's size and the party icon.
#pragma once

#include <cstdint>
#include <string>

#include "tools/standin/siauth.h"
#include "tools/standin/sicodec.h"

namespace standin {

const unsigned TAGS_NAME_CHARS = 20;  // with the terminator
const wchar_t TAGS_ALLY_NAME[] = L"Brannoc Hale";
const uint32_t TAGS_ALLY_PARTY_SIZE = 3;

void AddTagsDefs(Defs* defs);
MsgBuilder TagsPlayer(uint32_t player, uint32_t partySize, const std::wstring& name);  // 0x1db

}  // namespace standin
