// The tabard designer's rules: the pattern and its variant stepped as one
// sequence of 288 (wrapping at both ends), the large steps moving the
// pattern alone; a random emblem that is never the selected one; the
// packed guild colour.
#include <gtest/gtest.h>

#include "qm/ui/game/vendor/vnguild.h"

TEST(VnGuildTabard, PatternsStepAsOneSequence) {
    const struct {
        unsigned pattern, variant;
        int step;
        bool large;
        unsigned wantPattern, wantVariant;
    } cases[] = {
        {8, 31, 1, false, 0, 0},   // past the last variant of the last pattern
        {0, 0, -1, false, 8, 31},  // before the first
        {2, 31, 1, false, 3, 0},   // into the next pattern
        {3, 0, -1, false, 2, 31},  // into the previous
        {4, 10, 1, false, 4, 11},
        {8, 5, 1, true, 0, 5},  // the large steps keep the variant
        {0, 5, -1, true, 8, 5},
        {4, 31, 1, true, 5, 31},
    };
    for (const auto& c : cases) {
        unsigned pattern = c.pattern, variant = c.variant;
        VnTabardStep(&pattern, &variant, c.step, c.large);
        EXPECT_EQ(pattern, c.wantPattern) << c.pattern << "/" << c.variant << " " << c.step << " " << c.large;
        EXPECT_EQ(variant, c.wantVariant) << c.pattern << "/" << c.variant << " " << c.step << " " << c.large;
    }
}

TEST(VnGuildTabard, ARandomEmblemIsNeverTheSelectedOne) {
    for (unsigned selected : {0u, 5u, VN_TABARD_EMBLEMS - 1}) {
        for (unsigned random : {0u, 5u, 171u, 172u, 177u, 343u, 0xFFFFFFFFu}) {
            const unsigned e = VnTabardRandomEmblem(selected, random);
            EXPECT_LT(e, VN_TABARD_EMBLEMS);
            EXPECT_NE(e, selected) << selected << " " << random;
        }
    }
    // A draw of the selected one takes the next, past the end to the first.
    EXPECT_EQ(VnTabardRandomEmblem(171, 171), 0u);
    EXPECT_EQ(VnTabardRandomEmblem(5, 5 + VN_TABARD_EMBLEMS), 6u);
    EXPECT_EQ(VnTabardRandomEmblem(5, 9), 9u);
}

TEST(VnGuildTabard, ColoursPackIdAndBrightness) {
    EXPECT_EQ(VnTabardPack(0, 0), 0u);
    EXPECT_EQ(VnTabardPack(15, 15), 0xffu);
    EXPECT_EQ(VnTabardPack(10, 9), 0xa9u);
    EXPECT_EQ(VnTabardPack(0, 8), 0x08u);
}
