// The observable games' messages of the game protocol, this client's own
// (provisional), shared with the stand-in game server.
#include <iterator>

#include "base/rtl/log.h"
#include "net/msg/msgchannel.h"
#include "net/msg/msgfields.h"
#include "qm/mission/cli/missioncli.h"
#include "qm/mission/cli/missionobserve.h"

namespace {

// Unpacks five server messages and passes their values to the mission client. Entries and the
// list's end go to the observable games' table, answers are broadcast from there, and the observer
// flag and team parties go into the mission context. Each handler reads its fields in the order of
// its layout below, and each returns 1 even when the contents are refused.
const unsigned PROTOCOL_GAME = 0;
using msgfield::V;
constexpr uint32_t NAME = MsgField(MSG_FIELD_WSTRING, 1, MISSION_OBSERVE_NAME_CHARS);

int OnEntry(const void* msg, uintptr_t) {
    MsgFields f(msg);
    MissionCliObserveGame g = {};
    g.key = f.U();
    g.mission = f.U();
    g.minutes = f.U();
    g.kind = f.U();
    g.event = f.U();
    g.teamCount = f.U();
    // Both teams are in every message, so both are read whatever teamCount says; the table's code
    // blanks the second when there is only one.
    for (MissionCliObserveTeam& team : g.teams) {
        team.color = f.U();
        team.emblem = f.U();
        const wchar_t* name = f.S(MISSION_OBSERVE_NAME_CHARS);
        // The whole room is copied rather than a string up to its terminator, so that the entry's
        // check can itself see whether a terminator is there.
        for (unsigned i = 0; i < MISSION_OBSERVE_NAME_CHARS; ++i)
            team.name[i] = name[i];
    }
    MissionCliObserveEntryArrived(g);
    return 1;
}

int OnEnd(const void* msg, uintptr_t) {
    MsgFields f(msg);
    const uint32_t count = f.U();
    (void)count;  // the entries refused are logged where they came
    MissionCliObserveListEnded();
    return 1;
}

int OnAnswer(const void* msg, uintptr_t) {
    MsgFields f(msg);
    const uint32_t key = f.U(), result = f.U();
    MissionCliObserveAnswerArrived(key, result);
    return 1;
}

int OnObserver(const void* msg, uintptr_t) {
    MsgFields f(msg);
    const bool observer = f.U() != 0;
    LogPrintf(LOG_INFO, "MissionCli: %s", observer ? "observing" : "playing");
    MissionCliSetObserver(observer);
    return 1;
}

int OnTeamParty(const void* msg, uintptr_t) {
    MsgFields f(msg);
    const uint32_t party = f.U(), team = f.U(), colour = f.U();
    // Checked here because MissionCliSetTeamParty tests only the party id: colour 7 goes through,
    // 8 is dropped.
    if (colour > MISSION_TEAM_COLORS) {
        LogPrintf(LOG_WARNING, "MissionCli: team party %u of colour %u: message dropped", party, colour);
        return 1;
    }
    MissionCliSetTeamParty(party, team, colour);
    return 1;
}

// Six numbers for the game, then colour, emblem and name for each of the two teams.
const uint32_t sEntry[] = {MISSION_S_OBSERVE_ENTRY, V, V, V, V, V, V, V, V, NAME, V, V, NAME};
const uint32_t sEnd[] = {MISSION_S_OBSERVE_END, V};
const uint32_t sAnswer[] = {MISSION_S_OBSERVE_ANSWER, V, V};
const uint32_t sObserver[] = {MISSION_S_OBSERVER, V};
const uint32_t sTeamParty[] = {MISSION_S_TEAM_PARTY, V, V, V};

#define OBSERVE_RECV(def, handler) {def, (unsigned)std::size(def), handler}
// Pairs each layout with its handler; the length given counts the message id too, so sEnd's is 2.
const MsgRecvDef s_observeRecvs[] = {OBSERVE_RECV(sEntry, OnEntry),       OBSERVE_RECV(sEnd, OnEnd),
                              OBSERVE_RECV(sAnswer, OnAnswer),     OBSERVE_RECV(sObserver, OnObserver),
                              OBSERVE_RECV(sTeamParty, OnTeamParty)};
#undef OBSERVE_RECV

}  // namespace

void MissionCliObserveChannelRegister() {
    // The requests are the character channel's.
    MsgChannelRegister(PROTOCOL_GAME, 0, nullptr, 0, s_observeRecvs, (unsigned)std::size(s_observeRecvs));
}
