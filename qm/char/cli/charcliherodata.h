// The account's heroes (their data records, each with the agent it has
// while in the party) and the henchmen the outpost offers, as the game
// server reports them in this client's own messages; each change is raised
// to the UI.
#pragma once

#include <cstdint>

#include "engine/agent/agent.h"
#include "net/msg/msgchannel.h"
#include "qm/char/cli/charcli.h"

const unsigned CHAR_HERO_IDS = 38;        // hero ids stay below it
const unsigned CHAR_HERO_DATA_MAX = 64;   // records kept; more are refused
const unsigned CHAR_HENCHMEN_MAX = 32;    // offered henchmen kept; more are refused
const unsigned CHAR_PROFESSIONS_MAX = 11;  // professions stay below it

// A hero's data record: its agent is nonzero while the hero is in the party.
struct CharCliHeroData {
    uint32_t hero;
    AgentId agent;
    uint32_t level;
    uint32_t primary, secondary;
    bool hasOwnName;
    bool enabled;  // a disabled hero is listed but cannot be brought
    wchar_t name[CHAR_NAME_CHARS];
};

// The records in the order they came: start with *cursor = 0; null at the end.
const CharCliHeroData* CharCliHeroDataEnum(unsigned* cursor);
unsigned CharCliHeroGetDataCount();
const CharCliHeroData* CharCliHeroFindData(uint32_t heroId);
bool CharCliHeroIsEnabled(uint32_t heroId);
// A record as it arrives: new ones are added (UI_MSG_HERO_DATA_ADDED
// {hero}), known ones replaced; an agent that comes raises
// UI_MSG_HERO_ACTIVATED {hero, agent}, one that goes
// UI_MSG_HERO_DEACTIVATED {agent, hero}. A hero id, level or profession
// out of range, a name without its end, or one record too many is refused
// with a log line.
bool CharCliHeroDataArrived(const CharCliHeroData& data);
const unsigned UI_MSG_HERO_DATA_ADDED = 0x10000039;
const unsigned UI_MSG_HERO_ACTIVATED = 0x10000038;
const unsigned UI_MSG_HERO_DEACTIVATED = 0x1000003b;
struct CharCliHeroActivation {
    uint32_t hero;
    AgentId agent;
};

// The henchmen the outpost offers, by agent in the order offered: start
// with *cursor = 0; 0 at the end.
AgentId CharCliHenchmanEnum(unsigned* cursor);
// An offer (UI_MSG_HENCHMAN_OFFERED {agent}) and its end
// (UI_MSG_HENCHMAN_WITHDRAWN {agent}); agent 0, one offered twice or one
// too many is refused with a log line, as is the end of one not offered.
bool CharCliHenchmanOffered(AgentId agent);
bool CharCliHenchmanWithdrawn(AgentId agent);
const unsigned UI_MSG_HENCHMAN_OFFERED = 0x10000036;
const unsigned UI_MSG_HENCHMAN_WITHDRAWN = 0x10000037;

// The table on the game connection (this client's own ids).
enum : uint32_t {
    CHAR_S_HERO_DATA = 0x340,           // hero, agent, level, primary, secondary, own-name flag, enabled, name
    CHAR_S_HENCHMAN_OFFERED = 0x341,    // agent
    CHAR_S_HENCHMAN_WITHDRAWN = 0x342,  // agent
};
void CharCliHeroDataChannelRegister();
const MsgRecvDef* CharCliHeroDataChannelGetRecvDefs(unsigned* count);
// Forgets the records and the offer without raising anything (the tests' fresh start).
void CharCliHeroDataClear();
