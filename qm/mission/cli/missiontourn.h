// The mission client's tournaments: the records the game server announces,
// each with its instances' party lists as last received, the player's own
// entry, and the refresh requests the tournament window asks for.
#pragma once

#include <cstdint>

// A tournament as the server describes it. Times are seconds since
// 2001-01-01 00:00 UTC.
struct MissionCliTournament {
    uint32_t tournamentId;  // never 0
    uint32_t type;          // 0 or 1
    uint32_t nameText;
    uint32_t descText;      // 100298 none
    uint32_t startTime, endTime, nextTime;
    uint32_t stageCount, currentStage;
    uint32_t instanceCount;
    uint32_t formatA, formatB;
    uint32_t extraCount;
    uint32_t ticketCount, ticketType;
    uint32_t period;  // the state, 0..5
};
const uint32_t MISSION_TOURN_TYPES = 2;
const uint32_t MISSION_TOURN_PERIODS = 6;
const uint32_t MISSION_TOURN_TICKET_TYPES = 32;

// A party of one instance, at its index in the instance's list.
const unsigned MISSION_TOURN_NAME_CHARS = 32;
const unsigned MISSION_TOURN_TAG_CHARS = 8;
const unsigned MISSION_TOURN_STATS = 6;
struct MissionCliTournParty {
    wchar_t name[MISSION_TOURN_NAME_CHARS];
    wchar_t tag[MISSION_TOURN_TAG_CHARS];
    int32_t opponent;  // -1 none
    uint32_t stats[2][MISSION_TOURN_STATS];
    uint32_t extraCount;
    uint32_t standing;  // 0: out
    uint32_t number;    // 1-based, 0 none
    uint32_t state;     // 1..13
};
// The most parties an instance keeps; the server's count is checked against it.
const unsigned MISSION_TOURN_PARTIES_MAX = 256;

// The notifications: the tournaments changed; one instance's parties arrived ({tournament id, instance}).
const unsigned UI_MSG_TOURN_CHANGED = 0x1000015b;
const unsigned UI_MSG_TOURN_PARTIES = 0x1000015c;

// The number of tournaments and the records; an iterator starts at 0 and
// goes on until null. Records stay valid until the next change.
unsigned MissionCliGetConfigCount();
const MissionCliTournament* MissionCliFindTournament(uint32_t tournamentId);
const MissionCliTournament* MissionCliFindTournamentEx(unsigned* iterator);
// The instance of the player's own entry in a tournament, 0 none.
uint32_t MissionCliGetOwnTournamentInstance(uint32_t tournamentId);
// Non-zero once the parties of the instance have arrived.
uint32_t MissionCliGetTournamentValue(uint32_t tournamentId, uint32_t instance);
// The party at an index of the instance's list, or null past its end.
const MissionCliTournParty* MissionCliGetTournamentEntry(uint32_t tournamentId, uint32_t instance, unsigned index);
// Asks the server for the instance's parties: at most one request per
// MISSION_TOURN_REQUEST_MS for an instance, a full list when the last answer
// is older than MISSION_TOURN_FULL_MS (or none came).
const unsigned MISSION_TOURN_REQUEST_MS = 2000, MISSION_TOURN_FULL_MS = 60000;
void MissionCliSetTournamentValue(uint32_t tournamentId, uint32_t instance);

// What the channel stores. A record with id 0, a type or state outside the
// cases or a ticket type past the tickets is refused with a log line.
bool MissionCliStoreTournament(const MissionCliTournament& tournament);
void MissionCliRemoveTournament(uint32_t tournamentId);
void MissionCliSetOwnTournamentInstance(uint32_t tournamentId, uint32_t instance);
// An instance's list: begun with its count (past the most refused), filled
// by index, ended (the value set, the parties broadcast). Instance 0 and an
// instance past the tournament's count are refused.
bool MissionCliBeginTournamentParties(uint32_t tournamentId, uint32_t instance, unsigned count);
bool MissionCliStoreTournamentParty(uint32_t tournamentId, uint32_t instance, unsigned index,
                                    const MissionCliTournParty& party);
void MissionCliEndTournamentParties(uint32_t tournamentId, uint32_t instance);
void MissionCliClearTournaments();

// The channel's table for the tournaments (ids in missiontournmsg.h).
void MissionCliTournChannelRegister();
// Tests see the requests instead of the connection.
typedef void (*FMissionCliTournSend)(const uint32_t* words, unsigned count);
void MissionCliTournSetSendHook(FMissionCliTournSend hook);
// Tests drive the requests' clock (null: the process's milliseconds).
typedef unsigned (*FMissionCliTournClock)();
void MissionCliTournSetClock(FMissionCliTournClock clock);
