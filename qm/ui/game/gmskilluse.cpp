// Using a hot key of the controlled character, and the map's rules for
// which skills may be used there.
#include "base/os/win32/core/ederror.h"
#include "qm/agentview/agentview.h"
#include "qm/char/cli/charcliagent.h"
#include "qm/char/cli/charcliskill.h"
#include "qm/const/constmission.h"
#include "qm/mission/cli/missioncli.h"
#include "qm/ui/game/gmskill.h"

namespace {

const unsigned MISSION_WORD_FLAGS = 4;
const uint32_t MISSION_FLAG_NO_SPECIAL_SKILLS = 0x40000;
const uint32_t SKILLFLAG_SPECIAL_A = 0x80000, SKILLFLAG_SPECIAL_B = 0x2000000;
const unsigned SPECIAL_GROUP_FIRST = 721, SPECIAL_GROUP_LAST = 725;

}  // namespace

bool GmSkillIsAllowedHere(SkillId skill) {
    if (!skill)
        return true;
    const ConstSkill& record = ConstSkillGetData(skill);
    const unsigned mission = MissionCliGetMission();
    if (mission < MISSIONS) {
        const uint32_t flags = ConstMissionGetClientData(mission).words[MISSION_WORD_FLAGS];
        if ((flags & MISSION_FLAG_NO_SPECIAL_SKILLS) && (record.flags & (SKILLFLAG_SPECIAL_A | SKILLFLAG_SPECIAL_B)))
            return false;
        if (mission >= SPECIAL_GROUP_FIRST && mission <= SPECIAL_GROUP_LAST)
            return true;
    }
    // The account's chapter masks are not kept by the client yet: every
    // chapter counts as the account's.
    return true;
}

void GmSkillUseHotkey(AgentId agent, unsigned hotKey) {
    ASSERT(agent && hotKey < CHAR_SKILL_HOTKEYS);
    ASSERT(agent == CharCliAgentGetControlled());
    SkillId skill;
    uint32_t copy;
    CharCliSkillBarGet(agent, hotKey, &skill, &copy);
    if (!skill)
        return;
    AgentId target = 0;
    if (ConstSkillGetData(skill).targetType) {
        const AgentId selected = AvSelectGetTarget();
        target = AvValidate(selected) ? selected : 0;
    }
    CharCliSkillUse(agent, hotKey, target, false);
}
