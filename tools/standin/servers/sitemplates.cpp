/*
 * Answers the three messages that apply a build template: secondary profession, attributes and
 * skill bar. TemplatesAnswer logs each through step, checks whose agent it names, and replies with
 * the new state or passes the skills to the SkillBook. A refused request still returns true,
 * because false means only that the message is of another kind.
 */
#include "tools/standin/servers/sitemplates.h"

#include <vector>

#include "tools/standin/servers/siattrib.h"
#include "tools/standin/servers/sichar.h"
#include "tools/standin/simsgsend.h"

namespace standin {
namespace {

enum : uint32_t {
    C_ATTRIB_SET = 0x10,        // agent, count, 12 attributes, 12 ranks
    C_CHANGE_SECONDARY = 0x47,  // agent, profession
    C_SKILL_BAR_LOAD = 0x63,    // agent, 8 skills
};
const uint32_t v = MSG_FIELD_U32;
const unsigned ATTRIBS = 12;
const uint32_t SKILL_NO_PRIMARY = ~0u;  // an agent the stand-in keeps no professions of

}  // namespace

void TemplatesClientDefs(Defs* defs) {
    const uint32_t load[] = {C_SKILL_BAR_LOAD, v, v, v, v, v, v, v, v, v};
    const uint32_t attribs[] = {C_ATTRIB_SET, v, v, v, v, v, v, v, v, v, v, v, v, v,
                                v, v, v, v, v, v, v, v, v, v, v, v, v};
    const uint32_t secondary[] = {C_CHANGE_SECONDARY, v, v};
    defs->Add(load, 10);
    defs->Add(attribs, 27);
    defs->Add(secondary, 3);
}

bool TemplatesAnswer(Conn* conn, const Message& msg, uint32_t agent, uint32_t primary, SkillBook* skills,
                     const std::function<void(const std::string&)>& step,
                     const std::vector<std::pair<uint32_t, uint32_t>>& heroes) {
    MsgReader r(msg.memory);
    switch (msg.id) {
    case C_CHANGE_SECONDARY: {
        const uint32_t who = r.V(), secondary = r.V();
        step("template secondary " + std::to_string(secondary));
        // Starts from the player's own primary; a matching hero below overrides it. An agent that
        // is neither keeps SKILL_NO_PRIMARY and gets no reply.
        uint32_t whose = who == agent ? primary : SKILL_NO_PRIMARY;
        for (const auto& [hero, heroPrimary] : heroes)
            if (hero == who) {
                step("hero " + std::to_string(who) + " secondary " + std::to_string(secondary));
                whose = heroPrimary;
            }
        // The secondary must lie in 0 to 10 and differ from the primary: a hero of primary 3
        // asking for 3 gets nothing, asking for 4 gets its professions.
        if (whose == SKILL_NO_PRIMARY || secondary > 10 || secondary == whose)
            return true;
        const MsgBuilder professions = CharProfessions(who, whose, secondary);
        conn->Send(professions.Ptr(), professions.Size());
        return true;
    }
    case C_ATTRIB_SET: {
        const uint32_t who = r.V(), count = r.V();
        uint32_t ids[ATTRIBS], ranks[ATTRIBS];
        // All 12 ids are read whatever the count, since the ranks start only after the twelfth.
        for (uint32_t& id : ids)
            id = r.V();
        for (uint32_t& rank : ranks)
            rank = r.V();
        step("template attributes " + std::to_string(count));
        // A count above 12 would read past the end of ids and ranks, so such a request is dropped.
        if (who != agent || count > ATTRIBS)
            return true;
        std::vector<AttribGiven> given;
        for (unsigned i = 0; i < count; ++i)
            given.push_back({ids[i], ranks[i], (int32_t)ranks[i]});
        const MsgBuilder list = AttribList(agent, 0, ATTRIB_POINTS_TOTAL, given);
        conn->Send(list.Ptr(), list.Size());
        return true;
    }
    case C_SKILL_BAR_LOAD: {
        const uint32_t who = r.V();
        step("template skills");
        if (who != agent)
            return true;
        // Each pass takes the next skill word, so the message's order is the hot key order.
        for (unsigned hotKey = 0; hotKey < SKILL_HOTKEYS; ++hotKey)
            skills->Set(conn, hotKey, r.V());
        return true;
    }
    default: return false;
    }
}

}  // namespace standin
