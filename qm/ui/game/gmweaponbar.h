// The weapon set bar (GmWeaponBarProc, the game view's child 113 "WeaponBar"):
// a slot per enabled weapon set of the player (flag preferences 13-16), each
// showing the set's two items, the active set larger and highlighted. A press
// on a slot, a set's key or the cycling key asks the server to switch sets;
// a weapon dropped on a slot switches to that set and equips the weapon.
// Game thread only.
#pragma once

#include <cstdint>

#include "engine/frame/frame.h"

enum : unsigned {
    GM_WEAPON_BAR_MSG_SELECT = 70,  // set 0..3
    GM_WEAPON_BAR_MSG_CYCLE = 71,   // 1 next, 0 previous
};
const unsigned GM_WEAPON_BAR_PREF_FIRST = 13;  // flag preference of set 0
const unsigned GM_WEAPON_SLOT_CHILD_FIRST = 0x10000000;
int GmWeaponBarProc(const FrameMsgHdr* hdr, void* p1, void* p2);
int GmWeaponSlotProc(const FrameMsgHdr* hdr, void* p1, void* p2);

// The grid for a bar of w x h: 4 x 1, 2 x 2 or 1 x 4 cells, whichever is
// nearest to the bar's aspect; neighbouring cells overlap by a quarter.
struct GmWeaponBarGrid {
    unsigned columns, rows;
    float cell;
};
GmWeaponBarGrid GmWeaponBarGetGrid(float w, float h);
FrameRect GmWeaponBarSlotRect(const GmWeaponBarGrid& grid, unsigned set, float h);
FrameVec2 GmWeaponBarMeasure(const GmWeaponBarGrid& grid);

// The selection rules. current: the set the bar shows active; pending: the
// set asked for and not yet answered (-1 none).
struct GmWeaponBarState {
    int current, pending;
};
struct GmWeaponBarAction {
    bool highlight;   // show `set` active at once
    bool request;     // ask the server for `set`
    bool dropBundle;  // the active set again while carrying a bundle
    bool equip;       // with the report key held: equip the set's items
};
// Selecting set (below 4, asserted): nothing while a request is pending or
// the set is not enabled.
GmWeaponBarAction GmWeaponBarSelect(GmWeaponBarState* state, unsigned set, bool enabled, bool carryingBundle,
                                    bool reportKey, bool setHasItem);
// The set cycling reaches from the current one (the active one when none):
// the next (or previous) enabled set, or the start when none other is.
unsigned GmWeaponBarCycle(const GmWeaponBarState& state, unsigned active, bool forward, const bool enabled[4]);
// The server's answers: true when the bar's highlight must follow the current set.
bool GmWeaponBarSetChanged(GmWeaponBarState* state, unsigned set);
void GmWeaponBarRefused(GmWeaponBarState* state);
