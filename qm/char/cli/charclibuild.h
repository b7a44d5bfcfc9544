// What the skill lists read of a character's build: the points it has in
// each attribute and its two professions, per agent, as the services tell
// them, and the player's hero that an agent is. Game thread only.
#pragma once

#include <cstdint>

#include "engine/agent/agent.h"
#include "qm/char/cli/charcliattrib.h"
#include "qm/char/cli/charclihero.h"
#include "qm/const/constskill.h"

// An agent's professions; CHAR_PROFESSION_NONE for both while unknown.
struct CharCliProfessions {
    uint32_t primary, secondary;
};
CharCliProfessions CharCliBuildGetProfessions(AgentId agent);
// A profession of CHAR_PROFESSIONS or more, or a secondary profession equal
// to the primary one, is refused with a log line.
bool CharCliBuildSetProfessions(AgentId agent, uint32_t primary, uint32_t secondary);

// The controlled character's owned skills, each with its number of copies,
// in the order the services gave them. A change raises UI_MSG_OWNED_SKILLS.
const unsigned UI_MSG_OWNED_SKILLS = 0x1000005f;
// A skill the services added to the owned ones (a later page of their
// message): {skill, copies, -1}, raised after UI_MSG_OWNED_SKILLS.
const unsigned UI_MSG_SKILL_ADDED = 0x10000051;
const unsigned CHAR_OWNED_SKILLS_MAX = 4096;
struct CharCliOwnedSkill {
    SkillId skill;
    uint32_t copies;
};
// Start with *cursor = 0; null at the end.
const CharCliOwnedSkill* CharCliSkillEnumOwned(unsigned* cursor);
// A skill of 0 or SKILLS and more, no copies, or more than
// CHAR_OWNED_SKILLS_MAX skills are refused whole with a log line.
bool CharCliSkillSetOwned(unsigned count, const CharCliOwnedSkill skills[]);
// The services' message of the owned skills (the project's own number):
// {u32 first, up to 128 {u32 skill, u32 copies}}; a first page replaces the
// list, a later one adds to it, and a page that breaks the rules above is
// refused whole.
const uint32_t CHAR_S_OWNED_SKILLS = 0x210;
struct MsgRecvDef;
const MsgRecvDef* CharCliOwnedChannelGetRecvDefs(unsigned* count);
void CharCliOwnedChannelRegister();  // with the character channel
// How many copies of the skill the character owns; 0 when none.
uint32_t CharCliSkillGetOwnedCopies(SkillId skill);

// The active hero whose agent this is; null when none.
const CharCliHero* CharCliHeroFindByAgent(AgentId agent);

// Forgets every agent's build, attributes and the owned skills (a map change).
void CharCliBuildReset();
