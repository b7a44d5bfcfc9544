// What the party client's files share: the context of the party slot.
#pragma once

#include "base/rtl/array.h"
#include "qm/party/cli/partycli.h"

struct PartyCliContext {
    TArray<PartyCliPlayer> players;
    TArray<PartyCliHeroEntry> heroes;
    TArray<PartyCliHenchman> henchmen;
    TArray<uint32_t> teamAgents;
    unsigned partyId = 0;
    TArray<PartyCliInvite> invites[2];  // by PARTY_INVITE_*
    uint32_t state = 0;                 // PARTY_STATE_*
    unsigned lockCount = 0;             // the UI's membership holds
    TArray<PartyCliSearchListing> listings;
    uint32_t ownSearchId = 0;
    TArray<uint32_t> requestsIn, requestsOut;  // search ids
    bool choiceHeld = false;
    TArray<uint32_t> callers;  // player ids, the latest call first
    PartyCliMissionChoice choice = {};
};
PartyCliContext* IPartyCliContext();
// A request as the connection (or the tests' hook) takes it.
void IPartyCliSend(const void* msg, unsigned bytes);
