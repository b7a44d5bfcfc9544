// The stylist's rules. The random choice is taken within each picker's
// range, not a count summed elsewhere, and a picker without choices (a count
// of 0) divides by nothing.
#include "qm/ui/game/gmstylist.h"

#include "qm/char/cli/charcliappear.h"

namespace {

// Pure functions on the packed appearance word and on plain numbers; none keeps state, so the
// window, the preview and the pickers can call them in any order. Put is the one place that writes
// a slot, and composing a look, varying a doll and replacing a hair style go through it. Apply's
// question builds on the choice of feature.
const unsigned STYLES = 64, COLORS = 32, SIZES = 16, SIZE_ZERO = 8;

// Encoding -1 fills the slot's bits and serves as its mask; the old value is cleared before the
// new one is set.
uint32_t Put(uint32_t word, unsigned slot, unsigned value) {
    return (word & ~CharCliAppearanceEncode(slot, -1)) | CharCliAppearanceEncode(slot, (int)value);
}

// The hair-colour display table: profession, sex, the styles, the style shown.
struct HairColorFix {
    unsigned profession, sex;
    unsigned styles[9];
    // count is needed because unused entries of styles are 0, and 0 is a real style: {4, 0, {19},
    // 1, 15} must match 19 but not 0.
    unsigned count, shown;
};
const HairColorFix HAIR_COLOR_FIXES[] = {
    {4, 0, {19}, 1, 15},   {3, 0, {0, 4, 5, 6, 7, 8, 17, 18, 19}, 9, 3}, {3, 1, {4}, 1, 3},
    {1, 0, {0, 1, 21}, 3, 3}, {1, 1, {20}, 1, 10}, {2, 0, {17, 20}, 2, 4}, {2, 1, {22}, 1, 2},
    {10, 0, {1}, 1, 0},    {10, 1, {6}, 1, 3},    {8, 0, {2}, 1, 3},       {9, 0, {3}, 1, 2},
};

}  // namespace

// With highest 9: 9 stays, 10 gives 0, 11 and ~0u give 9. A picker without choices must be kept
// out, since highest + 1 would wrap.
unsigned GmStylistSelectValue(unsigned v, unsigned highest) {
    if (v == highest + 1)
        return 0;
    return v > highest ? highest : v;
}

int GmStylistRandomChoice(uint32_t r, int highest) {
    if (highest < 0)
        return -1;
    // The + 1 makes the highest value reachable: with highest 4, r = 14 gives 14 % 5 = 4.
    return (int)(r % ((uint32_t)highest + 1));
}

uint32_t GmStylistComposeAppearance(uint32_t player, const GmStylistChoice& c) {
    uint32_t word = player;
    if (c.style < STYLES)
        word = Put(word, CHAR_APPEARANCE_HAIR_STYLE, c.style);
    if (c.color < COLORS)
        word = Put(word, CHAR_APPEARANCE_HAIR_COLOR, c.color);
    if (c.skin < COLORS)
        word = Put(word, CHAR_APPEARANCE_SKIN_COLOR, c.skin);
    if (c.face < COLORS)
        word = Put(word, CHAR_APPEARANCE_FACE, c.face);
    // SIZES is added first so the unsigned subtraction stays above zero: size 0 is stored as 8,
    // size 8 as 0, size 15 as 7.
    if (c.size < SIZES)
        word = Put(word, CHAR_APPEARANCE_BODY_SCALE, (c.size + SIZES - SIZE_ZERO) % SIZES);
    if (c.flipSex)
        word = Put(word, CHAR_APPEARANCE_SEX, CharCliAppearanceDecode(CHAR_APPEARANCE_SEX, player) ^ 1);
    return word;
}

unsigned GmStylistSizeOf(uint32_t appearance) {
    return (CharCliAppearanceDecode(CHAR_APPEARANCE_BODY_SCALE, appearance) + SIZE_ZERO) % SIZES;
}

uint32_t GmStylistHairColorFix(uint32_t appearance) {
    const unsigned profession = CharCliAppearanceDecode(CHAR_APPEARANCE_PROFESSION, appearance);
    const unsigned sex = CharCliAppearanceDecode(CHAR_APPEARANCE_SEX, appearance);
    const unsigned style = CharCliAppearanceDecode(CHAR_APPEARANCE_HAIR_STYLE, appearance);
    for (const HairColorFix& row : HAIR_COLOR_FIXES) {
        if (row.profession != profession || row.sex != sex)
            continue;
        // Profession 4, sex 0, style 19 comes out as style 15; the other slots of the word stay as
        // they were.
        for (unsigned i = 0; i < row.count; ++i)
            if (row.styles[i] == style)
                return Put(appearance, CHAR_APPEARANCE_HAIR_STYLE, row.shown);
    }
    return appearance;
}

bool GmStylistLookChanged(uint32_t player, const GmStylistChoice& choice) {
    GmStylistChoice same = choice;
    same.flipSex = false;
    // Values that fit no slot compose to the player's own, so ~0u does not count as a change.
    return choice.flipSex || GmStylistComposeAppearance(player, same) != player;
}

unsigned GmStylistFeature(bool flipSex, unsigned available101) {
    return flipSex || !available101 ? GM_STYLIST_FEATURE_SEX : GM_STYLIST_FEATURE;
}

uint32_t GmStylistCostText(bool flipSex, unsigned available101, unsigned available102) {
    // With no uses of either feature the plain cost is named, although GmStylistFeature would pick
    // the other one.
    return flipSex || (!available101 && available102) ? GM_STYLIST_TEXT_COST_SEX : GM_STYLIST_TEXT_COST;
}

uint32_t GmStylistApplyText(bool flipSex, unsigned available101, unsigned available102, bool gameMaster) {
    const unsigned feature = GmStylistFeature(flipSex, available101);
    // Uses of the plain feature do not pay for a change of sex: flip with 3 and 0 uses gives the
    // no-use text.
    const unsigned available = feature == GM_STYLIST_FEATURE ? available101 : available102;
    if (!gameMaster && !available)
        return GM_STYLIST_TEXT_NO_USE;
    return feature == GM_STYLIST_FEATURE ? GM_STYLIST_TEXT_ASK : GM_STYLIST_TEXT_ASK_SEX;
}

uint32_t GmStylistIconAppearance(uint32_t base, unsigned slot, unsigned b) {
    const unsigned fits = slot == CHAR_APPEARANCE_HAIR_STYLE ? STYLES : COLORS;
    // A value too large for the slot leaves the base as it is. The table is applied after the slot
    // is set and alters only the style shown.
    uint32_t word = b < fits ? Put(base, slot, b) : base;
    return slot == CHAR_APPEARANCE_HAIR_COLOR ? GmStylistHairColorFix(word) : word;
}

bool GmStylistFadeStep(GmStylistFade* fade, float seconds) {
    // Negative time counts as none. From 0.9, a step of 0.25 passes the target 1 and is cut back
    // to it.
    fade->current += seconds > 0 ? seconds : 0;
    if (fade->current < fade->target)
        return true;
    fade->current = fade->target;
    return false;
}
