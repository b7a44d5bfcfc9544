// The stand-in game server's mission effect (the project's own 0x351
// {first, second} counters and 0x352 {mission, progress}; see
// qm/char/cli/charclimission.cpp for the client's side): with the buffs, the
// player carries the mission effect skill's buff and the counters stand at
// 3 and 2.
#pragma once

#include <cstdint>

#include "tools/standin/siauth.h"
#include "tools/standin/sicodec.h"
#include "tools/standin/siserver.h"

namespace standin {

const uint32_t MISSIONFX_SKILL = 1912, MISSIONFX_BUFF_ID = 105;
const uint32_t MISSIONFX_FIRST = 3, MISSIONFX_SECOND = 2;

void MissionFxServerDefs(Defs* defs);
MsgBuilder MissionFxCounters(uint32_t first, uint32_t second);  // 0x351
MsgBuilder MissionFxProgress(uint32_t mission, uint32_t state);  // 0x352
// The buff on the player and the counters.
void MissionFxGive(Conn* conn, uint32_t player, uint32_t source);

}  // namespace standin
