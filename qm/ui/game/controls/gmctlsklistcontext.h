// Which groups of the skill lists are open: one memory for the player's
// character and each of the player's heroes, per list kind (preference
// type), sort method and group. Groups the player toggled keep their state
// until the map changes; the attribute groups of sort by attribute in the
// deck-builder kind of list open while the character has points in them.
// Game thread only.
#pragma once

#include <cstdint>

#include "engine/agent/agent.h"

const unsigned SKILL_LIST_USERS = 39;  // 0 the controlled character, n + 1 hero n
const unsigned GM_CTL_SKILL_LIST_PREF_TYPES = 5;
const unsigned GM_CTL_SKILL_LIST_PREF_NONE = 5;  // a list of no kind: every group open
const unsigned GM_CTL_SKILL_LIST_PREF_DECK = 1;  // the kind whose attribute groups follow the points
const unsigned SKILL_LIST_SORT_METHODS = 8;
const unsigned SKILL_LIST_SORT_ATTRIBUTE = 0;

// A group's state changed (broadcast, the record by pointer).
const unsigned UI_MSG_SKILL_LIST_GROUP_STATE = 0x100001b3;
struct SkillListGroupState {
    uint32_t agent, prefType, sortMethod, groupCode, open;
};

// The user index of an agent: 0 the controlled character, a hero's index + 1;
// SKILL_LIST_USERS when the agent is neither.
unsigned SkillListContextGetUser(AgentId agent);

// Whether a group shows open. A list without a user, or of no kind, shows
// every group open; an agent that is no user is logged and answers open.
bool SkillListContextGetState(AgentId agent, unsigned prefType, unsigned sortMethod, uint32_t groupCode);
// The player toggled a group's header; a list without a user or of no kind
// keeps no state, and the toggle is refused with a log line.
void SkillListContextToggleState(AgentId agent, unsigned prefType, unsigned sortMethod, uint32_t groupCode);

// An agent's attribute changed (UI_MSG_ATTRIB_LEFT and UI_MSG_ATTRIB_CHANGED
// notifications): the attribute's group follows whether it has points.
void SkillListContextOnMsg(AgentId agent, unsigned attribute);
// A party member joined: {u32 party index, member record {u32 agent, u32
// owner player id, ...}}; a member of this player's is read again.
struct SkillListPartyJoin {
    uint32_t partyIndex;
    const uint32_t* member;
};
void SkillListContextOnPartyJoin(const SkillListPartyJoin& join);
// A new map: the controlled character and every active hero read again.
void SkillListContextLoad();
// A map change: every state and every attribute forgotten.
void SkillListContextReset();
