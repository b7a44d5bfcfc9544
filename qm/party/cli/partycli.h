// The party client, so far the members of the player's own party: its
// players (by player id), heroes and henchmen (by agent), kept in the party
// slot of each context. How parties arrive is provisional (no message of the
// party channel is settled): the channel's store (PartyCliSetOwnParty) is the
// way in for the stand-ins and tests until it is. Game thread only.
#pragma once

#include <cstdint>

const unsigned PARTY_OWN = 0;          // the party id that names the player's own party
const unsigned PARTY_MEMBERS_MAX = 64;  // of each kind

// The player's own party; counts above PARTY_MEMBERS_MAX are refused whole.
struct PartyCliParty {
    unsigned playerCount, heroCount, henchmanCount;
    const uint32_t* players;    // player ids
    const uint32_t* heroes;     // agents
    const uint32_t* henchmen;   // agents
};
bool PartyCliSetOwnParty(const PartyCliParty& party);
void PartyCliClear();

// Whether the member is in the party; *index (when given) gets its place.
// Only the own party is known: any other party id answers false.
bool PartyCliFindPlayer(unsigned partyId, uint32_t playerId, unsigned* index);
bool PartyCliFindHero(unsigned partyId, uint32_t agent, unsigned* index);
bool PartyCliFindHenchman(unsigned partyId, uint32_t agent, unsigned* index);

// The party's list in order: its players, then its heroes, then its
// henchmen (no invitations are known yet). A player's entry is in state 0
// with its player and that player's agent as the caller finds it; the
// others are in state 1 with their agent. False past the list's end.
struct PartyCliEntry {
    unsigned state;
    uint32_t player;
    uint32_t agent;
};
const unsigned PARTY_ENTRY_PLAYER = 0, PARTY_ENTRY_AGENT = 1;
unsigned PartyCliGetEntryCount(unsigned partyId);
bool PartyCliFindAgentParty(unsigned partyId, unsigned index, PartyCliEntry* entry);
