// The activation channel: the server's reports of skills being activated,
// used at once, ended and halted, and the player's report of a skill to the
// party.
#include <bit>
#include <iterator>

#include "base/rtl/log.h"
#include "net/msg/msgchannel.h"
#include "qm/char/cli/charcliactivity.h"
#include "qm/char/cli/charcliint.h"
#include "qm/net/cli/netcli.h"

namespace {

// The project's own ids of the server's messages.
enum : uint32_t {
    ACTIVATION_S_STARTED = 0x270,  // agent, skill, seconds (f32)
    ACTIVATION_S_INSTANT = 0x271,  // agent, skill
    ACTIVATION_S_ENDED = 0x272,    // agent, skill
    ACTIVATION_S_HALTED = 0x273,   // agent, skill
    ACTIVATION_C_CALL_SKILL = 0x2a,  // agent, skill
};

using msgfield::V;

// Skips the message id, so index 0 is the first field after it, here the agent in each report.
const uint32_t* Words(const void* msg) {
    return (const uint32_t*)msg + 1;
}

int OnStarted(const void* msg, uintptr_t) {
    const uint32_t* w = Words(msg);
    // The word holds the bits of a float, so it is reinterpreted and not converted: 0x3F800000
    // becomes 1.0, where a conversion would give 1065353216. The result is ignored because a
    // refused report has already been logged.
    CharCliActivationStart(w[0], w[1], std::bit_cast<float>(w[2]));
    return 1;
}

int OnInstant(const void* msg, uintptr_t) {
    CharCliActivationInstant(Words(msg)[0], Words(msg)[1]);
    return 1;
}

int OnEnded(const void* msg, uintptr_t) {
    CharCliActivationEnd(Words(msg)[0], Words(msg)[1]);
    return 1;
}

int OnHalted(const void* msg, uintptr_t) {
    CharCliActivationHalt(Words(msg)[0], Words(msg)[1]);
    return 1;
}

// One V for each word the handler reads. OnStarted goes up to w[2], so it needs three where the
// others need two; a handler that reads further needs its definition extended too.
const uint32_t sStarted[] = {ACTIVATION_S_STARTED, V, V, V};
const uint32_t sInstant[] = {ACTIVATION_S_INSTANT, V, V};
const uint32_t sEnded[] = {ACTIVATION_S_ENDED, V, V};
const uint32_t sHalted[] = {ACTIVATION_S_HALTED, V, V};
const uint32_t cCallSkill[] = {ACTIVATION_C_CALL_SKILL, V, V};

// The only message this channel sends; its fields must keep the order of the words in
// CharCliRequestCallSkill.
const MsgSendDef s_activitySends[] = {{cCallSkill, (unsigned)std::size(cCallSkill)}};

#define ACTIVATION_RECV(def, handler) {def, (unsigned)std::size(def), handler}
const MsgRecvDef s_activityRecvs[] = {
    ACTIVATION_RECV(sStarted, OnStarted), ACTIVATION_RECV(sInstant, OnInstant),
    ACTIVATION_RECV(sEnded, OnEnded),     ACTIVATION_RECV(sHalted, OnHalted),
};
#undef ACTIVATION_RECV

}  // namespace

// Gives access to the registered table itself, not to a copy. The count is written
// unconditionally, so it must not be null.
const MsgRecvDef* CharCliActivationChannelGetRecvDefs(unsigned* count) {
    *count = (unsigned)std::size(s_activityRecvs);
    return s_activityRecvs;
}

void CharCliActivationChannelRegister() {
    MsgChannelRegister(NETCLI_PROTOCOL_GAME, 0, s_activitySends, (unsigned)std::size(s_activitySends), s_activityRecvs,
                       (unsigned)std::size(s_activityRecvs));
}

void CharCliRequestCallSkill(AgentId agent, SkillId skill) {
    // Only the ranges are tested. Unlike the incoming reports, a call for an agent that is not in
    // the world is still sent.
    if (!agent || agent >= AGENT_ID_LIMIT || !skill || skill >= SKILLS) {
        LogPrintf(LOG_ERROR, "CharCli: call of skill %u of agent %u not sent", skill, agent);
        return;
    }
    const uint32_t words[] = {ACTIVATION_C_CALL_SKILL, agent, skill};
    ICharCliSend(words, (unsigned)std::size(words));
}
