// The world map window's rules: the hero flags are for a leader whose own
// party (party 0 to the party client, whatever id the match gives it) has
// heroes, and not for its henchmen; an explored point is read from the
// character client's field, and anything counts as explored without one.
#include <gtest/gtest.h>

#include "qm/char/cli/charclihero.h"
#include "qm/mission/cli/missioncli.h"
#include "qm/party/cli/partycli.h"
#include "qm/ui/game/mapwindow/gmmapwindow.h"

namespace {

class GmMapWindowRules : public testing::Test {
protected:
    void SetUp() override { MissionCliSetMap(MISSION_MAP_GAME); }
    void TearDown() override {
        PartyCliClear();
        PartyCliOnState(0);
        PartyCliSetOwnPartyId(0);
        const unsigned none[2] = {0, 0};
        CharCliMapSetExplored(none, 0, nullptr);
        MissionCliSetMap(MISSION_MAP_NONE);
    }
};

TEST_F(GmMapWindowRules, FlagsAreForTheOwnPartysHeroes) {
    const uint32_t players[1] = {7}, heroes[1] = {30}, henchmen[2] = {40, 41};
    struct Case {
        const char* what;
        bool leader;
        unsigned heroCount, henchmanCount;
        unsigned matchPartyId;
        unsigned map;
        bool want;
    };
    const Case cases[] = {
        {"a leader with a hero", true, 1, 0, 0, MISSION_MAP_GAME, true},
        {"the match's id for the own party changes nothing", true, 1, 0, 5, MISSION_MAP_GAME, true},
        {"henchmen take no flags", true, 0, 2, 5, MISSION_MAP_GAME, false},
        {"not the leader", false, 1, 0, 0, MISSION_MAP_GAME, false},
        {"in an outpost", true, 1, 0, 0, MISSION_MAP_OUTPOST, false},
    };
    for (const Case& c : cases) {
        PartyCliClear();
        PartyCliSetOwnPartyId(c.matchPartyId);
        ASSERT_TRUE(PartyCliSetOwnParty({1, c.heroCount, c.henchmanCount, players, heroes, henchmen}));
        PartyCliOnState(c.leader ? PARTY_STATE_LEADER : 0);
        MissionCliSetMap(c.map);
        EXPECT_EQ(GmMapWantsFlagLayer(), c.want) << c.what;
    }
}

TEST_F(GmMapWindowRules, ExploredPointsComeFromTheField) {
    EXPECT_TRUE(GmMapIsExplored({5000, 5000})) << "no field: all of it";
    // Two rows of 40 cells: cell (33, 1) is bit 73.
    const unsigned dims[2] = {40, 2};
    const uint32_t words[3] = {0x1, 0, 1u << (73 - 64)};
    ASSERT_TRUE(CharCliMapSetExplored(dims, 3, words));
    EXPECT_TRUE(GmMapIsExplored({31.9f, 0}));
    EXPECT_FALSE(GmMapIsExplored({32, 0}));
    EXPECT_TRUE(GmMapIsExplored({33 * 32 + 5, 32 + 31}));
    EXPECT_FALSE(GmMapIsExplored({33 * 32 + 5, 31}));
    // The character client's marking of a block around a cell, cut at the field's edge.
    CharCliMapMarkExplored(39, 0);
    EXPECT_TRUE(GmMapIsExplored({38 * 32, 32}));
    EXPECT_TRUE(GmMapIsExplored({39 * 32, 0}));
    EXPECT_FALSE(GmMapIsExplored({37 * 32, 0}));
}

}  // namespace
