// The skill lists' hooks into the game view, and their states per map.
#include "qm/ui/game/gmskilllist.h"

#include "qm/ui/game/controls/gmctlsklist.h"
#include "qm/ui/game/controls/gmctlsklistcontext.h"
#include "qm/ui/game/gmskill.h"
#include "qm/ui/game/gmskilltip.h"

namespace {

const unsigned TEXT_EMPTY = 1;

unsigned TypeText(SkillId skill) {
    return GmSkillGetTypeTextId(skill, true);
}
// The attributes' and titles' names are not in the client's tables yet.
unsigned NoName(unsigned) {
    return TEXT_EMPTY;
}
void Tip(FrameId owner, SkillId skill, AgentId user) {
    GmSkillTipSet(owner, {skill, 0, user ? 0u : 1u, user, 0});
}
const GmCtlSkillListHooks HOOKS = {GmSkillIsAllowedHere, TypeText, NoName, NoName, Tip};

}  // namespace

void GmSkillListViewStart() {
    GmCtlSkillListSetHooks(&HOOKS);
    SkillListContextReset();
    SkillListContextLoad();
}
