// The stylist's window and its rules: a
// picker's value stepped past its ends and the random choice, each within
// the picker's own range (0 .. highest; highest -1 when it has no choice),
// the appearance a choice composes, the hair-colour picker's shown style,
// and the feature and texts the cost and Apply's confirmation take.
#pragma once

#include <cstdint>

#include "engine/frame/frame.h"

// The window (floating dialog 15, "HairStyle").
int GmHairStyleProc(const FrameMsgHdr* hdr, void* p1, void* p2);

// v one past the highest wraps to 0; further (as -1 read unsigned) is the highest.
unsigned GmStylistSelectValue(unsigned v, unsigned highest);
// r drawn by the random source: a choice within the picker's range, or -1
// for a picker without one.
int GmStylistRandomChoice(uint32_t r, int highest);

// The chosen look on the player's appearance word: each value that fits its
// slot replaces it (style below 64, colour, skin and face below 32, size
// 0..15 stored as (size - 8) mod 16); flip gives the opposite of the
// player's sex.
struct GmStylistChoice {
    unsigned style, color, skin, face, size;
    bool flipSex;
};
uint32_t GmStylistComposeAppearance(uint32_t player, const GmStylistChoice& choice);
// The size shown (0..15) of an appearance word.
unsigned GmStylistSizeOf(uint32_t appearance);
// The appearance the hair-colour picker shows: a (profession, sex, style)
// of the display table shows the row's replacement style.
uint32_t GmStylistHairColorFix(uint32_t appearance);

// The account features a change uses: the plain one, and the one a change
// of sex needs (also used when the plain one has no use left).
const unsigned GM_STYLIST_FEATURE = 101, GM_STYLIST_FEATURE_SEX = 102;
// Whether the look differs from the player's (the sex-change box counts).
bool GmStylistLookChanged(uint32_t player, const GmStylistChoice& choice);
// The feature Apply uses.
unsigned GmStylistFeature(bool flipSex, unsigned available101);
// Texts: the cost line, and Apply's question (0 when no use is available
// and the player is no game master: Apply only informs).
const uint32_t GM_STYLIST_TEXT_COST = 87541, GM_STYLIST_TEXT_COST_SEX = 87542;
const uint32_t GM_STYLIST_TEXT_ASK = 87543, GM_STYLIST_TEXT_ASK_SEX = 87544, GM_STYLIST_TEXT_NO_USE = 87741;
uint32_t GmStylistCostText(bool flipSex, unsigned available101, unsigned available102);
uint32_t GmStylistApplyText(bool flipSex, unsigned available101, unsigned available102, bool gameMaster);
