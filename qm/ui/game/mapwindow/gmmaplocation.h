// The world map's locations: whether a mission's place is shown on the world
// view and can be travelled to, where it lies, and the world's missions.
#pragma once

#include <cstdint>
#include <vector>

#include "qm/ui/game/map/gmmap.h"

// Bits of GmMapGetLocationFlags.
const uint32_t GM_MAP_LOCATION_TRAVEL = 0x1;  // can be travelled to
const uint32_t GM_MAP_LOCATION_TAG = 0x2;     // its tag (icon) shows
const uint32_t GM_MAP_LOCATION_NAME = 0x4;    // its name shows
const uint32_t GM_MAP_MISSION_HIDDEN = 0x20, GM_MAP_MISSION_PORT = 0x10000;
const unsigned GM_MAP_LOCATION_GUILD_HALL = 4;

// By the location's type, its hidden flag, the character's unlocked maps
// and the active quest; *locked (when given) says whether the map is locked.
// A hidden or locked location keeps its name when it is the active quest's.
uint32_t GmMapGetLocationFlags(unsigned mission, bool* locked = nullptr);
// The location point (x, y on the world map), (0, 0) none.
GmMapPoint GmMapGetLocationPoint(unsigned mission);
// The location point, or the middle of the mission's rectangle without one.
GmMapPoint GmMapGetLocationPosition(unsigned mission);
// The missions of a world, in id order.
std::vector<unsigned> GmMapGetWorldMissions(unsigned world);
// The ports a location of the world may sail to. The content names no
// chapters' ports yet: always empty, so no port location shows.
std::vector<unsigned> GmMapGetPortList(unsigned world);
