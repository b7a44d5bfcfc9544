// The completion celebration's case table, its refusals, and the unlock
// blurb's display times.
#include <gtest/gtest.h>

#include "qm/ui/game/gmquestcomplete.h"

// A case lists the message, the mission's kind, whether in a party, the medal, the objectives held
// before and those gained now; bit 1 is the primary, bit 2 the secondary. In a party both sets
// count together, so 1 before and 2 now is "both". Otherwise only a gain counts, and what was held
// before picks the sequence: the primary gained with 2 held differs from the primary alone.
TEST(GmQuestComplete, TheModelAndSequenceOfEachCase) {
    const struct {
        const char* what;
        GmQuestCompleteCase c;
        uint32_t file, sequence;
    } CASES[] = {
        {"a quest", {QUEST_MSG_DONE, 0, false, 0, 0, 0}, 0x1049D25, 0x35E6AE29},
        {"the second kind", {QUEST_MSG_DONE_2, 3, false, 0, 0, 0}, 0x1049D32, 0x35E6AE29},
        {"the third kind", {QUEST_MSG_DONE_3, 0, true, 0, 0, 0}, 0x1047DB3, 0xD08981E2},
        {"medal 1 in a party", {QUEST_MSG_MEDAL, 2, true, 1, 0, 0}, 0x1047DB3, 0xEED59343},
        {"medal 3 in a party", {QUEST_MSG_MEDAL, 5, true, 3, 0, 0}, 0x1047DB3, 0x3000A470},
        {"medal 1, kind 2", {QUEST_MSG_MEDAL, 2, false, 1, 0, 0}, 0x102AF55, 0x31E4DA33},
        {"medal 2, kind 4", {QUEST_MSG_MEDAL, 4, false, 2, 0, 0}, 0x1038474, 0x36375250},
        {"medal 3, kind 5", {QUEST_MSG_MEDAL, 5, false, 3, 0, 0}, 0x1038474, 0x3000A470},
        {"both objectives in a party", {QUEST_MSG_NON_MEDAL, 0, true, 0, 1, 2}, 0x1047DB3, 0x36375250},
        {"the primary in a party", {QUEST_MSG_NON_MEDAL, 1, true, 0, 0, 1}, 0x1047DB3, 0xEED59343},
        {"the secondary in a party", {QUEST_MSG_NON_MEDAL, 1, true, 0, 2, 0}, 0x1047DB3, 0xEFFC3528},
        {"the primary gained", {QUEST_MSG_NON_MEDAL, 0, false, 0, 0, 1}, 0x10024DA, 0xEED59343},
        {"the primary after the secondary", {QUEST_MSG_NON_MEDAL, 0, false, 0, 2, 1}, 0x10024DA, 0xCB8A2E7F},
        {"the secondary gained", {QUEST_MSG_NON_MEDAL, 1, false, 0, 0, 2}, 0x10024DA, 0xEFFC3528},
        {"the secondary after the primary", {QUEST_MSG_NON_MEDAL, 1, false, 0, 1, 2}, 0x10024DA, 0xB23844D1},
        {"both gained: the primary's", {QUEST_MSG_NON_MEDAL, 0, false, 0, 0, 3}, 0x10024DA, 0xEED59343},
    };
    for (const auto& k : CASES) {
        GmQuestCompleteModel m = {};
        // A refused case ends the test here, before the model's numbers are compared.
        ASSERT_TRUE(GmQuestCompleteChoose(k.c, &m)) << k.what;
        EXPECT_EQ(m.file, k.file) << k.what;
        EXPECT_EQ(m.sequence, k.sequence) << k.what;
    }
}

// What the server may send wrong is no celebration, never a fault.
TEST(GmQuestComplete, UnknownKindsMedalsAndFlagsShowNone) {
    // Medals run from 1 to 3 and need a medal mission's kind, such as 2, 4 or 5; objectives need
    // another kind, such as 0 or 1. Bits above the two objectives are ignored, so 4 alone gains
    // nothing.
    const struct {
        const char* what;
        GmQuestCompleteCase c;
    } CASES[] = {
        {"medal 0", {QUEST_MSG_MEDAL, 2, false, 0, 0, 0}},
        {"medal 4", {QUEST_MSG_MEDAL, 2, true, 4, 0, 0}},
        {"a medal on kind 0", {QUEST_MSG_MEDAL, 0, false, 1, 0, 0}},
        {"a medal on kind 3", {QUEST_MSG_MEDAL, 3, true, 1, 0, 0}},
        {"objectives on a medal mission", {QUEST_MSG_NON_MEDAL, 2, false, 0, 0, 1}},
        {"nothing gained", {QUEST_MSG_NON_MEDAL, 0, false, 0, 3, 0}},
        {"other bits only", {QUEST_MSG_NON_MEDAL, 0, false, 0, 0, 4}},
        {"no objective in a party", {QUEST_MSG_NON_MEDAL, 1, true, 0, 4, 8}},
        {"no such message", {0x10000155, 0, false, 0, 0, 0}},
    };
    for (const auto& k : CASES) {
        GmQuestCompleteModel m = {7, 7};
        // Only the result tells a refusal; the test asks nothing of what the model holds
        // afterwards.
        EXPECT_FALSE(GmQuestCompleteChoose(k.c, &m)) << k.what;
    }
}

// The time is 1 second and 0.075 for each character, raised to 6 where it falls short. 66
// characters give 5.95, so 6; 67 give 6.025, the first count above the minimum.
TEST(GmUnlockBlurb, DisplayTimesAreAtLeastSixSeconds) {
    const struct {
        unsigned chars;
        float seconds;
    } CASES[] = {{0, 6}, {20, 6}, {60, 6}, {66, 6}, {67, 6.025f}, {100, 8.5f}, {200, 16}};
    for (const auto& k : CASES)
        EXPECT_NEAR(GmUnlockBlurbDisplaySeconds(k.chars), k.seconds, 0.001f) << k.chars;
}
