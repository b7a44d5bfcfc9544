// The dye window (GmDyeProc, the floating dialog "Dye"; create parameter a
// pointer to {dye item, item to dye}) and its rules: the
// mix of up to four dyes, its signature, the warning that keeps Apply
// disabled and where a dye dragged into a slot leaves the other slots.
// A dye's colours are a word of 4-bit colour ids, lowest first, ended by
// the first 0 nibble.
#pragma once

#include <cstdint>

#include "engine/frame/frame.h"

const unsigned GM_DYE_SLOTS = 4;
int GmDyeProc(const FrameMsgHdr* hdr, void* p1, void* p2);
const unsigned GM_DYE_SLOT_MSG_SET = 77;  // p1: the dye (0 empties), without notification
enum : unsigned {
    GM_DYE_WARNING_NONE = 1,
    GM_DYE_WARNING_MIXED_COUNTS = 56400,  // single-colour dyes with several-colour ones
    GM_DYE_WARNING_NO_DYE = 56450,
    GM_DYE_WARNING_NO_ITEM = 56451,
    GM_DYE_WARNING_SAME_COLOURS = 56452,  // the item has these colours already
    GM_DYE_WARNING_ONE_COLOUR = 56453,    // several components, all the same
};
// The mix: each slot's colours in slot order, the oldest in the highest
// nibble, the last four kept.
uint32_t GmDyeMix(const uint32_t dyeColours[GM_DYE_SLOTS]);
// How often each colour id occurs (2 bits each, stopping at 3): two mixes of
// the same colours in any order have the same signature.
uint32_t GmDyeMixSignature(uint32_t packed);
unsigned GmDyeWarning(bool hasItem, uint32_t mix, const uint32_t dyeColours[GM_DYE_SLOTS], bool itemDyed,
                      uint32_t itemColours);
// Dye d (a stack of quantity) placed into slot s: the other slots holding d
// count its uses after this one, and those past the stack are emptied.
void GmDyePlace(uint32_t dyes[GM_DYE_SLOTS], unsigned slot, uint32_t dye, unsigned quantity);
// Whether a dye may go onto the item: a known item, not flagged undyeable
// (0x200), no dye itself, in the controlled character's inventory.
bool GmDyeCanDyeItem(uint32_t item);
const uint32_t GM_DYE_ITEM_UNDYEABLE = 0x200;
const uint8_t GM_DYE_ITEM_TYPE_DYE = 10;

// The preview (child 6 "Preview", an equipment doll): the player's look and
// equipment with the item to dye in its slot in the mix, and the camera's
// zoom preset for the item's equipment slot (0..8, asserted).
void GmDyePreviewCreate(FrameId doll, uint32_t appearance, uint32_t item, uint32_t mix);
void GmDyePreviewShow(FrameId doll, uint32_t item, uint32_t mix);
unsigned GmDyePreviewZoomPreset(unsigned equipSlot);
