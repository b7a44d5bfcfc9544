// What acts on agents: the buffs on each agent (a skill's effect with its
// value, the agent it came from and its time), the buffs each agent
// maintains on others, and each agent's counter and morale. What the server
// says is stored through the setters and raised to the UI; bad ids are
// refused with a log line. The requests that report or drop an effect go on
// the game connection.
#pragma once

#include <cstdint>

#include "engine/agent/agent.h"
#include "qm/const/constskill.h"

// The UI's notifications (payloads by pointer, except the removed buff's id).
const unsigned UI_MSG_AGENT_COUNTER = 0x10000046;   // {agent, counter}
const unsigned UI_MSG_AGENT_MORALE = 0x10000047;    // {agent, morale (i32)}
const unsigned UI_MSG_BUFF_ADDED = 0x10000055;      // CharCliBuffAddedNote
const unsigned UI_MSG_BUFF_EXTENDED = 0x10000056;   // {buff id, value (i32), duration (f32 s)}
const unsigned UI_MSG_BUFF_REMOVED = 0x10000057;    // the buff id as the value
const unsigned UI_MSG_UPKEEP_ADDED = 0x10000062;    // CharCliUpkeepAddedNote
const unsigned UI_MSG_UPKEEP_REMOVED = 0x10000063;  // {agent, buff id}

// Skill and buff ids the effect windows can hold: below this.
const uint32_t CHAR_BUFF_ID_LIMIT = 0xFFFFFF;
// Morale never reported is the neutral one.
const int32_t CHAR_MORALE_NEUTRAL = 100;

// A buff on an agent: source 0 for a timed one; duration 0 untimed; start
// the TimeGetMs of its arrival or last extension.
struct CharCliTargetBuff {
    SkillId skill;
    int32_t value;
    uint32_t buffId;
    AgentId source;
    float duration;
    uint32_t startMs;
};
// A buff an agent maintains on a target.
struct CharCliSourceBuff {
    SkillId skill;
    int32_t value;
    uint32_t buffId;
    AgentId target;
};
// The payloads of UI_MSG_BUFF_ADDED and UI_MSG_UPKEEP_ADDED.
struct CharCliBuffAddedNote {
    AgentId agent;
    const CharCliTargetBuff* buff;
};
struct CharCliUpkeepAddedNote {
    AgentId agent;
    const CharCliSourceBuff* buff;
};
struct CharCliBuffExtended {
    uint32_t buffId;
    int32_t value;
    float duration;
};

// The buffs held, in arrival order: start with *cursor = 0; true with the next.
bool CharCliBuffEnumTarget(AgentId agent, unsigned* cursor, CharCliTargetBuff* out);
bool CharCliBuffEnumSource(AgentId agent, unsigned* cursor, CharCliSourceBuff* out);
// 0 when never reported; morale CHAR_MORALE_NEUTRAL.
uint32_t CharCliAgentGetCounter(AgentId agent);
int32_t CharCliAgentGetMorale(AgentId agent);

// What the channel stores. An agent of 0 or past the agents' limit, a skill
// of 0, past the table or at CHAR_BUFF_ID_LIMIT, a buff id of 0 or at the
// limit, a buff id the agent already holds, a duration that is negative or
// not finite: refused with a log line. startMs 0 takes the time of arrival.
bool CharCliBuffAddTarget(AgentId agent, const CharCliTargetBuff& buff);
bool CharCliBuffExtend(uint32_t buffId, int32_t value, float duration);
bool CharCliBuffRemoveTarget(AgentId agent, uint32_t buffId);
bool CharCliBuffAddSource(AgentId agent, const CharCliSourceBuff& buff);
bool CharCliBuffRemoveSource(AgentId agent, uint32_t buffId);
bool CharCliAgentSetCounter(AgentId agent, uint32_t counter);
bool CharCliAgentSetMorale(AgentId agent, int32_t morale);
// Everything is forgotten (the map was left).
void CharCliBuffClearAll();

// Reports to the party: a skill effect on an agent (0x27), a buff an agent
// maintains (0x26); and the request to stop maintaining a buff (0x2f).
void CharCliRequestCallEffect(AgentId agent, SkillId skill);
void CharCliRequestCallBuff(AgentId source, uint32_t buffId);
void CharCliRequestDropEffect(uint32_t buffId);

// The buff channel's table, on the game connection beside the character
// channel's (registered with it).
struct MsgRecvDef;
const MsgRecvDef* CharCliBuffChannelGetRecvDefs(unsigned* count);
void CharCliBuffChannelRegister();
