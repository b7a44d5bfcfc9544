// Skill activations as the server reports them: an agent begins activating a
// skill for some seconds, uses one without activation time, ends or is
// halted in its current activation. Each is raised to the UI; a report of an
// agent or skill id out of range, or of an agent not in the world, is
// dropped with a log line. The player's request to tell the party of a skill
// an agent uses goes on the game connection.
#pragma once

#include <cstdint>

#include "engine/agent/agent.h"
#include "qm/const/constskill.h"

// The UI's notifications, the ids and layouts the agent views broadcast too:
// {agent, skill} words, and for a start {agent, skill, seconds, seconds}.
const unsigned UI_MSG_ACTIVATION_ENDED = 0x10000024;
const unsigned UI_MSG_ACTIVATION_INSTANT = 0x10000025;
const unsigned UI_MSG_ACTIVATION_HALTED = 0x10000026;
const unsigned UI_MSG_ACTIVATION_STARTED = 0x10000027;

struct CharCliActivation {
    AgentId agent;
    SkillId skill;
    float seconds;  // the start's; its second copy the agent views' animation length
    float length;
};

// Agent and skill ids the skill windows take: below this.
const uint32_t CHAR_ACTIVATION_ID_LIMIT = 0xFFFFFF;

// What the channel raises; false (and nothing raised) for a refused report:
// an agent of 0, past the agents' limit or not in the world, a skill of 0 or
// past the table, seconds that are negative or not finite.
bool CharCliActivationStart(AgentId agent, SkillId skill, float seconds);
bool CharCliActivationInstant(AgentId agent, SkillId skill);
bool CharCliActivationEnd(AgentId agent, SkillId skill);
bool CharCliActivationHalt(AgentId agent, SkillId skill);

// Tells the party of the skill the agent uses (0x2a).
void CharCliRequestCallSkill(AgentId agent, SkillId skill);

// The activation channel's table, on the game connection beside the
// character channel's (registered with it).
struct MsgRecvDef;
const MsgRecvDef* CharCliActivationChannelGetRecvDefs(unsigned* count);
void CharCliActivationChannelRegister();
