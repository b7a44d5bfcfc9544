// The requests that load a build onto the character or a hero: its secondary
// profession, its attribute ranks and its skill bar, each answered by the
// server with the agent's state as it then is (professions 0x59, attributes
// 0x209, the bar 0x1d0). Sent as they are asked; the server judges them.
#pragma once

#include <cstdint>

#include "engine/agent/agent.h"

const uint32_t CHAR_C_ATTRIB_SET = 0x10;            // agent, count, 12 attributes, 12 ranks
const uint32_t CHAR_C_CHANGE_SECONDARY = 0x47;      // agent, profession
const uint32_t CHAR_C_SKILL_BAR_LOAD = 0x63;        // agent, 8 skills
const unsigned CHAR_TEMPLATE_ATTRIBS = 12;
const unsigned CHAR_TEMPLATE_SKILLS = 8;

void CharCliRequestChangeSecondary(AgentId agent, unsigned profession);
// count at most CHAR_TEMPLATE_ATTRIBS, attributes below CHAR_ATTRIBS, ranks at most 12 (asserted);
// the entries past count go as 0.
void CharCliAttribRequestSet(AgentId agent, unsigned count, const uint32_t attributes[], const uint32_t ranks[]);
// count CHAR_TEMPLATE_SKILLS (asserted), each below SKILLS or SKILLS (none).
void CharCliSkillBarLoad(AgentId agent, unsigned count, const uint32_t skills[]);

void CharCliTemplateChannelRegister();  // with the character channel
