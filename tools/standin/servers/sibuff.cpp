/*
 * Gives a player a fixed set of buffs and figures, and ends the maintained buff when the client
 * drops it. The builders turn typed values into the 32-bit fields that BuffServerDefs declares, so
 * the fields of a builder and its definition must change together. Give runs once and leaves
 * behind the agent and a flag for the maintained buff; Answer needs both to send the end of that
 * buff a single time.
 */
#include "tools/standin/servers/sibuff.h"

#include <bit>

#include "tools/standin/servers/sihud.h"
#include "tools/standin/servers/simissionfx.h"
#include "tools/standin/simsgsend.h"

namespace standin {
namespace {

enum : uint32_t {
    C_CALL_BUFF = 0x26,        // source agent, buff id
    C_CALL_EFFECT = 0x27,      // agent, skill
    C_DROP_EFFECT = 0x2f,      // buff id
    S_ADDED = 0x200,           // agent, skill, value, buff id, source agent, seconds (f32)
    S_EXTENDED = 0x201,        // buff id, value, seconds (f32)
    S_REMOVED = 0x202,         // agent, buff id
    S_UPKEEP_ADDED = 0x203,    // agent, skill, value, buff id, target agent
    S_UPKEEP_REMOVED = 0x204,  // agent, buff id
    S_COUNTER = 0x205,         // agent, counter
    S_MORALE = 0x206,          // agent, morale
    S_STAT = 0x207,            // statistic, value
    S_FACTION_MAX = 0x208,     // faction, maximum
};
const uint32_t v = MSG_FIELD_U32;

}  // namespace

void BuffClientDefs(Defs* defs) {
    // The first entry is the message id and the rest its fields; the number passed to Add counts
    // them all, so it grows with each field added.
    const uint32_t call[] = {C_CALL_BUFF, v, v};
    const uint32_t effect[] = {C_CALL_EFFECT, v, v};
    const uint32_t drop[] = {C_DROP_EFFECT, v};
    defs->Add(call, 3);
    defs->Add(effect, 3);
    defs->Add(drop, 2);
}

void BuffServerDefs(Defs* defs) {
    const uint32_t added[] = {S_ADDED, v, v, v, v, v, v};
    const uint32_t extended[] = {S_EXTENDED, v, v, v};
    const uint32_t removed[] = {S_REMOVED, v, v};
    const uint32_t upkeep[] = {S_UPKEEP_ADDED, v, v, v, v, v};
    const uint32_t upkeepRemoved[] = {S_UPKEEP_REMOVED, v, v};
    const uint32_t counter[] = {S_COUNTER, v, v};
    const uint32_t morale[] = {S_MORALE, v, v};
    const uint32_t stat[] = {S_STAT, v, v};
    const uint32_t factionMax[] = {S_FACTION_MAX, v, v};
    defs->Add(stat, 3);
    defs->Add(factionMax, 3);
    defs->Add(added, 7);
    defs->Add(extended, 4);
    defs->Add(removed, 3);
    defs->Add(upkeep, 6);
    defs->Add(upkeepRemoved, 3);
    defs->Add(counter, 3);
    defs->Add(morale, 3);
}

MsgBuilder BuffAdded(uint32_t agent, uint32_t skill, int32_t value, uint32_t buffId, uint32_t source, float seconds) {
    // The value's sign survives the cast as its bit pattern, and bit_cast carries the float's bits
    // instead of rounding it to an integer: 60 seconds travel as 0x42700000.
    return MsgBuilder(S_ADDED).V(agent).V(skill).V((uint32_t)value).V(buffId).V(source).V(std::bit_cast<uint32_t>(seconds));
}

MsgBuilder BuffRemoved(uint32_t agent, uint32_t buffId) {
    return MsgBuilder(S_REMOVED).V(agent).V(buffId);
}

MsgBuilder BuffUpkeepAdded(uint32_t agent, uint32_t skill, int32_t value, uint32_t buffId, uint32_t target) {
    return MsgBuilder(S_UPKEEP_ADDED).V(agent).V(skill).V((uint32_t)value).V(buffId).V(target);
}

MsgBuilder BuffUpkeepRemoved(uint32_t agent, uint32_t buffId) {
    return MsgBuilder(S_UPKEEP_REMOVED).V(agent).V(buffId);
}

MsgBuilder BuffCounter(uint32_t agent, uint32_t counter) {
    return MsgBuilder(S_COUNTER).V(agent).V(counter);
}

MsgBuilder BuffMorale(uint32_t agent, int32_t morale) {
    // Morale is signed, so a negative one would travel as its two's complement bits.
    return MsgBuilder(S_MORALE).V(agent).V((uint32_t)morale);
}

MsgBuilder BuffStat(uint32_t stat, uint32_t value) {
    return MsgBuilder(S_STAT).V(stat).V(value);
}

MsgBuilder BuffFactionMax(uint32_t faction, uint32_t max) {
    return MsgBuilder(S_FACTION_MAX).V(faction).V(max);
}

void BuffBook::Give(Conn* conn, uint32_t player, uint32_t target, const std::function<void(const std::string&)>& step) {
    // Later calls do nothing, not even report the step, so the caller may repeat them; a different
    // player or target is then ignored.
    if (m_given)
        return;
    m_given = true;
    // Kept for Answer, since a drop request names the buff and not the agent.
    m_agent = player;
    for (const BuffGiven& b : BUFFS_GIVEN) {
        // A timed buff is sent with source 0 and an untimed one with the target as its source:
        // 102, at 60 seconds, gets 0, while 101, 103 and 104 name the target.
        const MsgBuilder msg = BuffAdded(player, b.skill, b.value, b.buffId, b.seconds > 0 ? 0 : target, b.seconds);
        conn->Send(msg.Ptr(), msg.Size());
    }
    const MsgBuilder morale = BuffMorale(player, BUFF_MORALE), counter = BuffCounter(player, BUFF_COUNTER);
    conn->Send(morale.Ptr(), morale.Size());
    conn->Send(counter.Ptr(), counter.Size());
    const MsgBuilder upkeep = BuffUpkeepAdded(player, BUFF_UPKEEP_SKILL, 1, BUFF_UPKEEP_ID, target);
    conn->Send(upkeep.Ptr(), upkeep.Size());
    // From here a drop of BUFF_UPKEEP_ID is answered with its end.
    m_upkeep = true;
    MissionFxGive(conn, player, target);
    const MsgBuilder experience = HudExperience(HUD_EXPERIENCE, HUD_LEVEL, HUD_LEVEL_START, HUD_LEVEL_END);
    conn->Send(experience.Ptr(), experience.Size());
    for (const auto& stat : BUFF_STATS_GIVEN) {
        const MsgBuilder msg = BuffStat(stat[0], stat[1]);
        conn->Send(msg.Ptr(), msg.Size());
    }
    // The bound must equal the number of entries in BUFF_FACTION_MAX; a larger one would read past
    // the array.
    for (uint32_t faction = 0; faction < 4; ++faction) {
        const MsgBuilder msg = BuffFactionMax(faction, BUFF_FACTION_MAX[faction]);
        conn->Send(msg.Ptr(), msg.Size());
    }
    step("buffs");
}

bool BuffBook::Answer(Conn* conn, const Message& msg, const std::function<void(const std::string&)>& step) {
    MsgReader r(msg.memory);
    switch (msg.id) {
    // The two reports are claimed and logged without reading their fields, and nothing is sent
    // back.
    case C_CALL_BUFF: step("call buff"); return true;
    case C_CALL_EFFECT: step("call effect"); return true;
    case C_DROP_EFFECT: {
        const uint32_t buffId = r.V();
        step("drop buff " + std::to_string(buffId));
        // The flag makes the end go out once: the first drop of 201 is answered, a second is just
        // logged. A drop of another id, such as 101, is also claimed and logged, with no message
        // to the client.
        if (m_upkeep && buffId == BUFF_UPKEEP_ID) {
            m_upkeep = false;
            const MsgBuilder removed = BuffUpkeepRemoved(m_agent, buffId);
            conn->Send(removed.Ptr(), removed.Size());
        }
        return true;
    }
    default: return false;
    }
}

}  // namespace standin
