// The mercenary roster's rules: the usable slots the account's features
// give, the slot a selection lands on, the chatter setting's steps and texts.
#include <gtest/gtest.h>

#include "qm/char/cli/charclimercenary.h"
#include "qm/ui/game/gmmercenary.h"

TEST(GmMercenary, TheFeaturesCountsAddUpToAtMostEightSlots) {
    struct Case {
        uint32_t c121, c120, c119;
        unsigned slots;
    };
    const Case cases[] = {
        {0, 0, 0, 0}, {1, 1, 1, 3}, {3, 4, 5, 8}, {8, 0, 0, 8}, {0xffffffffu, 0xffffffffu, 2, 8},
    };
    for (const Case& c : cases)
        EXPECT_EQ(GmMercenarySlotCount(c.c121, c.c120, c.c119), c.slots) << c.c121 << " " << c.c120 << " " << c.c119;
}

TEST(GmMercenary, ASelectionWrapsAtTheEndsAndNeedsAUsableSlot) {
    struct Case {
        unsigned asked, count, selected;
    };
    const Case cases[] = {
        {0, 3, 0},
        {2, 3, 2},
        {3, 3, 0},                     // one past the last: the first
        {GM_MERCENARY_NO_SLOT, 3, 2},  // one before the first: the last
        {7, 3, 2},
        {0, 0, GM_MERCENARY_NO_SLOT},  // no usable slot: none
        {GM_MERCENARY_NO_SLOT, 0, GM_MERCENARY_NO_SLOT},
    };
    for (const Case& c : cases)
        EXPECT_EQ(GmMercenarySelectSlot(c.asked, c.count), c.selected) << c.asked << " of " << c.count;
}

TEST(GmMercenary, TheChatterStepsRoundItsFourteenSettings) {
    EXPECT_EQ(GmMercenaryChatterStep(0, -1), 13u);
    EXPECT_EQ(GmMercenaryChatterText(GmMercenaryChatterStep(0, -1)), 93911u);
    EXPECT_EQ(GmMercenaryChatterStep(13, 1), 0u);
    EXPECT_EQ(GmMercenaryChatterStep(4, 1), 5u);
    EXPECT_EQ(GmMercenaryChatterStep(4, -1), 3u);
    EXPECT_EQ(GmMercenaryChatterText(0), 93735u);
    EXPECT_EQ(GmMercenaryChatterText(10), 93927u);
    EXPECT_EQ(GmMercenaryChatterText(12), 93895u);
}
