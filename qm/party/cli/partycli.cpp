// The player's own party in the party slot of each context.
#include "qm/party/cli/partycli.h"

#include <type_traits>

#include "base/rtl/array.h"
#include "base/rtl/log.h"
#include "base/rtl/prop.h"
#include "engine/frame/frame.h"
#include "qm/party/cli/partycliint.h"

namespace {

// The order matches the two arrays in Refusal, and KINDS is their length.
enum { KIND_PLAYER, KIND_HERO, KIND_HENCHMAN, KIND_TEAM, KINDS };

void* Create() {
    return new PartyCliContext;
}

// The slot holds an untyped pointer. The cast back to the type Create made is needed for the
// destructor, and with it the lists' own cleanup, to run.
void Destroy(void* value) {
    delete (PartyCliContext*)value;
}

// These exist for their initialisers, which register the two functions at start-up; the values
// themselves are not read.
[[maybe_unused]] const unsigned s_slotCreate = PropRegisterCreate(PROP_SLOT_PARTY, Create);
[[maybe_unused]] const unsigned s_slotDestroy = PropRegisterDestroy(PROP_SLOT_PARTY, Destroy);

// Looked up at each call and not cached, because each context has its own party. Create is passed
// along so that a first use can make the record.
PartyCliContext* Context() {
    return (PartyCliContext*)PropGetOrCreate(PROP_SLOT_PARTY, Create);
}

// The Key overloads say what identifies a member of each list, so that one set of templates serves
// all four. A hero's owner and hero id play no part in the comparison.
uint32_t Key(const PartyCliPlayer& p) {
    return p.player;
}
uint32_t Key(const PartyCliHeroEntry& h) {
    return h.agent;
}
uint32_t Key(const PartyCliHenchman& h) {
    return h.agent;
}
// Must stay above the templates: argument-dependent lookup does not work for a plain integer, so
// an overload declared after them would not be found.
uint32_t Key(uint32_t agent) {
    return agent;
}

// Returns the first match. When there is none, *index keeps its former value, and index may be
// null if the place is not wanted.
template <typename T>
bool FindIn(const TArray<T>& list, uint32_t key, unsigned* index) {
    for (unsigned i = 0; i < list.Count(); ++i)
        if (Key(list[i]) == key) {
            if (index)
                *index = i;
            return true;
        }
    return false;
}

// Compares each id with those before it. That is at most 2016 comparisons for 64 members, which
// relies on Refusal having checked the counts first.
bool HasTwice(const uint32_t* ids, unsigned count) {
    for (unsigned i = 0; i < count; ++i)
        for (unsigned j = 0; j < i; ++j)
            if (ids[i] == ids[j])
                return true;
    return false;
}

// Why the UI could not show the party, or null.
const char* Refusal(const PartyCliParty& party) {
    const unsigned counts[KINDS] = {party.playerCount, party.heroCount, party.henchmanCount, party.teamAgentCount};
    const uint32_t* lists[KINDS] = {party.players, party.heroes, party.henchmen, party.teamAgents};
    // Comes first because the loops below read the lists by these counts. A null list is fine as
    // long as its count is 0.
    for (unsigned k = 0; k < KINDS; ++k)
        if (counts[k] > PARTY_MEMBERS_MAX || (counts[k] && !lists[k]))
            return "more members than it holds";
    // The limit itself is refused: 0xFFFE is the highest id that passes.
    for (unsigned i = 0; i < party.playerCount; ++i)
        if (party.players[i] >= PARTY_ID_LIMIT)
            return "a player id out of range";
    for (unsigned i = 0; i < party.heroCount; ++i)
        if (party.heroes[i] >= PARTY_ID_LIMIT || (party.heroOwners && party.heroOwners[i] >= PARTY_ID_LIMIT))
            return "a hero id out of range";
    // Members are matched by key when parties are compared, so a key may stand only once in its
    // list. The same agent in two different lists is not checked.
    if (HasTwice(party.players, party.playerCount) || HasTwice(party.heroes, party.heroCount))
        return "a player or hero listed twice";
    if (HasTwice(party.henchmen, party.henchmanCount))
        return "a henchman listed twice";
    if (HasTwice(party.teamAgents, party.teamAgentCount))
        return "a team agent listed twice";
    // Counts the heroes up to this one that have the same owner. With eight heroes of player 5,
    // the last makes same 8, which is over 7. Without an owner list all heroes count as those of
    // owner 0, so eight of them are refused as well.
    for (unsigned i = 0; i < party.heroCount; ++i) {
        const uint32_t owner = party.heroOwners ? party.heroOwners[i] : 0;
        unsigned same = 0;
        for (unsigned j = 0; j <= i; ++j)
            same += (party.heroOwners ? party.heroOwners[j] : 0) == owner;
        if (same > PARTY_HEROES_PER_PLAYER)
            return "more heroes of one player than it holds";
    }
    return nullptr;
}

// The cast is there because FrameBroadcast takes a pointer that is not const. The record sits on
// the caller's stack, so a receiver that needs it later must copy it.
void Raise(unsigned msg, const void* record, unsigned bytes) {
    FrameBroadcast(msg, (void*)record, bytes);
}

// The note carries a pointer to the entry, so the entry must stay in place until the broadcast
// returns.
void RaiseAdd(unsigned msg, const void* entry) {
    const PartyCliAddNote note = {PARTY_OWN, entry};
    Raise(msg, &note, sizeof(note));
}

void RaiseRemove(unsigned msg, uint32_t id, uint32_t owner) {
    const PartyCliRemoveNote note = {PARTY_OWN, id, owner};
    Raise(msg, &note, sizeof(note));
}

// Removes from the list what the new one lacks, raising each removal.
template <typename T>
void RemoveGone(TArray<T>* list, const T* next, unsigned nextCount, unsigned msg) {
    // Runs from the end so that RemoveAt shifts only entries already visited. The decrement inside
    // the condition also makes an empty list stop at once, without the unsigned index wrapping.
    for (unsigned i = list->Count(); i-- > 0;) {
        const uint32_t key = Key((*list)[i]);
        bool kept = false;
        for (unsigned j = 0; j < nextCount && !kept; ++j)
            kept = Key(next[j]) == key;
        if (kept)
            continue;
        uint32_t owner = 0;
        // Decided at compile time, since the other entry types have no owner member and would not
        // compile. Their notes carry 0.
        if constexpr (std::is_same_v<T, PartyCliHeroEntry>)
            owner = (*list)[i].owner;
        // The key and owner were read before this, as the entry is gone afterwards. Removing
        // before raising means that a receiver asking for the party no longer finds the member.
        list->RemoveAt(i);
        RaiseRemove(msg, key, owner);
    }
}

// Takes the new list in its order, raising each member that was not there.
template <typename T>
void AddNew(TArray<T>* list, const T* next, unsigned nextCount, unsigned msg) {
    TArray<T> old;
    // The old members are copied out because Assign overwrites the list they must be compared
    // with.
    old.Assign(list->Ptr(), list->Count());
    // The whole list is in place before the first note, so receivers see the complete new order.
    // The notes point into this list and not into next, which may be the caller's temporary. A
    // mere change of order raises nothing.
    list->Assign(next, nextCount);
    for (unsigned i = 0; i < nextCount; ++i)
        if (!FindIn(old, Key(next[i]), nullptr))
            RaiseAdd(msg, &(*list)[i]);
}

}  // namespace

PartyCliContext* IPartyCliContext() {
    return Context();
}

// Works in three steps: check, build the new lists, then apply them. If players 1, 2, 3 become 3,
// 4, 1, the removal of 2 is raised, then the addition of 4, and the list ends up as 3, 4, 1.
bool PartyCliSetOwnParty(const PartyCliParty& party) {
    // Nothing has been changed yet at this point, so a refused party leaves the old one whole.
    if (const char* why = Refusal(party)) {
        LogPrintf(LOG_ERROR, "PartyCli: refused a party of %u players, %u heroes, %u henchmen and %u team agents: %s",
                  party.playerCount, party.heroCount, party.henchmanCount, party.teamAgentCount, why);
        return false;
    }
    TArray<PartyCliPlayer> players;
    for (unsigned i = 0; i < party.playerCount; ++i) {
        unsigned at = 0;
        // A player who stays keeps the called target and flags held so far; a new one starts with
        // both at 0. This has to read the old list before the steps below change it.
        const bool known = FindIn(Context()->players, party.players[i], &at);
        players.Add(known ? Context()->players[at] : PartyCliPlayer{party.players[i], 0, 0});
    }
    TArray<PartyCliHeroEntry> heroes;
    for (unsigned i = 0; i < party.heroCount; ++i)
        heroes.Add({party.heroes[i], party.heroOwners ? party.heroOwners[i] : 0, party.heroIds ? party.heroIds[i] : 0});
    TArray<PartyCliHenchman> henchmen;
    // The party names henchmen by agent alone, so their names and values are zeroed.
    for (unsigned i = 0; i < party.henchmanCount; ++i)
        henchmen.Add({party.henchmen[i], {}, {}});
    PartyCliContext* c = Context();
    // The removals of all four kinds come before the first addition. A receiver told of a removal
    // can therefore still see old members of the other kinds.
    RemoveGone(&c->players, players.Ptr(), players.Count(), PARTY_MSG_PLAYER_REMOVE);
    RemoveGone(&c->heroes, heroes.Ptr(), heroes.Count(), PARTY_MSG_HERO_REMOVE);
    RemoveGone(&c->henchmen, henchmen.Ptr(), henchmen.Count(), PARTY_MSG_HENCHMAN_REMOVE);
    RemoveGone(&c->teamAgents, party.teamAgents, party.teamAgentCount, PARTY_MSG_TEAM_AGENT_REMOVE);
    AddNew(&c->players, players.Ptr(), players.Count(), PARTY_MSG_PLAYER_ADD);
    AddNew(&c->heroes, heroes.Ptr(), heroes.Count(), PARTY_MSG_HERO_ADD);
    AddNew(&c->henchmen, henchmen.Ptr(), henchmen.Count(), PARTY_MSG_HENCHMAN_ADD);
    AddNew(&c->teamAgents, party.teamAgents, party.teamAgentCount, PARTY_MSG_TEAM_AGENT_ADD);
    return true;
}

// Kept apart from the members and raises nothing.
void PartyCliSetOwnPartyId(unsigned partyId) {
    Context()->partyId = partyId;
}

bool PartyCliOnOwnParty(const uint32_t fields[PARTY_SENT_FIELDS]) {
    // Each kind takes 9 words, a count and 8 ids, so the blocks begin at words 0, 9 and 18 of the
    // 27.
    const uint32_t* kinds[3] = {fields, fields + 1 + PARTY_SENT_MAX, fields + 2 * (1 + PARTY_SENT_MAX)};
    // The counts must be checked before the ids are used: a count of 9 would read into the next
    // kind's block.
    for (const uint32_t* kind : kinds)
        if (kind[0] > PARTY_SENT_MAX) {
            LogPrintf(LOG_ERROR, "PartyCli: dropped a party message of %u, %u and %u members", kinds[0][0],
                      kinds[1][0], kinds[2][0]);
            return false;
        }
    // The fields not given here keep their defaults, so the heroes get owner 0 and any team agents
    // held are removed. Eight heroes pass the check above but are refused in PartyCliSetOwnParty,
    // as all have the same owner.
    return PartyCliSetOwnParty({kinds[0][0], kinds[1][0], kinds[2][0], kinds[0] + 1, kinds[1] + 1, kinds[2] + 1});
}

bool PartyCliOnOwnPartyRecords(const uint32_t fields[PARTY_SENT_RECORD_FIELDS]) {
    // Word 0 is the party's id. The blocks follow at words 1, 10, 35 and 44, the heroes' being
    // longer because each hero takes three words; the total is 53.
    const uint32_t* players = fields + 1;
    const uint32_t* heroes = players + 1 + PARTY_SENT_MAX;
    const uint32_t* henchmen = heroes + 1 + 3 * PARTY_SENT_MAX;
    const uint32_t* team = henchmen + 1 + PARTY_SENT_MAX;
    if (players[0] > PARTY_SENT_MAX || heroes[0] > PARTY_SENT_MAX || henchmen[0] > PARTY_SENT_MAX ||
        team[0] > PARTY_SENT_MAX) {
        LogPrintf(LOG_ERROR, "PartyCli: dropped a party message of %u, %u, %u and %u members", players[0], heroes[0],
                  henchmen[0], team[0]);
        return false;
    }
    uint32_t agents[PARTY_SENT_MAX], owners[PARTY_SENT_MAX], ids[PARTY_SENT_MAX];
    // Splits the heroes' triples into the separate arrays PartyCliParty takes; hero 2, for
    // example, is at words 7, 8 and 9 of its block. All eight places lie within the message, so
    // they are copied whatever the count. The arrays need to last only for the call, which copies
    // them.
    for (unsigned i = 0; i < PARTY_SENT_MAX; ++i) {
        agents[i] = heroes[1 + 3 * i];
        owners[i] = heroes[2 + 3 * i];
        ids[i] = heroes[3 + 3 * i];
    }
    PartyCliParty party = {players[0], heroes[0], henchmen[0], players + 1, agents, henchmen + 1};
    party.heroOwners = owners;
    party.heroIds = ids;
    party.teamAgentCount = team[0];
    party.teamAgents = team + 1;
    // The id is stored only once the members are accepted, so a refused message changes neither.
    // Receivers of the member notes still read the former id.
    if (!PartyCliSetOwnParty(party))
        return false;
    PartyCliSetOwnPartyId(fields[0]);
    return true;
}

// Resets field by field, so a field added to the context keeps its value here unless it gets a
// line too. As the lists end up empty, the next party raises each of its members as new.
void PartyCliClear() {
    PartyCliContext* c = Context();
    c->players.Clear();
    c->heroes.Clear();
    c->henchmen.Clear();
    c->teamAgents.Clear();
    c->partyId = 0;
    for (TArray<PartyCliInvite>& invites : c->invites)
        invites.Clear();
    c->state = 0;
    c->lockCount = 0;
    c->choiceHeld = false;
    c->callers.Clear();
}

// The three searches test the party id first, so for another party *index is left alone, as it is
// for a member not found.
bool PartyCliFindPlayer(unsigned partyId, uint32_t playerId, unsigned* index) {
    return partyId == PARTY_OWN && FindIn(Context()->players, playerId, index);
}

bool PartyCliFindHero(unsigned partyId, uint32_t agent, unsigned* index) {
    return partyId == PARTY_OWN && FindIn(Context()->heroes, agent, index);
}

bool PartyCliFindHenchman(unsigned partyId, uint32_t agent, unsigned* index) {
    return partyId == PARTY_OWN && FindIn(Context()->henchmen, agent, index);
}

namespace {

// The pointer leads into the list itself and is good only until the list next changes, so callers
// should not keep it across a party update.
template <typename T>
const T* At(unsigned partyId, const TArray<T>& list, unsigned index) {
    return partyId == PARTY_OWN && index < list.Count() ? &list[index] : nullptr;
}

}  // namespace

unsigned PartyCliGetPlayerCount(unsigned partyId) {
    return partyId == PARTY_OWN ? Context()->players.Count() : 0;
}
const PartyCliPlayer* PartyCliGetPlayer(unsigned partyId, unsigned index) {
    return At(partyId, Context()->players, index);
}
unsigned PartyCliGetHenchmanEntryCount(unsigned partyId) {
    return partyId == PARTY_OWN ? Context()->henchmen.Count() : 0;
}
const PartyCliHenchman* PartyCliGetHenchmanEntry(unsigned partyId, unsigned index) {
    return At(partyId, Context()->henchmen, index);
}
unsigned PartyCliGetHeroEntryCount(unsigned partyId) {
    return partyId == PARTY_OWN ? Context()->heroes.Count() : 0;
}
const PartyCliHeroEntry* PartyCliGetHeroEntry(unsigned partyId, unsigned index) {
    return At(partyId, Context()->heroes, index);
}
unsigned PartyCliGetTeamAgentCount(unsigned partyId) {
    return partyId == PARTY_OWN ? Context()->teamAgents.Count() : 0;
}
const uint32_t* PartyCliGetTeamAgent(unsigned partyId, unsigned index) {
    return At(partyId, Context()->teamAgents, index);
}
unsigned PartyCliGetExtraMemberCount(unsigned) {
    return 0;  // no message counts members beyond the listed ones yet
}
unsigned PartyCliGetOwnPartyId() {
    return Context()->partyId;
}

// Must count the same lists as PartyCliFindAgentParty walks. Team agents are in neither.
unsigned PartyCliGetEntryCount(unsigned partyId) {
    if (partyId != PARTY_OWN)
        return 0;
    const PartyCliContext* c = Context();
    return c->players.Count() + c->heroes.Count() + c->henchmen.Count();
}

bool PartyCliFindAgentParty(unsigned partyId, unsigned index, PartyCliEntry* entry) {
    *entry = {};
    // The entry is already zeroed here, and a zeroed entry has the state of a player's, so callers
    // must go by the return value.
    if (partyId != PARTY_OWN)
        return false;
    const PartyCliContext* c = Context();
    if (index < c->players.Count()) {
        *entry = {PARTY_ENTRY_PLAYER, c->players[index].player, 0};
        return true;
    }
    // Turns the index into one within the next list; it cannot wrap, as it is at least the count
    // here. With 2 players, 3 heroes and 1 henchman, index 4 becomes 2, the third hero. Index 5
    // becomes 3 and then 0, the henchman, and index 6 finds nothing.
    index -= c->players.Count();
    if (index < c->heroes.Count()) {
        *entry = {PARTY_ENTRY_AGENT, 0, c->heroes[index].agent};
        return true;
    }
    index -= c->heroes.Count();
    if (index < c->henchmen.Count()) {
        *entry = {PARTY_ENTRY_AGENT, 0, c->henchmen[index].agent};
        return true;
    }
    return false;
}
