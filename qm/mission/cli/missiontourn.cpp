// The tournaments and their instances' party lists, kept by the ids the
// server gives them: a hash map, so a 32-bit id costs one entry whatever its
// value. Game thread only, like every frame broadcast they cause.
#include "qm/mission/cli/missiontourn.h"

#include <algorithm>
#include <map>
#include <unordered_map>
#include <vector>

#include "base/os/win32/core/ederror.h"
#include "base/rtl/log.h"
#include "base/rtl/time.h"
#include "engine/agent/agent.h"
#include "engine/frame/frame.h"
#include "net/msg/msgconn.h"
#include "qm/mission/cli/missiontournmsg.h"

namespace {

// Holds the tournaments the server announces and, for each, the party lists of its instances. A
// tournament has to be stored before anything else about it is accepted; a party list then comes
// as a begin that sizes it, parties placed by index, and an end that marks it arrived and
// broadcasts it. Changes to the tournaments themselves raise UI_MSG_TOURN_CHANGED, and refresh
// requests go out through Send, limited by the times kept per instance.
struct Instance {
    std::vector<MissionCliTournParty> parties;
    unsigned expected = 0;
    bool arrived = false;
    bool answered = false;
    unsigned answerMs = 0, requestMs = 0;
    bool requested = false;
};

struct Entry {
    MissionCliTournament record;
    // 0 means no own entry.
    uint32_t ownInstance = 0;
    // Keyed by instance number from 1; 0 is turned away wherever an instance is created.
    std::map<uint32_t, Instance> instances;
};

std::unordered_map<uint32_t, Entry> s_tournaments;
// While set, requests go to the hook instead of the connection.
FMissionCliTournSend s_hook = nullptr;
FMissionCliTournClock s_clock = nullptr;

unsigned Now() {
    return s_clock ? s_clock() : TimeGetMs();
}

// Carries no payload, so receivers have to read the tournaments again.
void Changed() {
    FrameBroadcast(UI_MSG_TOURN_CHANGED, nullptr, 0);
}

// Uses find rather than the subscript operator, so that asking about an unknown id does not create
// an empty record.
Instance* FindInstance(uint32_t tournamentId, uint32_t instance) {
    const auto t = s_tournaments.find(tournamentId);
    if (t == s_tournaments.end())
        return nullptr;
    const auto i = t->second.instances.find(instance);
    return i == t->second.instances.end() ? nullptr : &i->second;
}

// The count is in words: the hook gets it as it is, the connection gets bytes, so 4 words become
// 16.
void Send(const uint32_t* words, unsigned count) {
    if (s_hook) {
        s_hook(words, count);
        return;
    }
    if (MsgConn* conn = AgentGetConnection())
        MsgConnSend(conn, count * 4, words);
}

}  // namespace

// Counts the tournaments held.
unsigned MissionCliGetConfigCount() {
    return (unsigned)s_tournaments.size();
}

// The pointer stays good while other tournaments come and go, and a new store of the same id
// changes the record in place. It ends when that tournament is removed or all are cleared.
const MissionCliTournament* MissionCliFindTournament(uint32_t tournamentId) {
    const auto t = s_tournaments.find(tournamentId);
    return t == s_tournaments.end() ? nullptr : &t->second.record;
}

// Walks all tournaments: start with *iterator at 0 and call until null. The number is a position
// in the hash map's order, which may shift when a tournament is added or removed, so a walk should
// finish before either happens.
const MissionCliTournament* MissionCliFindTournamentEx(unsigned* iterator) {
    ASSERT(iterator);
    if (*iterator >= s_tournaments.size())
        return nullptr;
    auto t = s_tournaments.begin();
    std::advance(t, *iterator);
    ++*iterator;
    return &t->second.record;
}

// 0 is the answer both for an unknown tournament and for one without an own entry.
uint32_t MissionCliGetOwnTournamentInstance(uint32_t tournamentId) {
    const auto t = s_tournaments.find(tournamentId);
    return t == s_tournaments.end() ? 0 : t->second.ownInstance;
}

// 1 once a party list has come to its end for this instance, else 0.
uint32_t MissionCliGetTournamentValue(uint32_t tournamentId, uint32_t instance) {
    const Instance* i = FindInstance(tournamentId, instance);
    return i && i->arrived;
}

// Places that Begin made but no party message has filled yet are returned as blank parties, not as
// null.
const MissionCliTournParty* MissionCliGetTournamentEntry(uint32_t tournamentId, uint32_t instance, unsigned index) {
    const Instance* i = FindInstance(tournamentId, instance);
    return i && index < i->parties.size() ? &i->parties[index] : nullptr;
}

// Asks the server to refresh an instance's party list; nothing held is changed except the request
// time.
void MissionCliSetTournamentValue(uint32_t tournamentId, uint32_t instance) {
    const auto t = s_tournaments.find(tournamentId);
    if (t == s_tournaments.end() || !instance) {
        LogPrintf(LOG_INFO, "MissionCli: no refresh of tournament %u instance %u it does not hold", tournamentId,
                  instance);
        return;
    }
    // Creates the instance's record if there is none, so the request time is remembered before any
    // answer has come.
    Instance& i = t->second.instances[instance];
    const unsigned now = Now();
    // A repeat that comes too soon is dropped silently. The subtraction is unsigned, so it holds
    // across a wrap of the clock.
    if (i.requested && now - i.requestMs < MISSION_TOURN_REQUEST_MS)
        return;
    i.requested = true;
    i.requestMs = now;
    // The whole list is asked for when none has come yet or the last is older than
    // MISSION_TOURN_FULL_MS; otherwise only the changes.
    const uint32_t full = !i.answered || now - i.answerMs > MISSION_TOURN_FULL_MS;
    const uint32_t words[] = {MISSION_C_TOURN_REFRESH, tournamentId, instance, full};
    LogPrintf(LOG_INFO, "MissionCli: tournament %u instance %u refresh (%s)", tournamentId, instance,
              full ? "full" : "changes");
    Send(words, 4);
}

bool MissionCliStoreTournament(const MissionCliTournament& tournament) {
    // The first fault found is the one logged, and nothing is stored or broadcast for a refused
    // tournament.
    const char* fault = !tournament.tournamentId                            ? "id 0"
                        : tournament.type >= MISSION_TOURN_TYPES            ? "a type outside the cases"
                        : tournament.period >= MISSION_TOURN_PERIODS        ? "a state outside the cases"
                        : tournament.ticketType >= MISSION_TOURN_TICKET_TYPES ? "a ticket type past the tickets"
                                                                              : nullptr;
    if (fault) {
        LogPrintf(LOG_ERROR, "MissionCli: tournament %u (type %u, state %u) skipped: %s", tournament.tournamentId,
                  tournament.type, tournament.period, fault);
        return false;
    }
    // Only the record is replaced, so a repeated announcement keeps the own instance and the party
    // lists already held. When instanceCount falls from 5 to 3, the lists of instances 4 and 5 are
    // erased below.
    Entry& entry = s_tournaments[tournament.tournamentId];
    entry.record = tournament;
    // Instances the tournament no longer has go with their parties.
    for (auto i = entry.instances.begin(); i != entry.instances.end();)
        i = i->first > tournament.instanceCount ? entry.instances.erase(i) : std::next(i);
    Changed();
    return true;
}

void MissionCliRemoveTournament(uint32_t tournamentId) {
    // erase returns how many it removed, so an unknown id raises no message.
    if (s_tournaments.erase(tournamentId))
        Changed();
}

void MissionCliSetOwnTournamentInstance(uint32_t tournamentId, uint32_t instance) {
    const auto t = s_tournaments.find(tournamentId);
    // Instance 0 passes and withdraws the own entry.
    if (t == s_tournaments.end() || instance > t->second.record.instanceCount) {
        LogPrintf(LOG_ERROR, "MissionCli: own entry in instance %u of tournament %u it does not hold dropped",
                  instance, tournamentId);
        return;
    }
    t->second.ownInstance = instance;
    Changed();
}

// Has to come before the parties themselves, as it makes the places they are stored into.
bool MissionCliBeginTournamentParties(uint32_t tournamentId, uint32_t instance, unsigned count) {
    const auto t = s_tournaments.find(tournamentId);
    if (t == s_tournaments.end() || !instance || instance > t->second.record.instanceCount ||
        count > MISSION_TOURN_PARTIES_MAX) {
        LogPrintf(LOG_ERROR, "MissionCli: %u parties of tournament %u instance %u dropped", count, tournamentId,
                  instance);
        return false;
    }
    Instance& i = t->second.instances[instance];
    // Every place is made blank, so nothing of an earlier list shows through, and the parties may
    // then come in any order.
    i.parties.assign(count, MissionCliTournParty{});
    i.expected = count;
    return true;
}

bool MissionCliStoreTournamentParty(uint32_t tournamentId, uint32_t instance, unsigned index,
                                    const MissionCliTournParty& party) {
    Instance* i = FindInstance(tournamentId, instance);
    // The list's size is the count given to Begin: after a count of 8, indexes 0 to 7 are taken
    // and 8 is dropped.
    if (!i || index >= i->parties.size()) {
        LogPrintf(LOG_ERROR, "MissionCli: party %u of tournament %u instance %u dropped: no such place", index,
                  tournamentId, instance);
        return false;
    }
    i->parties[index] = party;
    return true;
}

void MissionCliEndTournamentParties(uint32_t tournamentId, uint32_t instance) {
    Instance* i = FindInstance(tournamentId, instance);
    if (!i) {
        LogPrintf(LOG_ERROR, "MissionCli: end of parties of tournament %u instance %u it does not hold", tournamentId,
                  instance);
        return;
    }
    i->arrived = true;
    i->answered = true;
    // The age that decides between a full refresh and changes only counts from here, the end of
    // the answer, not from the request.
    i->answerMs = Now();
    LogPrintf(LOG_INFO, "MissionCli: tournament %u instance %u has %u parties", tournamentId, instance,
              (unsigned)i->parties.size());
    uint32_t payload[] = {tournamentId, instance};
    // Names the one list that is ready, so receivers need not read every tournament again.
    FrameBroadcast(UI_MSG_TOURN_PARTIES, payload, sizeof(payload));
}

void MissionCliClearTournaments() {
    // Noted before the clear, so that clearing an empty set raises no message.
    const bool had = !s_tournaments.empty();
    s_tournaments.clear();
    if (had)
        Changed();
}

// Null sends requests over the connection again. MissionCliClearTournaments leaves both the hook
// and the clock in place.
void MissionCliTournSetSendHook(FMissionCliTournSend hook) {
    s_hook = hook;
}

void MissionCliTournSetClock(FMissionCliTournClock clock) {
    s_clock = clock;
}
