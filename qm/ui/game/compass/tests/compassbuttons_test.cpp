// The flag buttons: the sectors of the ring each button answers in, the
// flags they may give by the heroes there are, and the image each shows.
#include "qm/party/cli/partycli.h"
#include "qm/ui/game/compass/compassint.h"
#include "qm/ui/game/compass/tests/compasstest.h"

namespace {

using CompassButtons = CompassTest;

// A point on the ring (radius 0.43 of the side s = 256, below the centre)
// at q = a / r across.
CompassVec OnRing(float q) {
    const float r = 0.43f;
    return {(0.5f + q * r) * 256, (0.5f - std::sqrt(1 - q * q) * r) * 256};
}

TEST(CompassButtonSectors, EachButtonItsOpenInterval) {
    const struct {
        float q;
        unsigned button;
    } cases[] = {
        {-0.6f, COMPASS_BUTTON_NONE}, {-0.52f, 0}, {-0.26f, 0}, {-0.25f, 1}, {0.05f, 1}, {0.06f, 2},
        {0.33f, 2},  {0.34f, 3},  {0.61f, 3},  {0.62f, COMPASS_BUTTON_CLEAR}, {0.88f, COMPASS_BUTTON_CLEAR},
        {0.9f, COMPASS_BUTTON_NONE},
    };
    for (const auto& c : cases)
        EXPECT_EQ(CompassAiButtonAt(256, OnRing(c.q)), c.button) << c.q;
}

TEST(CompassButtonSectors, OnlyTheRingOnTheButtonsSide) {
    EXPECT_EQ(CompassAiButtonAt(256, {128, 128}), COMPASS_BUTTON_NONE);                        // the centre
    EXPECT_EQ(CompassAiButtonAt(256, {128, (0.5f - 0.35f) * 256}), COMPASS_BUTTON_NONE);      // inside the ring
    EXPECT_EQ(CompassAiButtonAt(256, {128, (0.5f - 0.37f) * 256}), 1u);                       // on it
    EXPECT_EQ(CompassAiButtonAt(256, {128, (0.5f - 0.49f) * 256}), COMPASS_BUTTON_NONE);      // past it
    EXPECT_EQ(CompassAiButtonAt(256, {128, (0.5f + 0.43f) * 256}), COMPASS_BUTTON_NONE);      // the other side
    EXPECT_EQ(CompassAiButtonAt(512, {256, (0.5f - 0.43f) * 512}), 1u);                       // scales with the side
}

TEST_F(CompassButtons, FlagsByTheHeroesThereAre) {
    EXPECT_FALSE(CompassAiIsAvailable(0));
    EXPECT_FALSE(CompassAiCanGiveFlags());
    SetHeroes({101, 102});
    EXPECT_TRUE(CompassAiCanGiveFlags());
    for (unsigned flag = 0; flag < COMPASS_FLAGS; ++flag)
        EXPECT_EQ(CompassAiIsAvailable(flag), flag <= 2) << flag;
    MissionCliSetMap(MISSION_MAP_OUTPOST);  // no flags in an outpost
    EXPECT_FALSE(CompassAiIsAvailable(0));
    EXPECT_FALSE(CompassAiCanGiveFlags());
}

TEST(CompassButtonImages, ByState) {
    const struct {
        unsigned button;
        bool hovered, set, placing, available, anySet;
        unsigned image;
    } cases[] = {
        {2, false, false, false, false, false, 22}, {2, true, true, false, false, true, 22},
        {1, true, true, false, true, true, 13},     {1, true, false, true, true, false, 13},
        {1, true, false, false, true, false, 5},    {3, false, true, true, true, true, 19},
        {3, false, true, false, true, true, 11},    {0, false, false, false, true, false, 0},
        {COMPASS_BUTTON_CLEAR, false, false, false, true, true, 24},
        {COMPASS_BUTTON_CLEAR, true, false, false, true, true, 25},
        {COMPASS_BUTTON_CLEAR, true, false, false, true, false, 26},
    };
    for (const auto& c : cases)
        EXPECT_EQ(CompassAiImage(c.button, c.hovered, c.set, c.placing, c.available, c.anySet), c.image) << c.button;
}

}  // namespace

// The tip's kind by what is hovered: the clear-all button, a set flag, flag
// 0 by who leads the party, a hero's flag; nothing past the buttons.
TEST_F(CompassButtons, TheTipsKindByTheHoveredButton) {
    MissionCliSetPlayerId(7);
    EXPECT_EQ(CompassTipKind(COMPASS_BUTTON_NONE, true, false), (unsigned)COMPASS_TIP_CLEAR);
    EXPECT_EQ(CompassTipKind(1, false, true), (unsigned)COMPASS_TIP_SET);
    EXPECT_EQ(CompassTipKind(0, false, false), (unsigned)COMPASS_TIP_FLAG_ALL_LEADER) << "alone, the player leads";
    const uint32_t led[] = {9, 7};
    ASSERT_TRUE(PartyCliSetOwnParty({2, 0, 0, led, nullptr, nullptr}));
    EXPECT_EQ(CompassTipKind(0, false, false), (unsigned)COMPASS_TIP_FLAG_ALL);
    const uint32_t leading[] = {7, 9};
    ASSERT_TRUE(PartyCliSetOwnParty({2, 0, 0, leading, nullptr, nullptr}));
    EXPECT_EQ(CompassTipKind(0, false, false), (unsigned)COMPASS_TIP_FLAG_ALL_LEADER);
    PartyCliClear();
    EXPECT_EQ(CompassTipKind(2, false, false), (unsigned)COMPASS_TIP_HERO_1 + 1);
    EXPECT_EQ(CompassTipKind(COMPASS_BUTTON_NONE, false, false), (unsigned)COMPASS_TIP_NONE);
    MissionCliSetPlayerId(0);
}
