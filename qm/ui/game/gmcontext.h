// The game UI context: what several game windows keep across their lives
// (the deck builder's selections, the hero commanders, the world map's zoom,
// the party battle and party search choices), made, reset and destroyed with
// the UI's own context. Game thread only.
#pragma once

#include <cstdint>

#include "base/rtl/array.h"

const unsigned GM_DECK_SELECTIONS = 8;  // the controlled character, then the heroes
const unsigned GM_HERO_COMMANDER_SLOTS = 7;

// A hero commander: its place among the party's heroes (-1 none), its
// commander slot and the hero.
struct GmHeroCommander {
    int32_t rosterIndex;
    uint32_t slot;
    uint32_t hero;
};
static_assert(sizeof(GmHeroCommander) == 12);

struct GmContext {
    uint32_t deckBuilder[GM_DECK_SELECTIONS];
    TArray<GmHeroCommander> heroCommanders;
    uint32_t heroCommanderSlot[GM_HERO_COMMANDER_SLOTS];
    float mapZoom;
    uint32_t partyBattle;
    TArray<wchar_t> battleName15;  // the party battle guide's name text of mission type 15
    TArray<wchar_t> battleName4;   // and of type 4
    uint32_t partySearchTab;
};

// Asserts that none exists; made and reset.
void GmContextCreate();
// Destroying twice is harmless.
void GmContextDestroy();
// The reset values again, the lists' memory kept (asserts one exists).
void GmContextReset();
GmContext* GmContextGet();
void GmContextInit(GmContext* context);
