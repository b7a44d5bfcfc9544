// The score summary's pulses: which side marks a change of its text.
#include <gtest/gtest.h>

#include "qm/ui/game/score/score.h"

// Feeds a table of summaries to ScoreSummaryTexts and checks the pulse bits returned for each.
TEST(ScoreSummaryTexts, ASideChangingItsTextPulsesTheFirstAndNeutralNever) {
    struct Case {
        const char* what;
        CharCliScoreSummary content;
        unsigned pulses;
    } const cases[] = {
        {"the first texts", {1, L"10", 2, L"20", 0}, 0},
        {"the same again", {1, L"10", 2, L"20", 0}, 0},
        {"A changes", {1, L"11", 2, L"20", 0}, 1},
        {"both change", {1, L"12", 2, L"21", 0}, 3},
        {"B without a text: no pulse, kept empty", {1, L"12", 2, nullptr, 0}, 0},
        {"B after an empty one: no pulse", {1, L"12", 2, L"22", 0}, 0},
        {"neutral, A changed: never", {0, L"Overtime", 0, nullptr, 0}, 0},
        {"back to two sides after the neutral text", {1, L"13", 2, L"23", 0}, 1},
        {"one colour is enough for the two-sided form", {0, L"14", 3, L"23", 0}, 1},
    };
    // One object serves all rows, so each row is judged against the texts left by the one before
    // and their order matters: "13" pulses side A because the neutral row kept "Overtime", while
    // side B was left empty and stays quiet.
    ScoreSummaryTexts texts;
    for (const Case& c : cases)
        EXPECT_EQ(texts.Update(c.content), c.pulses) << c.what;
}
