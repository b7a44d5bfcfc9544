// The feat boards' rankings: each (board, category) answer of the game server
// kept for a minute; asking again within it raises the kept answer at once,
// later it is asked of the server again. Game thread only.
#pragma once

#include <cstdint>

const unsigned MISSION_FEAT_BOARDS = 13;      // boards below; 13 also means none
const unsigned MISSION_FEAT_CATEGORIES = 3;
const unsigned MISSION_FEAT_CACHE_MS = 60000;
const unsigned MISSION_FEAT_ENTRIES = 100;    // an answer's entries at most
const unsigned MISSION_FEAT_NAME_CHARS = 64;  // coded name, with the terminator
const unsigned MISSION_FEAT_MEMBERS = 8;
const unsigned MISSION_FEAT_MEMBER_CHARS = 20;  // plain name, with the terminator

// Raised with {u32 board, u32 category} when a board's category has data.
const unsigned UI_MSG_MISSION_FEAT_DATA = 0x10000084;
// The request: {u32 board, u32 category}.
const uint32_t MISSION_C_FEAT_UPDATE = 0x93;

struct MissionCliFeatEntry {
    uint32_t board;
    uint32_t hasDetails;
    uint32_t category;
    uint32_t rank;  // 0 first
    uint32_t score;
    wchar_t name[MISSION_FEAT_NAME_CHARS];
    uint32_t memberCount;
    wchar_t members[MISSION_FEAT_MEMBERS][MISSION_FEAT_MEMBER_CHARS];
};

// A board of 13 or more or a category of 3 or more is refused with a log line (false).
bool MissionCliFeatUpdate(unsigned board, unsigned category);
// What the mission channel stores when an answer arrives (its time starts the
// minute); a board, category, entry count or member count out of range, or an
// entry of another board or category, refuses the answer whole with a log line.
bool MissionCliFeatStore(unsigned board, unsigned category, const MissionCliFeatEntry entries[], unsigned count);
// The index-th entry of the kept answer; null past its end or when none is kept.
const MissionCliFeatEntry* MissionCliFeatGet(unsigned board, unsigned category, unsigned index);
void MissionCliFeatClear();
