// The mission effect's two counters and each mission's progress, as the
// game server reports them. The counters' changes are raised to the UI;
// they are forgotten when the map is left. A mission's progress is two
// bits: the primary set's (bit 1) and the bonus set's (bit 0).
#pragma once

#include <cstdint>

const unsigned UI_MSG_MISSION_COUNTERS = 0x1000006c;  // {first, second}

uint32_t CharCliMissionCounterGetFirst();
uint32_t CharCliMissionCounterGetSecond();
// Stores them and raises UI_MSG_MISSION_COUNTERS (also when unchanged: the
// server's report is an event the icon plays its floater on).
void CharCliMissionCounterSet(uint32_t first, uint32_t second);
void CharCliMissionCounterClear();

const unsigned CHAR_MISSION_PRIMARY = 2, CHAR_MISSION_BONUS = 1;
// 0 for a mission past the table.
unsigned CharCliMissionGetState(unsigned mission);
// A mission past the table or a state past the two bits is refused with a log line.
bool CharCliMissionSetState(unsigned mission, unsigned state);

// The channel's table on the game connection (registered with the character channel's).
void CharCliMissionChannelRegister();
