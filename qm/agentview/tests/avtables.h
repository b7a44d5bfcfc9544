// The constant tables the agent views' tests read: a mission's flags and a
// glow, a chunk of rows {index, words...}, skills written field by field at
// their offsets, loaded through the constant tables' own test writers (in a
// file of their own: those writers' names clash with the recording device's).
#pragma once

#include <cstdint>
#include <vector>

#include "qm/const/constskill.h"

namespace avtest {

bool LoadTables(unsigned mission, uint32_t missionFlags, unsigned glow, uint32_t glowColor);
bool LoadTableRows(uint32_t chunk, const std::vector<std::vector<uint32_t>>& rows);

struct TestSkill {
    SkillId id;
    uint32_t type;
    uint32_t flags;
    float seconds;
    uint32_t animation;  // a base id; 0 none
    uint32_t effect = CONST_SKILL_EFFECT_NONE;
    uint8_t streak = 0;
};
bool LoadSkills(const std::vector<TestSkill>& skills);

}  // namespace avtest
