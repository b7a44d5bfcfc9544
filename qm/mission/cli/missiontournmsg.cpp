// The tournament messages on the game protocol: the server's records and
// party lists handed to the mission client, and the refresh request.
#include <cstring>
#include <iterator>

#include "base/rtl/log.h"
#include "base/rtl/str.h"
#include "engine/frame/frame.h"
#include "net/msg/msgchannel.h"
#include "net/msg/msgfields.h"
#include "qm/mission/cli/missiontourn.h"
#include "qm/mission/cli/missiontournmsg.h"

namespace {

// The slot all the tables of this channel are registered under.
const unsigned PROTOCOL_GAME = 0;
using msgfield::V;
// The room counts the terminator, so a name room of 32 carries at most 31 characters. The handler
// must read the string with the same room that its table declares here.
constexpr uint32_t Str(unsigned room) {
    return MsgField(MSG_FIELD_WSTRING, 1, room);
}

// The reads take the fields strictly in the order sTourn lays them out, so a field added or moved
// in one must be added or moved in the other. A record the store refuses still counts as handled:
// its result is dropped and 1 returned.
int OnTournament(const void* msg, uintptr_t) {
    MsgFields f(msg);
    MissionCliTournament t = {};
    t.tournamentId = f.U();
    t.type = f.U();
    t.nameText = f.U();
    t.descText = f.U();
    t.startTime = f.U();
    t.endTime = f.U();
    t.nextTime = f.U();
    t.stageCount = f.U();
    t.currentStage = f.U();
    t.instanceCount = f.U();
    t.formatA = f.U();
    t.formatB = f.U();
    t.extraCount = f.U();
    t.ticketCount = f.U();
    t.ticketType = f.U();
    t.period = f.U();
    MissionCliStoreTournament(t);
    return 1;
}

int OnRemove(const void* msg, uintptr_t) {
    MissionCliRemoveTournament(MsgFields(msg).U());
    return 1;
}

int OnOwn(const void* msg, uintptr_t) {
    MsgFields f(msg);
    // The id is read in a statement of its own because C++ leaves the order of evaluating
    // arguments open: two f.U() in one call could swap id and instance.
    const uint32_t id = f.U();
    MissionCliSetOwnTournamentInstance(id, f.U());
    return 1;
}

int OnParties(const void* msg, uintptr_t) {
    MsgFields f(msg);
    // Declarators are initialised from left to right, so id is read before instance. The count is
    // then the only read inside the call.
    const uint32_t id = f.U(), instance = f.U();
    MissionCliBeginTournamentParties(id, instance, f.U());
    return 1;
}

int OnParty(const void* msg, uintptr_t) {
    MsgFields f(msg);
    const uint32_t id = f.U(), instance = f.U(), index = f.U();
    MissionCliTournParty p = {};
    // The wire carries unsigned words; 0xffffffff becomes -1, no opponent.
    p.opponent = (int32_t)f.U();
    // The whole first set comes before the second: of the twelve words, the seventh lands in
    // stats[1][0].
    for (auto& set : p.stats)
        for (uint32_t& s : set)
            s = f.U();
    p.extraCount = f.U();
    p.standing = f.U();
    p.number = f.U();
    p.state = f.U();
    // The strings follow the 20 numbers. Each copy is bounded by the array in the record, while
    // f.S takes the room from the protocol.
    StrCopy(p.name, f.S(MISSION_S_TOURN_NAME_ROOM), MISSION_TOURN_NAME_CHARS);
    StrCopy(p.tag, f.S(MISSION_S_TOURN_TAG_ROOM), MISSION_TOURN_TAG_CHARS);
    MissionCliStoreTournamentParty(id, instance, index, p);
    return 1;
}

int OnPartiesEnd(const void* msg, uintptr_t) {
    MsgFields f(msg);
    const uint32_t id = f.U();
    MissionCliEndTournamentParties(id, f.U());
    return 1;
}

int OnOffer(const void* msg, uintptr_t) {
    // An array of one, so that the broadcast gets a pointer and a size of 4 bytes. Nothing is
    // stored: a listener learns the agent from this payload or not at all.
    uint32_t agent[] = {MsgFields(msg).U()};
    LogPrintf(LOG_INFO, "MissionCli: tournaments offered by agent %u", agent[0]);
    FrameBroadcast(UI_MSG_TOURN_OFFERED, agent, sizeof(agent));
    return 1;
}

const uint32_t cRefresh[] = {MISSION_C_TOURN_REFRESH, V, V, V};
const uint32_t sTourn[] = {MISSION_S_TOURN, V, V, V, V, V, V, V, V, V, V, V, V, V, V, V, V};
const uint32_t sRemove[] = {MISSION_S_TOURN_REMOVE, V};
const uint32_t sOwn[] = {MISSION_S_TOURN_OWN, V, V};
const uint32_t sParties[] = {MISSION_S_TOURN_PARTIES, V, V, V};
const uint32_t sParty[] = {MISSION_S_TOURN_PARTY, V, V, V, V, V, V, V, V, V, V, V, V, V, V, V, V, V, V, V, V,
                           Str(MISSION_S_TOURN_NAME_ROOM), Str(MISSION_S_TOURN_TAG_ROOM)};
const uint32_t sPartiesEnd[] = {MISSION_S_TOURN_PARTIES_END, V, V};
const uint32_t sOffer[] = {MISSION_S_TOURN_OFFER, V};

const MsgSendDef s_missiontournSends[] = {{cRefresh, (unsigned)std::size(cRefresh)}};
// The std::size in the macro needs the array itself, not a pointer to it, and counts the message
// id too: sRemove gives 2.
#define TOURN_RECV(def, handler) {def, (unsigned)std::size(def), handler}
const MsgRecvDef s_missiontournRecvs[] = {
    TOURN_RECV(sTourn, OnTournament),  TOURN_RECV(sRemove, OnRemove),         TOURN_RECV(sOwn, OnOwn),
    TOURN_RECV(sParties, OnParties),   TOURN_RECV(sParty, OnParty),           TOURN_RECV(sPartiesEnd, OnPartiesEnd),
    TOURN_RECV(sOffer, OnOffer),
};
#undef TOURN_RECV

}  // namespace

void MissionCliTournChannelRegister() {
    MsgChannelRegister(PROTOCOL_GAME, 0, s_missiontournSends, (unsigned)std::size(s_missiontournSends), s_missiontournRecvs,
                       (unsigned)std::size(s_missiontournRecvs));
}
