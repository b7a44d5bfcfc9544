// The observer rules: categories by kind and event, their collapsed state
// (category 9 has a state of its own), icons, the card's clock and the
// rotation's shuffle and choices, with known answers from a fixed sequence
// of random numbers.
#include <gtest/gtest.h>

#include <vector>

#include "qm/ui/game/observe/obrules.h"

namespace {

std::vector<unsigned> s_draws;
size_t s_drawn = 0;
unsigned Draw() {
    return s_draws.empty() ? 0 : s_draws[s_drawn++ % s_draws.size()];
}
void Draws(std::vector<unsigned> draws) {
    s_draws = std::move(draws);
    s_drawn = 0;
}

using Keys = std::vector<uint32_t>;

}  // namespace

TEST(ObRules, CategoriesByKindAndEvent) {
    struct Case {
        uint32_t kind, event;
        unsigned category;
    } const cases[] = {
        {0, 1, 0}, {0, 24, 0}, {0, 0, 10}, {0, 25, 12}, {0, 400, 12}, {1, 0, 7}, {2, 0, 3}, {3, 5, 4},
        {4, 0, 5}, {5, 0, 8}, {6, 0, 9}, {7, 0, 6}, {8, 0, 2}, {9, 0, 1}, {10, 0, 13}, {0xffffffff, 3, 13},
    };
    for (const Case& c : cases)
        EXPECT_EQ(ObCategoryOf(c.kind, c.event), c.category) << c.kind << "/" << c.event;
}

TEST(ObRules, CategoryNineKeepsItsCollapsedStateTheOthersPastNineNone) {
    ObCategoryTestReset();
    EXPECT_FALSE(ObCategoryCollapsed(OB_CATEGORY_KIND6));
    ObCategorySetCollapsed(OB_CATEGORY_KIND6, true);
    EXPECT_TRUE(ObCategoryCollapsed(OB_CATEGORY_KIND6));
    ObCategorySetCollapsed(OB_CATEGORY_KIND6, false);
    EXPECT_FALSE(ObCategoryCollapsed(OB_CATEGORY_KIND6));
    for (unsigned category = OB_CATEGORY_MAPPED_TERM; category < OB_CATEGORIES; ++category) {
        ObCategorySetCollapsed(category, true);
        EXPECT_FALSE(ObCategoryCollapsed(category)) << category;
    }
    EXPECT_DEATH(ObCategoryCollapsed(OB_CATEGORY_NONE), "category < OB_CATEGORIES");
}

TEST(ObRules, IconsByEventThenMission) {
    struct Case {
        uint32_t event, mission, type, size;
        int icon;
    } const cases[] = {
        {1, 0, 3, 8, 22}, {2, 0, 0, 0, 23}, {3, 0, 0, 0, 24}, {4, 0, 0, 0, 4},   {12, 0, 0, 0, 12},
        {13, 0, 0, 0, 29}, {14, 0, 0, 0, 28}, {15, 0, 3, 0, 0}, {0, 0, 16, 8, 30}, {0, 75, 0, 8, 3},
        {0, 10, 0, 7, 2},  {0, 10, 0, 6, 1},  {0, 10, 0, 1, 1}, {0, 10, 0, 0, -1},
    };
    for (const Case& c : cases)
        EXPECT_EQ(ObIconIndex(c.event, c.mission, c.type, c.size), c.icon) << c.event << "/" << c.mission;
}

TEST(ObRules, TheCardsClockAdvancesInWholeMinutes) {
    uint32_t minutes = 5, last = 1000;
    ObCardTick(&minutes, &last, 31000);  // 30 s on: nothing
    EXPECT_EQ(minutes, 5u);
    ObCardTick(&minutes, &last, 60999);  // 59999 ms: still nothing
    EXPECT_EQ(minutes, 5u);
    EXPECT_EQ(last, 1000u);
    ObCardTick(&minutes, &last, 61000);  // 60000 ms: one minute, measured anew from here
    EXPECT_EQ(minutes, 6u);
    EXPECT_EQ(last, 61000u);
    ObCardTick(&minutes, &last, 61000 + 150000);  // two and a half minutes: two
    EXPECT_EQ(minutes, 8u);
    EXPECT_EQ(last, 211000u);
}

TEST(ObRotation, TheShuffleSwapsFromTheEnd) {
    // i = 0: j = 1 % 3, swap [2] and [1]: 1 3 2; i = 1: j = 1, swap [1] and
    // [1]; i = 2: j = 2, swap [0] and [2]: 2 3 1.
    struct Case {
        std::vector<unsigned> draws;
        Keys in, out;
    } const cases[] = {
        {{1, 1, 2}, {1, 2, 3}, {2, 3, 1}},
        {{0, 0, 0}, {1, 2, 3}, {2, 3, 1}},  // [2]<->[0]: 3 2 1; [1]<->[0]: 2 3 1; [0]<->[0]
        {{5, 0, 1}, {1, 2, 3}, {1, 2, 3}},
        {{7}, {9}, {9}},
        {{}, {}, {}},
    };
    for (const Case& c : cases) {
        Draws(c.draws);
        ObRotation r(Draw);
        Keys keys = c.in;
        r.Shuffle(&keys);
        EXPECT_EQ(keys, c.out);
    }
}

TEST(ObRotation, NewGamesFirstThenTheChosenInAFreshOrderNeverTwiceInARow) {
    Draws({1, 1, 2});
    ObRotation r(Draw);
    r.UpdateCandidates({1, 2, 3});
    EXPECT_EQ(r.Pending(), (Keys{2, 3, 1}));
    // Taken from the front, the last entry taking its place.
    EXPECT_EQ(r.ChooseNext(), 2u);
    EXPECT_EQ(r.Pending(), (Keys{1, 3}));
    EXPECT_EQ(r.ChooseNext(), 1u);
    EXPECT_EQ(r.ChooseNext(), 3u);
    EXPECT_EQ(r.History(), (Keys{2, 1, 3}));
    // Nothing new: the history is shuffled and walked from its end, skipping
    // the game just chosen. 2 1 3 with draws 0: [2]<->[0] 3 1 2, [1]<->[0]
    // 1 3 2, [0]<->[0]: 1 3 2, and entry 2 is game 2.
    Draws({0, 0, 0});
    EXPECT_EQ(r.ChooseNext(), 2u);
    EXPECT_EQ(r.History(), (Keys{1, 3, 2}));
    EXPECT_EQ(r.HistoryPosition(), 2u);
    EXPECT_EQ(r.ChooseNext(), 3u);
    EXPECT_EQ(r.ChooseNext(), 1u);
    EXPECT_EQ(r.HistoryPosition(), 0u);
    // Walked through: shuffled again (1 3 2: 2 3 1, then 3 2 1); entry 2 is
    // the game just chosen, so the walk goes on to entry 1.
    EXPECT_EQ(r.ChooseNext(), 2u);
    EXPECT_EQ(r.History(), (Keys{3, 2, 1}));
    EXPECT_EQ(r.HistoryPosition(), 1u);
}

TEST(ObRotation, ExcludedGamesAreSkippedAndAllCollapsedChoosesNothing) {
    Draws({0});
    ObRotation r(Draw);
    r.UpdateCandidates({4, 5});
    r.SetExcluded({5, 4});
    EXPECT_EQ(r.ChooseNext(), 0u);
    EXPECT_EQ(r.Pending().size(), 2u);
    r.SetExcluded({r.Pending()[0]});
    const uint32_t second = r.Pending()[1];
    EXPECT_EQ(r.ChooseNext(), second);
}

TEST(ObRotation, GamesGoneLeavePendingAndHistoryTheWalkMovingBack) {
    Draws({0});
    ObRotation r(Draw);
    r.UpdateCandidates({1, 2, 3, 4});
    for (int i = 0; i < 4; ++i)
        ASSERT_NE(r.ChooseNext(), 0u);
    const Keys history = r.History();
    ASSERT_NE(r.ChooseNext(), 0u);  // the walk now stands inside the history
    const uint32_t at = r.HistoryPosition();
    ASSERT_GT(at, 0u);
    const Keys walked = r.History();
    // The first entry goes: the walk's position moves back by one.
    Keys rest(walked.begin() + 1, walked.end());
    r.UpdateCandidates(rest);
    EXPECT_EQ(r.History(), rest);
    EXPECT_EQ(r.HistoryPosition(), at - 1);
    EXPECT_TRUE(r.Pending().empty());
    // A new game comes: it is chosen first.
    rest.push_back(9);
    r.UpdateCandidates(rest);
    EXPECT_EQ(r.Pending(), (Keys{9}));
    EXPECT_EQ(r.ChooseNext(), 9u);
    (void)history;
}

TEST(ObRotation, OneGameIsChosenOnceThenNothing) {
    ObRotation r(Draw);
    r.UpdateCandidates({8});
    EXPECT_EQ(r.ChooseNext(), 8u);
    EXPECT_EQ(r.ChooseNext(), 0u);
    EXPECT_EQ(r.ChooseNext(), 0u);
}
