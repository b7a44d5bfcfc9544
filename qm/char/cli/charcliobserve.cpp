/*
 * Sends the observer's camera choice to the game server and keeps the last list of teams the
 * server named. A team message runs from OnTeams to CharCliObservedTeamsArrived, which checks it,
 * stores it in s_tokens and s_count and has it broadcast. CharCliReportObservedTeams can repeat
 * that broadcast from the stored list at a later time. CharCliObserveChannelRegister ties both
 * directions to the game protocol.
 */
#include "qm/char/cli/charcliobserve.h"

#include <iterator>

#include "base/rtl/log.h"
#include "engine/frame/frame.h"
#include "net/msg/msgfields.h"
#include "net/msg/msgchannel.h"
#include "qm/char/cli/charcliint.h"
#include "qm/net/cli/netcli.h"

namespace {

using msgfield::V;
const uint32_t cCamera[] = {CHAR_C_OBSERVE_CAMERA, V};
const MsgSendDef s_observeSends[] = {{cCamera, (unsigned)std::size(cCamera)}};

// The teams the server last named (game thread only).
uint32_t s_tokens[CHAR_OBSERVED_TEAMS];
uint32_t s_count = 0;

int OnTeams(const void* msg, uintptr_t) {
    MsgFields f(msg);
    const uint32_t count = f.U();
    uint32_t tokens[CHAR_OBSERVED_TEAMS];
    // All eight token words are read whatever the count, since the message has a fixed length: id,
    // count and 8 tokens make 10 words.
    for (uint32_t& token : tokens)
        token = f.U();
    CharCliObservedTeamsArrived(tokens, count);
    return 1;
}
const uint32_t sTeams[] = {CHAR_S_OBSERVED_TEAMS, V, V, V, V, V, V, V, V, V};
static_assert(std::size(sTeams) == 2 + CHAR_OBSERVED_TEAMS);
const MsgRecvDef s_observeRecvs[] = {{sTeams, (unsigned)std::size(sTeams), OnTeams}};

}  // namespace

void CharCliRequestObserve(bool follow) {
    LogPrintf(LOG_INFO, "CharCli: observer camera %s", follow ? "follows" : "free");
    const uint32_t words[] = {CHAR_C_OBSERVE_CAMERA, follow};
    ICharCliSend(words, (unsigned)std::size(words));
}

bool CharCliObservedTeamsArrived(const uint32_t* tokens, uint32_t count) {
    if (count > CHAR_OBSERVED_TEAMS || (count && !tokens)) {
        LogPrintf(LOG_WARNING, "CharCli: %u observed teams: message dropped", count);
        return false;
    }
    for (uint32_t i = 0; i < count; ++i)
        s_tokens[i] = tokens[i];
    s_count = count;
    LogPrintf(LOG_INFO, "CharCli: %u teams in view", count);
    CharCliReportObservedTeams();
    return true;
}

void CharCliReportObservedTeams() {
    // The report points at s_tokens itself, so a receiver that keeps the pointer will see the next
    // message's tokens there.
    CharCliObservedTeams report = {s_count, s_tokens};
    FrameBroadcast(UI_MSG_OBSERVED_TEAMS, &report, sizeof(report));
}

void CharCliObservedTeamsClear() {
    s_count = 0;
}

void CharCliObserveChannelRegister() {
    MsgChannelRegister(NETCLI_PROTOCOL_GAME, 0, s_observeSends, (unsigned)std::size(s_observeSends), s_observeRecvs,
                       (unsigned)std::size(s_observeRecvs));
}
