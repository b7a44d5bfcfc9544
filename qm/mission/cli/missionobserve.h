// The games this client may watch as an observer: the table the game server
// sends when asked (one entry a message, then its end), the request for it
// (at most once in MISSION_OBSERVE_LIST_MS; asked sooner, the table held is
// announced again at once) and the request to observe one of them.
#pragma once

#include <cstdint>

const unsigned MISSION_OBSERVE_TEAMS = 2;
const unsigned MISSION_OBSERVE_NAME_CHARS = 32;  // a team's coded name, with the terminator
const unsigned MISSION_OBSERVE_GAMES = 128;      // the most games a table holds
const unsigned MISSION_OBSERVE_KINDS = 10;       // kinds 0..9
const unsigned MISSION_TEAM_COLORS = 7;          // team colour ids 1..7, 0 none
const uint32_t MISSION_OBSERVE_LIST_MS = 15000;

struct MissionCliObserveTeam {
    uint32_t color;    // 0 none, else 1..7
    uint32_t emblem;   // 0 none, else the side's emblem
    wchar_t name[MISSION_OBSERVE_NAME_CHARS];  // coded text
};
struct MissionCliObserveGame {
    uint32_t key;      // never 0
    uint32_t mission;  // below the missions' count
    uint32_t minutes;  // since the game started
    uint32_t kind;     // below MISSION_OBSERVE_KINDS
    uint32_t event;    // special event number, 0 none
    uint32_t teamCount;  // 1 or 2
    MissionCliObserveTeam teams[MISSION_OBSERVE_TEAMS];
};

unsigned MissionCliGetObserveCount();
const MissionCliObserveGame* MissionCliGetObserveEntry(unsigned index);  // null past the count
const MissionCliObserveGame* MissionCliFindObserveEntry(uint32_t key);

// The table as it arrives: each entry checked (a key of 0 or twice, a
// mission, kind, team count or colour out of range, a name that is no coded
// text: the entry is dropped with a log line), the whole replacing the
// table once its end comes, announced by UI_MSG_OBSERVE_TABLE.
bool MissionCliObserveEntryArrived(const MissionCliObserveGame& game);
void MissionCliObserveListEnded();
// The table changed, or was asked for again too soon: no payload.
const unsigned UI_MSG_OBSERVE_TABLE = 0x1000010d;
// The server answered an observe request: {key, result} (0 = observing).
const unsigned UI_MSG_OBSERVE_ANSWER = 0x1000010b;
void MissionCliObserveAnswerArrived(uint32_t key, uint32_t result);

// Asks for the table (see above).
void MissionCliRequestObserveList();
// Asks to observe a game of the table (a key it lacks is an assertion).
void MissionCliRequestObserve(uint32_t key);

// The messages on the game connection: the requests the character channel's
// send table carries; the entries, end and answer are this client's own.
enum : uint32_t {
    MISSION_C_OBSERVE_LIST = 0x92,
    MISSION_C_OBSERVE = 0x94,           // key
    MISSION_S_OBSERVE_ENTRY = 0x3a1,    // key, mission, minutes, kind, event, team count, 2 x {colour, emblem, name}
    MISSION_S_OBSERVE_END = 0x3a2,      // entry count
    MISSION_S_OBSERVE_ANSWER = 0x3a3,   // key, result
    MISSION_S_OBSERVER = 0x3a7,         // observer flag: the next map is watched
    MISSION_S_TEAM_PARTY = 0x3a8,       // party id, team token, team colour
};
void MissionCliObserveChannelRegister();

// The tests' clock and a fresh start.
void MissionCliObserveTestSetClock(uint32_t (*clock)());
void MissionCliObserveClear();
