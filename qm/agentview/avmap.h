// What the agent views record of the current map when their world starts:
// the map's kind and the current mission's client record.
#pragma once

#include <cstdint>

void AvMapInit();
void AvMapDestroy();
// MISSION_MAP_OUTPOST (also before the first init), MISSION_MAP_GAME or
// MISSION_MAP_NONE (after destroy).
unsigned AvMapGetKind();
bool AvMapIsOutpost();
// The flag word and the type value of the mission's record; 0 while no mission
// is recorded (a map entered before the server named its mission).
uint32_t AvMapGetMissionFlags();
uint32_t AvMapGetMissionType();

// Bits of the mission flags the views read.
const uint32_t AV_MISSION_TEAM_COLORS = 0x40000;  // characters show their team colours
