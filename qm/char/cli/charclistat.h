// The controlled character's statistics (0 the experience and 9 the level,
// as the experience record holds them; the others as the server reports
// them) and the maxima of its four faction standings. Each change is raised
// to the UI: UI_MSG_STAT_CHANGED with the statistic as its value, a
// faction's maximum by its own notification {faction, maximum}.
#pragma once

#include <cstdint>

const unsigned CHAR_STATS = 15;
const unsigned CHAR_FACTIONS = 4;
// The notifications of the maxima of factions 0, 1, 2 and 3.
const unsigned UI_MSG_FACTION_MAX[CHAR_FACTIONS] = {0x10000067, 0x10000068, 0x10000069, 0x1000006a};

// stat below CHAR_STATS (asserted); 0 until reported.
uint32_t CharCliStatGet(unsigned stat);
// The current experience step's start and end (end 0xFFFFFFFF: no further step).
void CharCliExperienceGetSkillBounds(uint32_t* start, uint32_t* end);
// faction below CHAR_FACTIONS (asserted); 0 until reported.
uint32_t CharCliFactionGetMax(unsigned faction);

// What the channel stores: a statistic past the table, or the experience or
// the level (which come with the experience record), and a faction past the
// four are refused with a log line.
bool CharCliStatSet(unsigned stat, uint32_t value);
bool CharCliFactionSetMax(unsigned faction, uint32_t max);
