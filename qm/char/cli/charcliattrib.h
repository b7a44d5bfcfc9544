// An agent's attributes as the services tell them, with the points spent on
// them: the rank bought with points, the level effects make of it, and what
// a step down returns and a step up costs. A raise or a lower applies to the
// client's copy at once and asks the services, which answer with the
// agent's list again. Game thread only.
#pragma once

#include <cstdint>

#include "engine/agent/agent.h"

// {u32 agent, u32 attribute}: an attribute left the agent's list.
const unsigned UI_MSG_ATTRIB_LEFT = 0x1000002d;
// {u32 agent, u32 points}: the unspent points / the total points changed.
const unsigned UI_MSG_ATTRIB_POINTS_AVAIL = 0x1000002e, UI_MSG_ATTRIB_POINTS_TOTAL = 0x1000002f;
// CharCliAttribNote: an attribute changed.
const unsigned UI_MSG_ATTRIB_CHANGED = 0x10000030;

const uint32_t CHAR_ATTRIB_RANK_MAX = 12;

struct CharCliAttrib {
    uint32_t attribute;
    uint32_t baseRank;  // bought with points
    int32_t level;      // with the effects on the agent; may be negative
    uint32_t refund;    // what a step down returns
    int32_t nextCost;   // what the next rank costs; -1 when none can be bought
};
struct CharCliAttribNote {
    uint32_t agent;
    const CharCliAttrib* record;
};
// The attribute is below CHAR_ATTRIBS (asserted); one the agent does not have
// reads as rank 0 with no next rank.
CharCliAttrib CharCliAttribGet(AgentId agent, unsigned attribute);
// The agent's attributes in the order the services gave them; start with
// *cursor = 0, null at the end.
const CharCliAttrib* CharCliAttribEnum(AgentId agent, unsigned* cursor);
uint32_t CharCliAttribGetPointsAvail(AgentId agent);
uint32_t CharCliAttribGetPointsTotal(AgentId agent);
// The points the step to a rank (1..12) costs; 0 for any other rank.
uint32_t CharCliAttribStepCost(uint32_t rank);

// One attribute as the services give it.
const uint32_t CHAR_ATTRIB_FLAG_BUYABLE = 0x1;  // of the agent's professions
struct CharCliAttribState {
    uint32_t attribute;
    uint32_t baseRank;
    int32_t level;
    uint32_t flags;
};
// Replaces the agent's list and points. An agent 0 or of AGENT_ID_LIMIT and
// more, an attribute of CHAR_ATTRIBS or more or given twice, or a rank above
// CHAR_ATTRIB_RANK_MAX refuses the list whole with a log line.
bool CharCliAttribSetList(AgentId agent, uint32_t avail, uint32_t total, unsigned count,
                          const CharCliAttribState states[]);
// One attribute at a rank and level of value, added to the list when new (the
// skill lists' tests and tools); refused with a log line as above.
bool CharCliAttribSet(AgentId agent, unsigned attribute, uint32_t value);

// Refused silently unless the rank is above 0 / the next rank is for sale
// and the unspent points pay for it; else applied at once (UI_MSG_ATTRIB_CHANGED,
// UI_MSG_ATTRIB_POINTS_AVAIL) and sent (0x0e / 0x0f: agent, change number, attribute).
void CharCliAttribRequestLower(AgentId agent, unsigned attribute);
void CharCliAttribRequestRaise(AgentId agent, unsigned attribute);

// The services' message of an agent's attributes (the project's own number):
// {u32 agent, u32 available, u32 total, up to CHAR_ATTRIBS CharCliAttribState}.
const uint32_t CHAR_S_ATTRIBS = 0x209;
const uint32_t CHAR_C_ATTRIB_LOWER = 0x0e, CHAR_C_ATTRIB_RAISE = 0x0f;
struct MsgRecvDef;
const MsgRecvDef* CharCliAttribChannelGetRecvDefs(unsigned* count);
void CharCliAttribChannelRegister();  // with the character channel

// Forgets every agent's attributes (a map change).
void CharCliAttribReset();
