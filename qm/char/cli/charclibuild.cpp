// The agents' attributes and professions the skill lists group by.
#include "qm/char/cli/charclibuild.h"

#include <map>
#include <vector>

#include "base/os/win32/core/ederror.h"
#include "base/rtl/log.h"
#include "engine/frame/frame.h"
#include "qm/const/constchar.h"

namespace {

struct Build {
    CharCliProfessions professions = {CHAR_PROFESSION_NONE, CHAR_PROFESSION_NONE};
};
// An agent gets an entry when its first professions are accepted. Readers use find, not [], so
// asking about an unknown agent adds nothing.
std::map<AgentId, Build> s_builds;
std::vector<CharCliOwnedSkill> s_owned;

}  // namespace

CharCliProfessions CharCliBuildGetProfessions(AgentId agent) {
    auto found = s_builds.find(agent);
    return found == s_builds.end() ? CharCliProfessions{CHAR_PROFESSION_NONE, CHAR_PROFESSION_NONE}
                                   : found->second.professions;
}

// The equality test leaves out CHAR_PROFESSION_NONE, so an agent with neither profession does not
// count as having the same one twice. A refusal leaves the earlier pair in place.
bool CharCliBuildSetProfessions(AgentId agent, uint32_t primary, uint32_t secondary) {
    if (!agent || primary >= CHAR_PROFESSIONS || secondary >= CHAR_PROFESSIONS ||
        (secondary != CHAR_PROFESSION_NONE && secondary == primary)) {
        LogPrintf(LOG_WARNING, "CharCli: professions %u/%u of agent %u refused, the message dropped", primary, secondary,
                  agent);
        return false;
    }
    s_builds[agent].professions = {primary, secondary};
    return true;
}

// The test of agent sits inside the walk so that 0 does not match a hero whose own agent is still
// 0; such a call runs to the end and gives null.
const CharCliHero* CharCliHeroFindByAgent(AgentId agent) {
    unsigned cursor = 0;
    while (const CharCliHero* hero = CharCliHeroEnum(&cursor))
        if (agent && hero->agent == agent)
            return hero;
    return nullptr;
}

// The cursor is the index of the next entry. The pointer leads into s_owned itself, so it must not
// be kept across a new list or a reset.
const CharCliOwnedSkill* CharCliSkillEnumOwned(unsigned* cursor) {
    ASSERT(cursor);
    return *cursor < s_owned.size() ? &s_owned[(*cursor)++] : nullptr;
}

// Everything is checked before the old list is touched: if the second of two skills has 0 copies,
// neither is taken and the old list stays. A count of 0 is accepted, even with a null pointer, and
// empties the list.
bool CharCliSkillSetOwned(unsigned count, const CharCliOwnedSkill skills[]) {
    bool ok = count <= CHAR_OWNED_SKILLS_MAX && (skills || !count);
    for (unsigned i = 0; ok && i < count; ++i)
        ok = skills[i].skill && skills[i].skill < SKILLS && skills[i].copies;
    if (!ok) {
        LogPrintf(LOG_WARNING, "CharCli: %u owned skills refused", count);
        return false;
    }
    s_owned.assign(skills, skills + count);
    FrameBroadcast(UI_MSG_OWNED_SKILLS, nullptr, 0);
    return true;
}

// Duplicates are not refused on entry; for a skill listed twice this gives the first entry's
// copies, not the sum.
uint32_t CharCliSkillGetOwnedCopies(SkillId skill) {
    for (const CharCliOwnedSkill& owned : s_owned)
        if (owned.skill == skill)
            return owned.copies;
    return 0;
}

void CharCliBuildReset() {
    s_builds.clear();
    s_owned.clear();
    CharCliAttribReset();
}
