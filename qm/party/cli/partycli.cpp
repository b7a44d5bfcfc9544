// The player's own party in the party slot of each context.
#include "qm/party/cli/partycli.h"

#include "base/rtl/array.h"
#include "base/rtl/log.h"
#include "base/rtl/prop.h"

namespace {

enum { KIND_PLAYER, KIND_HERO, KIND_HENCHMAN, KINDS };

struct PartyCliContext {
    TArray<uint32_t> members[KINDS];
};

void* Create() {
    return new PartyCliContext;
}

void Destroy(void* value) {
    delete (PartyCliContext*)value;
}

[[maybe_unused]] const unsigned s_slotCreate = PropRegisterCreate(PROP_SLOT_PARTY, Create);
[[maybe_unused]] const unsigned s_slotDestroy = PropRegisterDestroy(PROP_SLOT_PARTY, Destroy);

PartyCliContext* Context() {
    return (PartyCliContext*)PropGetOrCreate(PROP_SLOT_PARTY, Create);
}

bool Find(unsigned partyId, unsigned kind, uint32_t member, unsigned* index) {
    if (partyId != PARTY_OWN)
        return false;
    const TArray<uint32_t>& members = Context()->members[kind];
    for (unsigned i = 0; i < members.Count(); ++i) {
        if (members[i] == member) {
            if (index)
                *index = i;
            return true;
        }
    }
    return false;
}

}  // namespace

bool PartyCliSetOwnParty(const PartyCliParty& party) {
    const unsigned counts[KINDS] = {party.playerCount, party.heroCount, party.henchmanCount};
    const uint32_t* lists[KINDS] = {party.players, party.heroes, party.henchmen};
    for (unsigned k = 0; k < KINDS; ++k) {
        if (counts[k] > PARTY_MEMBERS_MAX || (counts[k] && !lists[k])) {
            LogPrintf(LOG_ERROR, "PartyCli: refused a party of %u, %u and %u members", counts[0], counts[1],
                      counts[2]);
            return false;
        }
    }
    PartyCliContext* context = Context();
    for (unsigned k = 0; k < KINDS; ++k)
        context->members[k].Assign(lists[k], counts[k]);
    return true;
}

void PartyCliClear() {
    for (TArray<uint32_t>& members : Context()->members)
        members.Clear();
}

bool PartyCliFindPlayer(unsigned partyId, uint32_t playerId, unsigned* index) {
    return Find(partyId, KIND_PLAYER, playerId, index);
}

bool PartyCliFindHero(unsigned partyId, uint32_t agent, unsigned* index) {
    return Find(partyId, KIND_HERO, agent, index);
}

bool PartyCliFindHenchman(unsigned partyId, uint32_t agent, unsigned* index) {
    return Find(partyId, KIND_HENCHMAN, agent, index);
}

unsigned PartyCliGetEntryCount(unsigned partyId) {
    if (partyId != PARTY_OWN)
        return 0;
    unsigned count = 0;
    for (const TArray<uint32_t>& members : Context()->members)
        count += members.Count();
    return count;
}

bool PartyCliFindAgentParty(unsigned partyId, unsigned index, PartyCliEntry* entry) {
    *entry = {};
    if (partyId != PARTY_OWN)
        return false;
    for (unsigned k = 0; k < KINDS; ++k) {
        const TArray<uint32_t>& members = Context()->members[k];
        if (index < members.Count()) {
            *entry = k == KIND_PLAYER ? PartyCliEntry{PARTY_ENTRY_PLAYER, members[index], 0}
                                      : PartyCliEntry{PARTY_ENTRY_AGENT, 0, members[index]};
            return true;
        }
        index -= members.Count();
    }
    return false;
}
