// The skill tip: the tooltip over a skill, its name and its description
// (the concise one while the player prefers it).
#pragma once

#include <cstdint>

#include "base/rtl/array.h"

#include "engine/agent/agent.h"
#include "engine/frame/frame.h"
#include "qm/const/constskill.h"

// The tip's create record.
const uint32_t GM_SKILL_TIP_HINT_DISABLE = 0x1;
const uint32_t GM_SKILL_TIP_HINT_ENABLE = 0x2;
struct GmSkillTipCreate {
    SkillId skill;   // not 0
    uint32_t flags;  // GM_SKILL_TIP_HINT_*, one at most
    uint32_t powerType;
    AgentId agent;
    uint32_t rank;
};
static_assert(sizeof(GmSkillTipCreate) == 20);

// The coded text of the tip into the buffer.
const wchar_t* GmSkillTipText(const GmSkillTipCreate& tip, TArray<wchar_t>* buffer);
// The owner shows the skill's tip while the mouse is over it.
void GmSkillTipSet(FrameId owner, const GmSkillTipCreate& tip);
