/*
 * Checks how character appearance is packed into one 32-bit word, where each slot owns a fixed run
 * of bits. Encode returns a slot's value already shifted into place, so words are built by joining
 * results with OR, and Decode takes one slot back out. The tests go from the masks to round trips,
 * the signed body scale, misuse and at last a whole word with its exact bits.
 */
#include <gtest/gtest.h>

#include "qm/char/cli/charcliappear.h"

// The slots tile the word: their masks do not overlap and cover all 32 bits,
// and every value of a slot comes back from its bits alone.
TEST(CharCliAppearance, SlotsTileTheWord) {
    uint32_t covered = 0;
    for (unsigned slot = 0; slot < CHAR_APPEARANCES; ++slot) {
        // Encoding -1 sets every bit of the slot, which gives its mask; the tests use this instead
        // of a table of masks.
        const uint32_t mask = CharCliAppearanceEncode(slot, -1);
        EXPECT_EQ(covered & mask, 0u) << slot;
        covered |= mask;
        // With every bit set except the slot's own, the result must be 0, or Decode is reading a
        // neighbour's bits.
        EXPECT_EQ(CharCliAppearanceDecode(slot, ~mask), 0u) << slot;
    }
    EXPECT_EQ(covered, 0xffffffffu);
}

TEST(CharCliAppearance, ValuesRoundTripInTheirSlots) {
    struct Case {
        unsigned slot;
        int first, last;
    };
    const Case cases[] = {
        {CHAR_APPEARANCE_FACE, 0, 31},       {CHAR_APPEARANCE_HAIR_COLOR, 0, 31},
        {CHAR_APPEARANCE_HAIR_STYLE, 0, 63}, {CHAR_APPEARANCE_PROFESSION, 0, 15},
        {CHAR_APPEARANCE_RACE, 0, 3},        {CHAR_APPEARANCE_SEX, 0, 1},
        {CHAR_APPEARANCE_SKIN_COLOR, 0, 31},
    };
    for (const Case& c : cases)
        for (int v = c.first; v <= c.last; ++v) {
            // The bits outside the slot are all set, so a value that leaks in from a neighbour
            // shows. For race 2 the word has 2 in bits 20 and 21 and ones elsewhere, and must
            // decode to 2.
            const uint32_t word = CharCliAppearanceEncode(c.slot, v) | ~CharCliAppearanceEncode(c.slot, -1);
            EXPECT_EQ(CharCliAppearanceDecode(c.slot, word), (uint32_t)v) << c.slot;
        }
}

// The body scale is signed: -8..7 in four bits, read back unsigned.
TEST(CharCliAppearance, BodyScaleIsSigned) {
    EXPECT_EQ(CharCliAppearanceDecode(CHAR_APPEARANCE_BODY_SCALE, CharCliAppearanceEncode(CHAR_APPEARANCE_BODY_SCALE, -8)), 8u);
    EXPECT_EQ(CharCliAppearanceDecode(CHAR_APPEARANCE_BODY_SCALE, CharCliAppearanceEncode(CHAR_APPEARANCE_BODY_SCALE, 7)), 7u);
    // In four bits -2 is 16 - 2 = 14, and the slot begins at bit 22.
    EXPECT_EQ(CharCliAppearanceEncode(CHAR_APPEARANCE_BODY_SCALE, -2), 14u << 22);
    EXPECT_DEATH(CharCliAppearanceEncode(CHAR_APPEARANCE_BODY_SCALE, 8), "value >= ");
    EXPECT_DEATH(CharCliAppearanceEncode(CHAR_APPEARANCE_BODY_SCALE, -9), "value >= ");
}

TEST(CharCliAppearance, MisuseIsAnAssertion) {
    // EXPECT_DEATH runs the statement in a child process, so the assertion does not end the test
    // run.
    EXPECT_DEATH(CharCliAppearanceEncode(CHAR_APPEARANCES, 0), "slot < CHAR_APPEARANCES");
    EXPECT_DEATH(CharCliAppearanceDecode(CHAR_APPEARANCES, 0), "slot < CHAR_APPEARANCES");
    EXPECT_DEATH(CharCliAppearanceEncode(CHAR_APPEARANCE_RACE, 4), "value >= 0 && value < ");
    // -2 and not -1, because -1 is accepted as the request for the slot's mask.
    EXPECT_DEATH(CharCliAppearanceEncode(CHAR_APPEARANCE_FACE, -2), "value >= 0 && value < ");
}

// The layout both sides rely on: slot 0 lowest.
TEST(CharCliAppearance, KnownWord) {
    const uint32_t word = CharCliAppearanceEncode(CHAR_APPEARANCE_FACE, 3) |
                          CharCliAppearanceEncode(CHAR_APPEARANCE_HAIR_COLOR, 1) |
                          CharCliAppearanceEncode(CHAR_APPEARANCE_HAIR_STYLE, 2) |
                          CharCliAppearanceEncode(CHAR_APPEARANCE_PROFESSION, 10) |
                          CharCliAppearanceEncode(CHAR_APPEARANCE_RACE, 2) |
                          CharCliAppearanceEncode(CHAR_APPEARANCE_BODY_SCALE, -1) |
                          CharCliAppearanceEncode(CHAR_APPEARANCE_SEX, 1) |
                          CharCliAppearanceEncode(CHAR_APPEARANCE_SKIN_COLOR, 31);
    // The shifts give the slots' widths from the lowest bit: 5, 5, 6, 4, 2, 4, 1 and 5, together
    // 32. The body scale of -1 appears as 15.
    EXPECT_EQ(word, 3u | 1u << 5 | 2u << 10 | 10u << 16 | 2u << 20 | 15u << 22 | 1u << 26 | 31u << 27);
}
