/*
 * Lays out and builds the four activation messages and plays a one-time show of two of them. Ask
 * arms the show, Send then starts both activations, and Answer logs the client's own report. A
 * definition and its builder are written separately, so their fields must be kept in the same
 * order and number.
 */
#include "tools/standin/servers/siskillmon.h"

#include <bit>

#include "tools/standin/simsgsend.h"

namespace standin {
namespace {

enum : uint32_t {
    C_CALL_SKILL = 0x2a,  // agent, skill
    S_STARTED = 0x270,    // agent, skill, seconds (f32)
    S_INSTANT = 0x271,    // agent, skill
    S_ENDED = 0x272,      // agent, skill
    S_HALTED = 0x273,     // agent, skill
};
const uint32_t v = MSG_FIELD_U32;

}  // namespace

void SkillMonClientDefs(Defs* defs) {
    const uint32_t call[] = {C_CALL_SKILL, v, v};
    defs->Add(call, 3);
}

void SkillMonServerDefs(Defs* defs) {
    const uint32_t started[] = {S_STARTED, v, v, v};
    defs->Add(started, 4);
    // These three share one layout, agent then skill; only the id differs.
    for (uint32_t id : {S_INSTANT, S_ENDED, S_HALTED}) {
        const uint32_t words[] = {id, v, v};
        defs->Add(words, 3);
    }
}

MsgBuilder SkillMonStarted(uint32_t agent, uint32_t skill, float seconds) {
    // The layout holds 32-bit words, so the float travels as its bit pattern: 60 seconds goes out
    // as 0x42700000.
    return MsgBuilder(S_STARTED).V(agent).V(skill).V(std::bit_cast<uint32_t>(seconds));
}

MsgBuilder SkillMonInstant(uint32_t agent, uint32_t skill) {
    return MsgBuilder(S_INSTANT).V(agent).V(skill);
}

MsgBuilder SkillMonEnded(uint32_t agent, uint32_t skill) {
    return MsgBuilder(S_ENDED).V(agent).V(skill);
}

MsgBuilder SkillMonHalted(uint32_t agent, uint32_t skill) {
    return MsgBuilder(S_HALTED).V(agent).V(skill);
}

void SkillMonShow::Send(Conn* conn, uint32_t player, uint32_t member,
                        const std::function<void(const std::string&)>& step) {
    // Nothing is sent before Ask or after the first run, so repeated calls are harmless; m_sent is
    // not reset.
    if (!m_asked || m_sent)
        return;
    m_sent = true;
    const MsgBuilder figure = SkillMonStarted(member, SKILLMON_MEMBER_SKILL, SKILLMON_MEMBER_SECONDS);
    const MsgBuilder own = SkillMonStarted(player, SKILLMON_PLAYER_SKILL, SKILLMON_PLAYER_SECONDS);
    conn->Send(figure.Ptr(), figure.Size());
    conn->Send(own.Ptr(), own.Size());
    step("activations");
}

bool SkillMonShow::Answer(const Message& msg, const std::function<void(const std::string&)>& step) {
    if (msg.id != C_CALL_SKILL)
        return false;
    MsgReader r(msg.memory);
    const uint32_t agent = r.V(), skill = r.V();
    step("call skill " + std::to_string(agent) + " " + std::to_string(skill));
    return true;
}

}  // namespace standin
