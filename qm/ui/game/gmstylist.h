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

// The large preview doll of the chosen look (the player's equipment on it,
// the helm only when asked for); each message stores its value (p1) and
// dresses the doll again, fading the figure in unless only the size changed.
enum : unsigned {
    GM_STYLIST_PREVIEW_MSG_FACE = 85,
    GM_STYLIST_PREVIEW_MSG_FLIP_SEX = 86,
    GM_STYLIST_PREVIEW_MSG_COLOR = 87,
    GM_STYLIST_PREVIEW_MSG_STYLE = 88,
    GM_STYLIST_PREVIEW_MSG_SIZE = 89,
    GM_STYLIST_PREVIEW_MSG_SKIN = 90,
    GM_STYLIST_PREVIEW_MSG_HELM = 91,
};
int GmStylistPreviewProc(const FrameMsgHdr* hdr, void* p1, void* p2);

// A picker: a scrolling row of small dolls, one for each value 0 .. highest
// of one appearance slot on a base appearance. A click on a doll notifies
// the parent with GM_STYLIST_PICKER_NOTIFY_CHOSEN and the value.
enum : unsigned {
    GM_STYLIST_PICKER_MSG_BASE = 84,     // p1: the appearance word the dolls vary
    GM_STYLIST_PICKER_MSG_SELECT = 85,   // p1: the value marked
    GM_STYLIST_PICKER_MSG_HIGHEST = 86,  // p1: the highest value (-1: none); the dolls are made again
    GM_STYLIST_PICKER_MSG_SLOT = 87,     // p1: the appearance slot varied
    GM_STYLIST_PICKER_MSG_SCROLL = 88,   // the marked doll scrolled into view
};
const unsigned GM_STYLIST_PICKER_NOTIFY_CHOSEN = 8;
int GmStylistPickerProc(const FrameMsgHdr* hdr, void* p1, void* p2);
// The dolls' backgrounds, marked and not.
const uint32_t GM_STYLIST_ICON_SELECTED = 0xFFF0D050, GM_STYLIST_ICON_BACKGROUND = 0xFF100060;
// A doll is 84 square; its cell leaves room for the marked one's border.
const float GM_STYLIST_ICON_SIZE = 84, GM_STYLIST_ICON_CELL = 92;
// The appearance a picker's doll b shows: the base with the slot set to b
// (faces and colours below 32, styles below 64), the hair-colour picker's
// passed through its display table.
uint32_t GmStylistIconAppearance(uint32_t base, unsigned slot, unsigned b);

// The fades of the preview and the pickers: the opacity climbs by the
// seconds passed until it reaches the target; false once it has.
struct GmStylistFade {
    float target, current;
};
bool GmStylistFadeStep(GmStylistFade* fade, float seconds);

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
