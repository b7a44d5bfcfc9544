// The hero commander registry: which of the player's heroes sits in which of
// the seven commander slots, and its place among the player's heroes in the
// party's order, kept in the game UI context sorted by hero id.
#include <iterator>

#include "base/os/win32/core/ederror.h"
#include "base/rtl/log.h"
#include "qm/mission/cli/missioncli.h"
#include "qm/party/cli/partycli.h"
#include "qm/pref/pref.h"
#include "qm/ui/game/party/ptint.h"

namespace {

// Stands in a new record only until GmHeroCommanderAdd or GmHeroCommanderRebuild writes the hero's
// real place.
const int32_t NO_ROSTER_INDEX = -1;
const unsigned PREF_SLOT_FIRST = 51, PREF_SLOT_LATER = 91, SLOTS_FIRST = 3;

GmContext& Context() {
    GmContext* context = GmContextGet();
    ASSERT_TEXT(context, "context");
    return *context;
}

// The lower bound of the hero id.
unsigned LowerBound(uint32_t heroId) {
    const TArray<GmHeroCommander>& list = Context().heroCommanders;
    // hi starts at the count, not at the last index, so the result can equal Count() when no
    // listed id is large enough; callers must check that before reading. With ids 3, 7 and 12,
    // looking for 8 gives 2 and looking for 20 gives 3.
    unsigned lo = 0, hi = list.Count();
    while (lo < hi) {
        const unsigned mid = (lo + hi) / 2;
        if (list[mid].hero < heroId)
            lo = mid + 1;
        else
            hi = mid;
    }
    return lo;
}

// The record of the hero, made in the lowest free slot when there is none;
// null with a log line when every slot is taken.
GmHeroCommander* GetOrAdd(uint32_t heroId) {
    if (GmHeroCommander* found = GmHeroCommanderGet(heroId))
        return found;
    GmContext& c = Context();
    unsigned slot = 0;
    // Zero marks a free slot in this table, so 0 cannot serve as a hero id.
    while (slot < GM_HERO_COMMANDER_SLOTS && c.heroCommanderSlot[slot])
        ++slot;
    if (slot == GM_HERO_COMMANDER_SLOTS) {
        LogPrintf(LOG_ERROR, "Party: hero %u gets no commander: all %u slots are taken", heroId,
                  GM_HERO_COMMANDER_SLOTS);
        return nullptr;
    }
    c.heroCommanderSlot[slot] = heroId;
    // The place is looked up before the list grows, while it is still sorted; the blank record
    // added next would upset the search. With ids 3, 7 and 12, adding 5 gives 1: 12 and 7 each
    // move up by one and 5 lands between 3 and 7.
    const unsigned at = LowerBound(heroId);
    c.heroCommanders.Add({});
    for (unsigned i = c.heroCommanders.Count() - 1; i > at; --i)
        c.heroCommanders[i] = c.heroCommanders[i - 1];
    c.heroCommanders[at] = {NO_ROSTER_INDEX, slot, heroId};
    // The pointer leads into the sorted list, so the next insertion or removal can leave it on
    // another hero's record; use it at once and don't keep it.
    return &c.heroCommanders[at];
}

void RemoveAt(unsigned index) {
    GmContext& c = Context();
    const GmHeroCommander& r = c.heroCommanders[index];
    ASSERT_TEXT(r.slot < GM_HERO_COMMANDER_SLOTS, "commander->slotIndex < arrsize(context->heroCommanderSlot)");
    // The slot is freed before the record goes, because r refers to the list element itself and
    // would no longer name this hero after the removal.
    c.heroCommanderSlot[r.slot] = 0;
    c.heroCommanders.RemoveAt(index);
}

// The player's heroes in the party's order: their hero ids and agents.
unsigned PlayerHeroes(uint32_t heroes[], AgentId agents[], unsigned room) {
    // Both arrays must hold room entries. A hero's position in the result is what the registry
    // stores as rosterIndex; heroes of other players are skipped and take no number.
    unsigned count = 0;
    const uint32_t player = MissionCliGetPlayerId();
    for (unsigned j = 0; const PartyCliHeroEntry* h = PartyCliGetHeroEntry(PARTY_OWN, j); ++j) {
        if (h->owner != player)
            continue;
        if (count == room)
            break;  // the party client refuses more than a player may bring
        heroes[count] = h->hero;
        agents[count++] = h->agent;
    }
    return count;
}

unsigned SlotPref(unsigned slot) {
    // Slots 0 to 2 map to preferences 51 to 53, and slots 3 to 6 to 94 to 97, since the slot
    // number is added to the base in both ranges.
    return slot < SLOTS_FIRST ? PREF_SLOT_FIRST + slot : PREF_SLOT_LATER + slot;
}

}  // namespace

GmHeroCommander* GmHeroCommanderGet(uint32_t heroId) {
    GmContext& c = Context();
    const unsigned at = LowerBound(heroId);
    // The lower bound may be the end of the list or the next larger id, so both the range and the
    // id are checked before it counts as found.
    return at < c.heroCommanders.Count() && c.heroCommanders[at].hero == heroId ? &c.heroCommanders[at] : nullptr;
}

GmHeroCommander* GmHeroCommanderGetSlot(unsigned slot) {
    if (slot >= GM_HERO_COMMANDER_SLOTS)
        return nullptr;
    const uint32_t hero = Context().heroCommanderSlot[slot];
    return hero ? GmHeroCommanderGet(hero) : nullptr;
}

// Start with *enumIndex at 0 and call until null comes back. The index is left one past the slot
// returned, so free slots are skipped and the walk follows slot order, not hero id order.
GmHeroCommander* GmHeroCommanderEnum(unsigned* enumIndex) {
    ASSERT_TEXT(enumIndex, "enumIndex");
    for (unsigned slot = *enumIndex; slot < GM_HERO_COMMANDER_SLOTS; ++slot) {
        if (!Context().heroCommanderSlot[slot])
            continue;
        GmHeroCommander* commander = GmHeroCommanderGetSlot(slot);
        // Each occupied slot must have a record in the list; GetOrAdd and RemoveAt keep the two in
        // step by changing both.
        ASSERT_TEXT(commander, "commander");
        *enumIndex = slot + 1;
        return commander;
    }
    *enumIndex = GM_HERO_COMMANDER_SLOTS;
    return nullptr;
}

GmHeroCommander* GmHeroCommanderAdd(uint32_t heroId) {
    uint32_t heroes[PARTY_HEROES_PER_PLAYER];
    AgentId agents[PARTY_HEROES_PER_PLAYER];
    const unsigned count = PlayerHeroes(heroes, agents, PARTY_HEROES_PER_PLAYER);
    for (unsigned i = 0; i < count; ++i) {
        if (heroes[i] != heroId)
            continue;
        // An existing record keeps its slot and only has its place refreshed, so adding a hero
        // twice is harmless. Null means either that the hero is not in the player's party or that
        // no slot was free.
        GmHeroCommander* commander = GetOrAdd(heroId);
        if (commander)
            commander->rosterIndex = (int32_t)i;
        return commander;
    }
    LogPrintf(LOG_ERROR, "Party: hero %u is no hero of the player's party", heroId);
    return nullptr;
}

void GmHeroCommanderRemove(uint32_t heroId) {
    const GmHeroCommander* found = GmHeroCommanderGet(heroId);
    if (!found)
        return;
    // Copied out first, because RemoveAt takes away the record that found points to.
    const int32_t removed = found->rosterIndex;
    RemoveAt((unsigned)(found - Context().heroCommanders.Ptr()));
    uint32_t heroes[PARTY_HEROES_PER_PLAYER];
    AgentId agents[PARTY_HEROES_PER_PLAYER];
    const unsigned count = PlayerHeroes(heroes, agents, PARTY_HEROES_PER_PLAYER);
    for (GmHeroCommander& c : Context().heroCommanders) {
        // Heroes behind the removed one move up a place: with places 0, 1, 2 and 3, removing place
        // 1 turns 2 and 3 into 1 and 2, while 0 stays.
        if (c.rosterIndex <= removed)
            continue;
        --c.rosterIndex;
        for (unsigned i = 0; i < count; ++i)
            if (heroes[i] == c.hero) {
                // The message carries the agent, not the hero id, hence the search through the
                // party's heroes; a renumbered hero that is no longer found there is not
                // announced.
                uint32_t agent = agents[i];
                FrameBroadcast(UI_MSG_HERO_COMMANDER_RENUMBERED, &agent, sizeof(agent));
            }
    }
}

void GmHeroCommanderRebuild() {
    uint32_t heroes[PARTY_HEROES_PER_PLAYER];
    AgentId agents[PARTY_HEROES_PER_PLAYER];
    const unsigned count = PlayerHeroes(heroes, agents, PARTY_HEROES_PER_PLAYER);
    TArray<GmHeroCommander>& list = Context().heroCommanders;
    // Runs from the end so that a removal does not shift records still to be checked. Stale heroes
    // go before new ones are added, which frees their slots for the loop below.
    for (unsigned i = list.Count(); i-- > 0;) {
        bool active = false;
        for (unsigned j = 0; j < count && !active; ++j)
            active = heroes[j] == list[i].hero;
        if (!active)
            RemoveAt(i);
    }
    for (unsigned i = 0; i < count; ++i) {
        GmHeroCommander* commander = GetOrAdd(heroes[i]);
        if (!commander)
            continue;
        // The place is written before the broadcast, so a receiver that looks the hero up finds
        // the current rosterIndex.
        commander->rosterIndex = (int32_t)i;
        // Visibility is remembered by slot, not by hero: a hero that lands in slot 3 opens its
        // window if preference 94 is visible.
        if (PrefWindowIsVisible(SlotPref(commander->slot))) {
            uint32_t hero = heroes[i];
            FrameBroadcast(UI_MSG_HERO_COMMANDER_OPEN, &hero, sizeof(hero));
        }
    }
}
