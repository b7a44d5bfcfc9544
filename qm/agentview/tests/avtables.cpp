/*
 * Wraps rows of words into constant-table containers and returns what LoadGuarded says of them;
 * skills are first laid out word by word, then take the same path as other rows.
 */
#include "qm/agentview/tests/avtables.h"

#include <bit>

#include "qm/const/tests/consttest.h"

namespace avtest {

// Both chunks go into one container, so a single load carries the mission and the glow.
bool LoadTables(unsigned mission, uint32_t missionFlags, unsigned glow, uint32_t glowColor) {
    const MissionRow row = {mission, {{CONST_MISSION_WORD_FLAGS, missionFlags}}};
    return LoadGuarded(Container({{CONST_CHUNK_MISSIONS, MissionsChunk({row})},
                                  {CONST_CHUNK_GLOWS, Rows({{glow, 0, glowColor}})}}));
}

bool LoadTableRows(uint32_t chunk, const std::vector<std::vector<uint32_t>>& rows) {
    return LoadGuarded(Container({{chunk, Rows(rows)}}));
}

namespace {

// The row's index comes first and w points past it, so byte offset n of the record is w[n / 4]:
// the animation at 112 is w[28], or words[29]. Fields not set here stay zero.
std::vector<uint32_t> SkillRow(const TestSkill& s) {
    std::vector<uint32_t> words(1 + CONST_SKILL_BYTES / 4, 0);
    uint32_t* w = words.data() + 1;
    words[0] = s.id;
    w[0] = s.id;
    w[12 / 4] = s.type;
    w[16 / 4] = s.flags;
    w[40 / 4] = 51u << 8 | 48u << 16;  // no attribute, no title
    w[44 / 4] = SKILLS;                 // no linked skill
    w[60 / 4] = std::bit_cast<uint32_t>(s.seconds);
    w[76 / 4] = CONST_SKILL_RECHARGE_NONE;
    w[108 / 4] = SKILLS;  // no alternate
    w[112 / 4] = s.animation;
    w[136 / 4] = s.effect;
    w[140 / 4] = s.streak;
    return words;
}

}  // namespace

bool LoadSkills(const std::vector<TestSkill>& skills) {
    std::vector<std::vector<uint32_t>> rows;
    for (const TestSkill& s : skills)
        rows.push_back(SkillRow(s));
    return LoadTableRows(CONST_CHUNK_SKILLS, rows);
}

}  // namespace avtest
