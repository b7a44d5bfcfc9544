// The mercenary roster (floating dialog "MercenaryRoster", opened when the
// game server says so): the account's usable mercenary slots as a row of
// small portraits, a large preview of the selected slot, the creation of a
// mercenary from the current character with a chatter setting, and the
// release of one once the player has typed its name. And its rules.
#pragma once

#include <cstdint>

#include "engine/frame/frame.h"

int GmMercenaryRosterProc(const FrameMsgHdr* hdr, void* p1, void* p2);

const unsigned GM_MERCENARY_NO_SLOT = ~0u;
// The usable slots: the counts of account features 121, 120 and 119 added,
// at most the roster's slots.
unsigned GmMercenarySlotCount(uint32_t count121, uint32_t count120, uint32_t count119);
// The slot a selection asks for among count usable slots: one past the last
// wraps to the first, one before the first (GM_MERCENARY_NO_SLOT) to the
// last; none while no slot is usable.
unsigned GmMercenarySelectSlot(unsigned asked, unsigned count);
// The chatter setting one step up (+1) or down (-1), wrapping within 0..13,
// and its text.
unsigned GmMercenaryChatterStep(unsigned chatter, int step);
unsigned GmMercenaryChatterText(unsigned chatter);

// The roster's portraits and preview: equipment dolls of the mercenaries'
// looks (or of the current character, for an empty slot).
int GmMercenaryPickerProc(const FrameMsgHdr* hdr, void* p1, void* p2);
enum : unsigned {
    GM_MERCENARY_PICKER_MSG_COUNT = 86,   // p1: the usable slots; the portraits are made again
    GM_MERCENARY_PICKER_MSG_SELECT = 85,  // p1: the slot shown selected
    GM_MERCENARY_PICKER_MSG_REFILL = 87,  // the looks shown again
};
const unsigned GM_MERCENARY_PICKER_NOTIFY_SELECT = 8;  // param: the slot pressed
// The preview is a doll; this dresses it as the slot's mercenary, or as the
// current character when the slot holds none.
void GmMercenaryDress(FrameId doll, unsigned slot);
