// The buff channel: the buffs, the maintained buffs, the counters and the
// morale the server reports, the character's statistics and faction maxima,
// and the reports and drops the player asks for.
#include <bit>
#include <iterator>

#include "base/rtl/log.h"
#include "net/msg/msgchannel.h"
#include "net/msg/msgconn.h"
#include "qm/char/cli/charclibuff.h"
#include "qm/char/cli/charcliint.h"
#include "qm/net/cli/netcli.h"

namespace {

// The project's own ids of the server's messages.
enum : uint32_t {
    BUFF_S_ADDED = 0x200,          // agent, skill, value, buff id, source agent, duration (f32 s)
    BUFF_S_EXTENDED = 0x201,       // buff id, value, duration (f32 s)
    BUFF_S_REMOVED = 0x202,        // agent, buff id
    BUFF_S_UPKEEP_ADDED = 0x203,   // agent, skill, value, buff id, target agent
    BUFF_S_UPKEEP_REMOVED = 0x204,  // agent, buff id
    BUFF_S_COUNTER = 0x205,        // agent, counter
    BUFF_S_MORALE = 0x206,         // agent, morale (i32)
    BUFF_S_STAT = 0x207,           // statistic, value
    BUFF_S_FACTION_MAX = 0x208,    // faction, maximum
    BUFF_C_CALL_BUFF = 0x26,       // source agent, buff id
    BUFF_C_CALL_EFFECT = 0x27,     // agent, skill
    BUFF_C_DROP_EFFECT = 0x2f,     // buff id
};

using msgfield::V;

// Steps over the message's leading 32-bit word, the place the id takes in the definitions below,
// so that w[0] in a handler is the first field listed beside that id in the enum.
const uint32_t* Words(const void* msg) {
    return (const uint32_t*)msg + 1;
}

// The agent selects whose list the buff joins and the other five words fill the buff in wire
// order, with a closing 0 that no word supplies. The duration's bits are reinterpreted, not
// converted: the word 0x40A00000 becomes 5.0 seconds, where a plain cast to float would give
// 1084227584.
int OnAdded(const void* msg, uintptr_t) {
    const uint32_t* w = Words(msg);
    CharCliBuffAddTarget(w[0], {w[1], (int32_t)w[2], w[3], w[4], std::bit_cast<float>(w[5]), 0});
    return 1;
}

// The first word here is the buff id, not an agent, so the store has to find the buff from its id
// alone.
int OnExtended(const void* msg, uintptr_t) {
    const uint32_t* w = Words(msg);
    CharCliBuffExtend(w[0], (int32_t)w[1], std::bit_cast<float>(w[2]));
    return 1;
}

int OnRemoved(const void* msg, uintptr_t) {
    const uint32_t* w = Words(msg);
    CharCliBuffRemoveTarget(w[0], w[1]);
    return 1;
}

// The fifth word is the target agent, where OnAdded has the source, and no duration follows: the
// list belongs to the agent that maintains the buff.
int OnUpkeepAdded(const void* msg, uintptr_t) {
    const uint32_t* w = Words(msg);
    CharCliBuffAddSource(w[0], {w[1], (int32_t)w[2], w[3], w[4]});
    return 1;
}

int OnUpkeepRemoved(const void* msg, uintptr_t) {
    const uint32_t* w = Words(msg);
    CharCliBuffRemoveSource(w[0], w[1]);
    return 1;
}

int OnCounter(const void* msg, uintptr_t) {
    const uint32_t* w = Words(msg);
    CharCliAgentSetCounter(w[0], w[1]);
    return 1;
}

// Morale can be negative, so the word is read as signed: 0xFFFFFFF1 arrives as -15.
int OnMorale(const void* msg, uintptr_t) {
    const uint32_t* w = Words(msg);
    CharCliAgentSetMorale(w[0], (int32_t)w[1]);
    return 1;
}

int OnStat(const void* msg, uintptr_t) {
    const uint32_t* w = Words(msg);
    CharCliStatSet(w[0], w[1]);
    return 1;
}

int OnFactionMax(const void* msg, uintptr_t) {
    const uint32_t* w = Words(msg);
    CharCliFactionSetMax(w[0], w[1]);
    return 1;
}

// Each definition is the message's id and one V for each word its handler reads. The two must
// change together: OnAdded reads w[0] to w[5], hence six V here.
const uint32_t sAdded[] = {BUFF_S_ADDED, V, V, V, V, V, V};
const uint32_t sExtended[] = {BUFF_S_EXTENDED, V, V, V};
const uint32_t sRemoved[] = {BUFF_S_REMOVED, V, V};
const uint32_t sUpkeepAdded[] = {BUFF_S_UPKEEP_ADDED, V, V, V, V, V};
const uint32_t sUpkeepRemoved[] = {BUFF_S_UPKEEP_REMOVED, V, V};
const uint32_t sCounter[] = {BUFF_S_COUNTER, V, V};
const uint32_t sMorale[] = {BUFF_S_MORALE, V, V};
const uint32_t sStat[] = {BUFF_S_STAT, V, V};
const uint32_t sFactionMax[] = {BUFF_S_FACTION_MAX, V, V};

// The word arrays built in the requests below must match these in order and count, id included:
// three words for either call, two for the drop.
const uint32_t cCallBuff[] = {BUFF_C_CALL_BUFF, V, V};
const uint32_t cCallEffect[] = {BUFF_C_CALL_EFFECT, V, V};
const uint32_t cDropEffect[] = {BUFF_C_DROP_EFFECT, V};

// Takes the length from the array itself, so a field added to a definition is counted without
// further edits. It needs the array's name; std::size does not accept a pointer.
#define BUFF_SEND(def) {def, (unsigned)std::size(def)}
const MsgSendDef s_buffSends[] = {BUFF_SEND(cCallBuff), BUFF_SEND(cCallEffect), BUFF_SEND(cDropEffect)};
#undef BUFF_SEND

#define BUFF_RECV(def, handler) {def, (unsigned)std::size(def), handler}
// Ties each definition to the handler that knows its field order; a pair mixed up here would still
// compile, since the handlers share one signature.
const MsgRecvDef s_buffRecvs[] = {
    BUFF_RECV(sAdded, OnAdded),         BUFF_RECV(sExtended, OnExtended), BUFF_RECV(sRemoved, OnRemoved),
    BUFF_RECV(sUpkeepAdded, OnUpkeepAdded), BUFF_RECV(sUpkeepRemoved, OnUpkeepRemoved),
    BUFF_RECV(sCounter, OnCounter),     BUFF_RECV(sMorale, OnMorale),
    BUFF_RECV(sStat, OnStat),           BUFF_RECV(sFactionMax, OnFactionMax),
};
#undef BUFF_RECV

// Accepts 1 to limit - 1. Zero and anything from the limit up are logged, with the caller's phrase
// in the line, and the caller then returns without sending.
bool Valid(uint32_t id, uint32_t limit, const char* what) {
    if (id && id < limit)
        return true;
    LogPrintf(LOG_ERROR, "CharCli: %s %u not sent", what, id);
    return false;
}

}  // namespace

// Gives out the same static table that the registration uses, so the pointer stays good for the
// whole run.
const MsgRecvDef* CharCliBuffChannelGetRecvDefs(unsigned* count) {
    *count = (unsigned)std::size(s_buffRecvs);
    return s_buffRecvs;
}

void CharCliBuffChannelRegister() {
    MsgChannelRegister(NETCLI_PROTOCOL_GAME, 0, s_buffSends, (unsigned)std::size(s_buffSends), s_buffRecvs,
                       (unsigned)std::size(s_buffRecvs));
}

// The agent is tested first and a bad one ends the test, so a request with both ids bad logs one
// line, about the agent.
void CharCliRequestCallEffect(AgentId agent, SkillId skill) {
    if (!Valid(agent, AGENT_ID_LIMIT, "call of the effect on agent") || !Valid(skill, SKILLS, "call of the effect of skill"))
        return;
    const uint32_t words[] = {BUFF_C_CALL_EFFECT, agent, skill};
    ICharCliSend(words, (unsigned)std::size(words));
}

void CharCliRequestCallBuff(AgentId source, uint32_t buffId) {
    if (!Valid(source, AGENT_ID_LIMIT, "call of a buff of agent") || !Valid(buffId, CHAR_BUFF_ID_LIMIT, "call of buff"))
        return;
    const uint32_t words[] = {BUFF_C_CALL_BUFF, source, buffId};
    ICharCliSend(words, (unsigned)std::size(words));
}

// Unlike the two calls, the drop names no agent: the buff id is all that is sent.
void CharCliRequestDropEffect(uint32_t buffId) {
    if (!Valid(buffId, CHAR_BUFF_ID_LIMIT, "drop of buff"))
        return;
    const uint32_t words[] = {BUFF_C_DROP_EFFECT, buffId};
    ICharCliSend(words, (unsigned)std::size(words));
}
