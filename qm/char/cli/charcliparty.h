// The orders a player gives heroes and pets (their stance, a target to go
// after, letting go of a bundle) and what the services report back of each:
// its stance and target. The own party with its heroes' owners and team
// agents also arrives on this table (this client's own number), and is handed
// to the party client.
#pragma once

#include <cstdint>

#include "engine/agent/agent.h"
#include "net/msg/msgchannel.h"

const unsigned CHAR_AI_MODES = 3;
const unsigned CHAR_AI_MODE_AGGRESSIVE = 0;

// Requests to the game server: a stance below CHAR_AI_MODES (others are our
// own fault), a target (0 withdraws the order), a hero's bundle let go.
void CharCliHeroSetAiMode(AgentId agent, unsigned mode);
void CharCliHeroCommandTarget(AgentId agent, AgentId target);
void CharCliHeroCommandCancel(AgentId agent);
// The account's hero (its hero id) joins or leaves the own party; kicking
// CHAR_HEROES_ALL dismisses all the player's heroes.
const uint32_t CHAR_HEROES_ALL = 38;
void CharCliHeroRequestAdd(uint32_t heroId);
void CharCliHeroRequestKick(uint32_t heroId);

// What the services last reported of a hero's or pet's stance and target;
// false for an agent they have reported nothing of.
struct CharCliHeroOrders {
    AgentId agent;
    uint32_t aiMode;
    AgentId target;  // 0 none
};
bool CharCliHeroGetOrders(AgentId agent, CharCliHeroOrders* out);
// A report; a stance of CHAR_AI_MODES or more, or agent 0, is refused with a
// log line. What changed is raised: for a pet UI_MSG_PET_TARGET and then
// UI_MSG_PET_AI_MODE {agent, value}, for any other agent UI_MSG_HERO_AI_MODE
// and UI_MSG_HERO_TARGET with a record of a hero activation's shape (the
// game view reads its first four words, the hero's stance its fourth).
bool CharCliHeroOrdersArrived(AgentId agent, uint32_t aiMode, AgentId target);
void CharCliHeroOrdersClear();
const unsigned UI_MSG_HERO_AI_MODE = 0x1000003a;
const unsigned UI_MSG_HERO_TARGET = 0x1000003f;
const unsigned UI_MSG_PET_AI_MODE = 0x1000004b;
const unsigned UI_MSG_PET_TARGET = 0x1000004c;
struct CharCliHeroOrdersNote {
    uint32_t hero;  // the account's hero id, CHAR_HEROES_ALL when the own party lists none
    AgentId agent;
    uint32_t inventory;  // not known here: 0
    uint32_t aiMode;
    uint32_t movePoint[4];  // x, y (f32 bits, +inf when none is ordered), plane, 0; all 0 for no active hero
    AgentId target;
};
struct CharCliPetOrder {
    AgentId agent;
    uint32_t value;  // the stance or the target
};

// The table's rows on the game protocol, registered with the character
// channel's.
enum : uint32_t {
    CHAR_C_HERO_AI_MODE = 0x17,         // agent, mode
    CHAR_C_HERO_COMMAND_TARGET = 0x18,  // agent, target
    CHAR_C_HERO_COMMAND_CANCEL = 0x19,  // agent
    CHAR_C_HERO_ADD = 0x23,             // hero id
    CHAR_C_HERO_KICK = 0x24,            // hero id
    CHAR_S_OWN_PARTY_RECORDS = 0x250,   // PartyCliOnOwnPartyRecords's fields
    CHAR_S_HERO_ORDERS = 0x251,         // agent, mode, target
};
void CharCliPartyChannelRegister();
const MsgRecvDef* CharCliPartyChannelGetRecvDefs(unsigned* count);
