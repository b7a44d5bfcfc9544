// The pets of the characters the client knows: the pet of a player's
// character or of a hero in the own party, as the game server reports it
// (this client's own 0x3c8 {pet agent, owner agent, stance, two words, name}
// and 0x3c9 {pet agent} when it is gone), checked where it enters.
#pragma once

#include <cstdint>

#include "engine/agent/agent.h"
#include "net/msg/msgchannel.h"

const unsigned CHAR_PET_NAME_CHARS = 32;  // the name's room, terminator included
const unsigned CHAR_PETS_MAX = 16;        // a pet past these is refused
struct CharCliPet {
    AgentId agent;
    AgentId owner;
    wchar_t name[CHAR_PET_NAME_CHARS];  // coded text
    uint32_t values[2];
    uint32_t aiMode;  // 0..CHAR_AI_MODES-1
    AgentId target;   // 0 none
};

// Copies the record out (out may be null); false when the agent is no pet.
bool CharCliPetFind(AgentId agent, CharCliPet* out);
// The pets in order: start with *cursor = 0; null at the end.
const CharCliPet* CharCliPetEnum(unsigned* cursor);

// A pet reported (a new one or a known one again): refused with a log line
// when its agent is 0 or past the agent limit, its owner is itself or no
// player's character nor a hero of the own party, its stance is no stance,
// its name no coded text, or it would be one pet past CHAR_PETS_MAX. Raises
// UI_MSG_PET_NAME_CHANGED {agent}.
bool CharCliPetArrived(AgentId agent, AgentId owner, uint32_t aiMode, const uint32_t values[2],
                       const wchar_t codedName[]);
// A pet gone: raises UI_MSG_PET_REMOVED {agent}; an unknown pet is ignored.
void CharCliPetRemoved(AgentId agent);
void CharCliPetClear();

const unsigned UI_MSG_PET_REMOVED = 0x1000004a;
const unsigned UI_MSG_PET_NAME_CHANGED = 0x100000ab;

enum : uint32_t {
    CHAR_S_PET = 0x3c8,          // pet agent, owner agent, stance, two words, name
    CHAR_S_PET_REMOVED = 0x3c9,  // pet agent
};
void CharCliPetChannelRegister();  // with the character channel
const MsgRecvDef* CharCliPetChannelGetRecvDefs(unsigned* count);
