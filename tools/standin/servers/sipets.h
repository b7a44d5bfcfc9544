// The stand-in game server's pets, in a table of their own: with the own
// party (siparty.h), the player's character has the pet Whisker (agent 15),
// player 7's first hero (agent 12) the pet Ember (agent 16), and agent 17, a
// warden that is no one's pet, fights with the party as a team agent. The
// pets go in this client's own message 0x3c8 {pet agent, owner agent,
// stance, two words, name coded text}, after two the client must drop: a pet
// owned by the henchman and a pet of agent 0. 0x3c9 {pet agent} tells a pet
// gone. Before the party go the allies' minion display records
// (siminions.h): the warden marked for the party window (0x400), and agent
// 30, the lantern spirit, an ally the party window leaves to the minion
// roster (0x100).
#pragma once

#include <cstdint>
#include <string>

#include "tools/standin/siauth.h"
#include "tools/standin/sicodec.h"
#include "tools/standin/siserver.h"

namespace standin {

const uint32_t PARTY_AGENT_HERO_PET = 16, PARTY_AGENT_WARDEN = 17, PARTY_AGENT_SPIRIT = 30;
const unsigned PET_NAME_CHARS = 32;  // the name's room, terminator included

void WorldPetDefs(Defs* defs);
MsgBuilder WorldPet(uint32_t pet, uint32_t owner, uint32_t mode, const std::wstring& coded);  // 0x3c8
MsgBuilder WorldPetRemoved(uint32_t pet);                                                      // 0x3c9

// The allies' display records (before the party).
void SendOwnAlliesDisplay(Conn* conn);

// The pets' records as the own party goes out (after the party).
void SendOwnPets(Conn* conn);

}  // namespace standin
