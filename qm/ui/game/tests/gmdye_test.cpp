// The dye window's mix, signature, warnings and slot uses; the stylist's
// stepping and random choice.
#include <gtest/gtest.h>

#include "qm/char/cli/charcliappear.h"
#include "qm/ui/game/gmdye.h"
#include "qm/ui/game/gmstylist.h"

TEST(GmDye, MixKeepsTheLastFourComponentsOldestHighest) {
    struct Case {
        uint32_t dyes[GM_DYE_SLOTS];
        uint32_t mix;
    };
    const Case cases[] = {
        {{0, 0, 0, 0}, 0},
        {{0x3, 0, 0, 0}, 0x3},
        {{0x3, 0, 0x5, 0}, 0x35},
        {{0x21, 0x3, 0, 0}, 0x123},     // a dye's colours lowest first
        {{0x21, 0x43, 0x5, 0}, 0x2345},  // five components: only the last four
        {{0x7, 0x7, 0x7, 0x7}, 0x7777},
    };
    for (const Case& c : cases)
        EXPECT_EQ(GmDyeMix(c.dyes), c.mix) << std::hex << c.mix;
}

TEST(GmDye, SignaturesIgnoreTheOrder) {
    EXPECT_EQ(GmDyeMixSignature(0), 0u);
    EXPECT_EQ(GmDyeMixSignature(0x123), GmDyeMixSignature(0x321));
    EXPECT_EQ(GmDyeMixSignature(0x1231), GmDyeMixSignature(0x2113));
    EXPECT_NE(GmDyeMixSignature(0x12), GmDyeMixSignature(0x112));
    // Four of one colour stay at three rather than spilling into the next colour.
    EXPECT_EQ(GmDyeMixSignature(0x1111), GmDyeMixSignature(0x111));
    EXPECT_EQ(GmDyeMixSignature(0x1111) >> 4, 0u);
}

TEST(GmDye, WarningsFirstMatchWins) {
    struct Case {
        bool item;
        uint32_t dyes[GM_DYE_SLOTS];
        bool dyed;
        uint32_t itemColours;
        unsigned warning;
    };
    const Case cases[] = {
        {false, {0x3, 0, 0, 0}, false, 0, GM_DYE_WARNING_NO_ITEM},
        {true, {0, 0, 0, 0}, false, 0, GM_DYE_WARNING_NO_DYE},
        {true, {0x21, 0x3, 0, 0}, false, 0, GM_DYE_WARNING_MIXED_COUNTS},
        {true, {0x3, 0x3, 0, 0}, false, 0, GM_DYE_WARNING_ONE_COLOUR},
        {true, {0x3, 0x5, 0, 0}, true, 0x53, GM_DYE_WARNING_SAME_COLOURS},  // in any order
        {true, {0x3, 0x5, 0, 0}, false, 0x53, GM_DYE_WARNING_NONE},          // the item not dyed
        {true, {0x3, 0, 0, 0}, false, 0, GM_DYE_WARNING_NONE},
    };
    for (const Case& c : cases) {
        const uint32_t mix = GmDyeMix(c.dyes);
        EXPECT_EQ(GmDyeWarning(c.item, mix, c.dyes, c.dyed, c.itemColours), c.warning) << std::hex << mix;
    }
}

TEST(GmDye, AStackIsInNoMoreSlotsThanItHolds) {
    uint32_t dyes[GM_DYE_SLOTS] = {7, 0, 0, 0};
    GmDyePlace(dyes, 1, 7, 1);  // a stack of one moves
    EXPECT_EQ(dyes[0], 0u);
    EXPECT_EQ(dyes[1], 7u);
    GmDyePlace(dyes, 2, 7, 2);  // of two, both uses stay
    EXPECT_EQ(dyes[1], 7u);
    EXPECT_EQ(dyes[2], 7u);
    GmDyePlace(dyes, 3, 7, 2);  // a third use empties the last older slot
    EXPECT_EQ(dyes[1], 7u);
    EXPECT_EQ(dyes[2], 0u);
    EXPECT_EQ(dyes[3], 7u);
}

TEST(GmStylist, SteppingWrapsAndRandomStaysInRange) {
    EXPECT_EQ(GmStylistSelectValue(64, 63), 0u);          // past the last: the first
    EXPECT_EQ(GmStylistSelectValue(~0u, 63), 63u);        // before the first: the last
    EXPECT_EQ(GmStylistSelectValue(5, 63), 5u);
    EXPECT_EQ(GmStylistSelectValue(20, 15), 15u);
    for (uint32_t r : {0u, 1u, 31u, 32u, 0xFFFFFFFFu}) {
        const int choice = GmStylistRandomChoice(r, 20);
        EXPECT_GE(choice, 0);
        EXPECT_LE(choice, 20);
    }
    EXPECT_EQ(GmStylistRandomChoice(12345, 0), 0);
    EXPECT_EQ(GmStylistRandomChoice(12345, -1), -1);  // no choices: nothing divides by 0
}

namespace {

uint32_t Look(unsigned profession, unsigned sex, unsigned style) {
    return CharCliAppearanceEncode(CHAR_APPEARANCE_PROFESSION, (int)profession) |
           CharCliAppearanceEncode(CHAR_APPEARANCE_SEX, (int)sex) |
           CharCliAppearanceEncode(CHAR_APPEARANCE_HAIR_STYLE, (int)style);
}

}  // namespace

TEST(GmStylist, TheChoiceComposesTheWordThatGoesOut) {
    const uint32_t player = Look(3, 1, 9) | CharCliAppearanceEncode(CHAR_APPEARANCE_FACE, 4);
    EXPECT_EQ(GmStylistSizeOf(player), 8u);  // the stored 0 is size 8
    // Values past their slots' ranges (as the -1 of an unset choice) keep the player's.
    const GmStylistChoice none = {~0u, ~0u, ~0u, ~0u, ~0u, false};
    EXPECT_EQ(GmStylistComposeAppearance(player, none), player);
    EXPECT_FALSE(GmStylistLookChanged(player, none));
    const GmStylistChoice same = {9, 0, 0, 4, 8, false};
    EXPECT_FALSE(GmStylistLookChanged(player, same));

    const GmStylistChoice look = {63, 31, 17, 2, 15, true};
    const uint32_t word = GmStylistComposeAppearance(player, look);
    EXPECT_EQ(CharCliAppearanceDecode(CHAR_APPEARANCE_HAIR_STYLE, word), 63u);
    EXPECT_EQ(CharCliAppearanceDecode(CHAR_APPEARANCE_HAIR_COLOR, word), 31u);
    EXPECT_EQ(CharCliAppearanceDecode(CHAR_APPEARANCE_SKIN_COLOR, word), 17u);
    EXPECT_EQ(CharCliAppearanceDecode(CHAR_APPEARANCE_FACE, word), 2u);
    EXPECT_EQ(CharCliAppearanceDecode(CHAR_APPEARANCE_BODY_SCALE, word), 7u);
    EXPECT_EQ(GmStylistSizeOf(word), 15u);
    EXPECT_EQ(CharCliAppearanceDecode(CHAR_APPEARANCE_SEX, word), 0u);
    EXPECT_EQ(CharCliAppearanceDecode(CHAR_APPEARANCE_PROFESSION, word), 3u);
    // Ticking the sex-change box alone is a change.
    const GmStylistChoice flipOnly = {9, 0, 0, 4, 8, true};
    EXPECT_TRUE(GmStylistLookChanged(player, flipOnly));
}

TEST(GmStylist, TheHairColourPickerShowsTheTablesReplacementStyle) {
    const struct {
        unsigned profession, sex, style, shown;
    } cases[] = {
        {4, 0, 19, 15}, {4, 1, 19, 19}, {3, 0, 8, 3}, {3, 0, 9, 9}, {3, 1, 4, 3},  {1, 1, 20, 10},
        {2, 0, 20, 4},  {2, 1, 22, 2},  {10, 0, 1, 0}, {10, 1, 6, 3}, {8, 0, 2, 3}, {9, 0, 3, 2}, {5, 0, 19, 19},
    };
    for (const auto& c : cases) {
        const uint32_t shown = GmStylistHairColorFix(Look(c.profession, c.sex, c.style));
        EXPECT_EQ(shown, Look(c.profession, c.sex, c.shown)) << c.profession << " " << c.sex << " " << c.style;
    }
}

// Each picker's doll varies its own slot on the base; the hair-colour
// picker's shows the display table's style, the others the base's.
TEST(GmStylist, APickersDollVariesItsSlot) {
    const uint32_t base = Look(4, 0, 19);
    const uint32_t colour = GmStylistIconAppearance(base, CHAR_APPEARANCE_HAIR_COLOR, 6);
    EXPECT_EQ(CharCliAppearanceDecode(CHAR_APPEARANCE_HAIR_COLOR, colour), 6u);
    EXPECT_EQ(CharCliAppearanceDecode(CHAR_APPEARANCE_HAIR_STYLE, colour), 15u);
    const uint32_t style = GmStylistIconAppearance(base, CHAR_APPEARANCE_HAIR_STYLE, 40);
    EXPECT_EQ(CharCliAppearanceDecode(CHAR_APPEARANCE_HAIR_STYLE, style), 40u);
    EXPECT_EQ(GmStylistIconAppearance(base, CHAR_APPEARANCE_FACE, 3), base | CharCliAppearanceEncode(CHAR_APPEARANCE_FACE, 3));
    // A value past its slot leaves the base as it is.
    EXPECT_EQ(GmStylistIconAppearance(base, CHAR_APPEARANCE_FACE, 32), base);
    EXPECT_EQ(GmStylistIconAppearance(base, CHAR_APPEARANCE_SKIN_COLOR, 40), base);
    EXPECT_EQ(GmStylistIconAppearance(base, CHAR_APPEARANCE_HAIR_STYLE, 64), base);
}

// The fade climbs by the seconds passed and stops at its target, where a
// frame's long stall (or time read backwards) neither overshoots nor goes down.
TEST(GmStylist, TheFadeEndsAtItsTarget) {
    GmStylistFade fade = {1, 0};
    EXPECT_TRUE(GmStylistFadeStep(&fade, 0.25f));
    EXPECT_FLOAT_EQ(fade.current, 0.25f);
    EXPECT_TRUE(GmStylistFadeStep(&fade, -3));
    EXPECT_FLOAT_EQ(fade.current, 0.25f);
    EXPECT_FALSE(GmStylistFadeStep(&fade, 5));
    EXPECT_FLOAT_EQ(fade.current, 1);
}

TEST(GmStylist, TheFeatureAndTheTextsFollowTheUsesLeft) {
    const struct {
        bool flip;
        unsigned a101, a102;
        bool gm;
        unsigned feature;
        uint32_t cost, apply;
    } cases[] = {
        {false, 1, 0, false, 101, 87541, 87543},  // a hair change with a plain use
        {false, 0, 1, false, 102, 87542, 87544},  // none of the plain, one of the other
        {true, 3, 1, false, 102, 87542, 87544},   // a change of sex
        {true, 3, 0, false, 102, 87542, 87741},   // no use of what is needed: Apply informs
        {false, 0, 0, false, 102, 87541, 87741},
        {false, 0, 0, true, 102, 87541, 87544},   // a game master is asked all the same
    };
    for (const auto& c : cases) {
        EXPECT_EQ(GmStylistFeature(c.flip, c.a101), c.feature);
        EXPECT_EQ(GmStylistCostText(c.flip, c.a101, c.a102), c.cost);
        EXPECT_EQ(GmStylistApplyText(c.flip, c.a101, c.a102, c.gm), c.apply);
    }
}

TEST(GmDye, ThePreviewZoomsToTheItemsSlot) {
    const unsigned presets[][2] = {{0, 7}, {1, 8}, {2, 9}, {7, 9}, {3, 10}, {4, 11}, {8, 11}, {5, 12}, {6, 13}};
    for (const auto& p : presets)
        EXPECT_EQ(GmDyePreviewZoomPreset(p[0]), p[1]) << p[0];
}
