/*
 * Keeps one player's skill bar and answers the client's skill messages from it. Enter sends the
 * bar and notes whether the map is an outpost, which then decides how Answer behaves: bar changes
 * take effect only in an outpost, recharge and adrenaline go out only elsewhere. The builders
 * write their fields in the order the server rows declare, and Answer reports each message it
 * recognises through step before acting on it.
 */
#include "tools/standin/servers/siskill.h"
#include "tools/standin/simsgsend.h"

namespace standin {
namespace {

enum : uint32_t {
    C_SKILL_USE_INSTANT = 0x2d,  // skill, copy, target, report
    C_SKILL_USE = 0x4c,          // the same
    C_SKILL_BAR_SET = 0x62,      // agent, hot key, skill, copy
    C_SKILL_BAR_SWAP = 0x64,     // agent, skill 1, copy 1, skill 2, copy 2
    C_SKILL_BAR_MOVE = 0x65,     // agent, skill, copy, other hot key
    S_SKILL_BAR = 0x1d0,         // agent, 8 skills
    S_SKILL_RECHARGE = 0x1d1,    // agent, skill, copy, ms
    S_SKILL_ADRENALINE = 0x1d2,  // agent, hot key, adrenaline
    S_SKILL_ACTIVE = 0x1d3,      // agent, hot key
};
const uint32_t v = MSG_FIELD_U32;

}  // namespace

void SkillClientDefs(Defs* defs) {
    const uint32_t use[] = {C_SKILL_USE_INSTANT, v, v, v, v};
    const uint32_t use2[] = {C_SKILL_USE, v, v, v, v};
    const uint32_t set[] = {C_SKILL_BAR_SET, v, v, v, v};
    const uint32_t swap[] = {C_SKILL_BAR_SWAP, v, v, v, v, v};
    const uint32_t move[] = {C_SKILL_BAR_MOVE, v, v, v, v};
    defs->Add(use, 5);
    defs->Add(use2, 5);
    defs->Add(set, 5);
    defs->Add(swap, 6);
    defs->Add(move, 5);
}

void SkillServerDefs(Defs* defs) {
    // The id, the agent and eight skills make the 10 counted below; the row has to grow with
    // SKILL_HOTKEYS, since SkillBar writes that many skills.
    const uint32_t bar[] = {S_SKILL_BAR, v, v, v, v, v, v, v, v, v};
    const uint32_t recharge[] = {S_SKILL_RECHARGE, v, v, v, v};
    const uint32_t adrenaline[] = {S_SKILL_ADRENALINE, v, v, v};
    const uint32_t active[] = {S_SKILL_ACTIVE, v, v};
    defs->Add(bar, 10);
    defs->Add(recharge, 5);
    defs->Add(adrenaline, 4);
    defs->Add(active, 3);
}

MsgBuilder SkillBar(uint32_t agent, const uint32_t skills[SKILL_HOTKEYS]) {
    MsgBuilder b(S_SKILL_BAR);
    b.V(agent);
    for (unsigned i = 0; i < SKILL_HOTKEYS; ++i)
        b.V(skills[i]);
    return b;
}

MsgBuilder SkillRecharge(uint32_t agent, uint32_t skill, uint32_t copy, uint32_t ms) {
    return MsgBuilder(S_SKILL_RECHARGE).V(agent).V(skill).V(copy).V(ms);
}

MsgBuilder SkillAdrenaline(uint32_t agent, uint32_t hotKey, uint32_t adrenaline) {
    return MsgBuilder(S_SKILL_ADRENALINE).V(agent).V(hotKey).V(adrenaline);
}

MsgBuilder SkillActive(uint32_t agent, uint32_t hotKey) {
    return MsgBuilder(S_SKILL_ACTIVE).V(agent).V(hotKey);
}

void SkillBook::Enter(Conn* conn, uint32_t agent, bool outpost) {
    // Defaults are loaded only for a different agent, so entering again with the same one keeps
    // the changes made in an outpost.
    if (m_agent != agent)
        for (unsigned i = 0; i < SKILL_HOTKEYS; ++i)
            m_skills[i] = SKILL_BAR[i];
    m_agent = agent;
    m_outpost = outpost;
    const MsgBuilder bar = SkillBar(agent, m_skills);
    conn->Send(bar.Ptr(), bar.Size());
}

void SkillBook::Set(Conn* conn, unsigned hotKey, uint32_t skill) {
    if (hotKey >= SKILL_HOTKEYS)
        return;
    m_skills[hotKey] = skill;
    const MsgBuilder bar = SkillBar(m_agent, m_skills);
    conn->Send(bar.Ptr(), bar.Size());
}

bool SkillBook::Answer(Conn* conn, const Message& msg, const std::function<void(const std::string&)>& step) {
    MsgReader r(msg.memory);
    switch (msg.id) {
    case C_SKILL_USE_INSTANT:
    case C_SKILL_USE: {
        const uint32_t skill = r.V(), copy = r.V();
        // A held use of the bar's last skill, outside an outpost, gets no recharge or adrenaline
        // reply. The match is by skill id, so with the default bar it is skill 8.
        if (m_held && !m_outpost && skill == m_skills[SKILL_HOTKEYS - 1]) {
            step("skill " + std::to_string(skill) + " held");
            const MsgBuilder active = SkillActive(m_agent, SKILL_HOTKEYS - 1);
            conn->Send(active.Ptr(), active.Size());
            return true;
        }
        step("skill " + std::to_string(skill));
        if (m_outpost)
            return true;
        const MsgBuilder recharge = SkillRecharge(m_agent, skill, copy, SKILL_RECHARGE_MS);
        conn->Send(recharge.Ptr(), recharge.Size());
        // Tops out at the cap: uses give 10, 20 and so on to 90 on the ninth, and a tenth stays at
        // 90.
        m_adrenaline = m_adrenaline + SKILL_ADRENALINE_GAIN < SKILL_ADRENALINE_CAP ? m_adrenaline + SKILL_ADRENALINE_GAIN
                                                                                   : SKILL_ADRENALINE_CAP;
        const MsgBuilder adrenaline = SkillAdrenaline(m_agent, SKILL_ADRENALINE_HOTKEY, m_adrenaline);
        conn->Send(adrenaline.Ptr(), adrenaline.Size());
        return true;
    }
    case C_SKILL_BAR_SET: {
        const uint32_t agent = r.V(), hotKey = r.V(), skill = r.V();
        step("skill bar set");
        // Outside an outpost, or for another agent, the request is still consumed and its step
        // noted, but the bar stays as it was.
        if (!m_outpost || agent != m_agent)
            return true;
        Set(conn, hotKey, skill);
        return true;
    }
    case C_SKILL_BAR_SWAP:
    case C_SKILL_BAR_MOVE: {
        const uint32_t agent = r.V(), skill = r.V();
        // Skips the copy field so that the next read gets the second skill of a swap, or the
        // target hot key of a move.
        r.V();
        const uint32_t other = r.V();
        step(msg.id == C_SKILL_BAR_SWAP ? "skill bar swap" : "skill bar move");
        if (!m_outpost || agent != m_agent)
            return true;
        unsigned a = SKILL_HOTKEYS;
        for (unsigned i = 0; i < SKILL_HOTKEYS; ++i)
            if (m_skills[i] == skill && a == SKILL_HOTKEYS)
                a = i;
        unsigned b = SKILL_HOTKEYS;
        // A move names its slot directly, while a swap searches for the second skill. Passing over
        // slot a lets a swap of two equal skills find the other copy: skill 3 in slots 2 and 5
        // gives a = 2 and b = 5.
        if (msg.id == C_SKILL_BAR_MOVE)
            b = other;
        else
            for (unsigned i = 0; i < SKILL_HOTKEYS; ++i)
                if (m_skills[i] == other && i != a && b == SKILL_HOTKEYS)
                    b = i;
        // Both must be real slots, or nothing changes. A move exchanges too: skill 1 moved from
        // slot 0 to 7 of the default bar leaves skill 8 in slot 0.
        if (a < SKILL_HOTKEYS && b < SKILL_HOTKEYS) {
            const uint32_t t = m_skills[a];
            m_skills[a] = m_skills[b];
            m_skills[b] = t;
        }
        return true;
    }
    default: return false;
    }
}

}  // namespace standin
