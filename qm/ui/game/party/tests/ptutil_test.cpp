// The current mission's rules for parties, by its type, flags and the map:
// where parties are formed, which missions a party starts, the battle
// outposts, the party limit; a map without a mission allows none of them.
#include <gtest/gtest.h>

#include "engine/frame/frame.h"
#include "qm/const/tests/consttest.h"
#include "qm/mission/cli/missioncli.h"
#include "qm/ui/game/party/party.h"

namespace {

class PtUtilMission : public testing::Test {
protected:
    void TearDown() override {
        MissionCliSetMap(MISSION_MAP_NONE);
        MissionCliSetMission(MISSION_NONE);
        ConstTablesReset();
    }
    static void Load(uint32_t type, uint32_t flags, uint32_t partyLimit) {
        ConstTablesReset();
        const MissionRow mission = {MISSION, {{CONST_MISSION_WORD_TYPE, type},
                                              {CONST_MISSION_WORD_FLAGS, flags},
                                              {CONST_MISSION_WORD_PARTY_LIMIT, partyLimit}}};
        ASSERT_TRUE(LoadGuarded(Container({{CONST_CHUNK_MISSIONS, MissionsChunk({mission})}})));
        MissionCliSetMission(MISSION);
    }
    static const unsigned MISSION = 5;
};

}  // namespace

TEST_F(PtUtilMission, TheRulesFollowTheMissionsTypeFlagsAndMap) {
    const struct {
        uint32_t type, flags;
        unsigned map;
        bool forming, start, battleOutpost;
    } cases[] = {
        {0, 0, MISSION_MAP_OUTPOST, true, true, false},
        {1, 0x80000, MISSION_MAP_OUTPOST, false, true, false},
        {2, 0, MISSION_MAP_OUTPOST, true, false, false},       // a type no party starts
        {3, 0, MISSION_MAP_OUTPOST, true, false, false},
        {4, 0, MISSION_MAP_OUTPOST, true, true, true},
        {4, 0, MISSION_MAP_GAME, true, true, false},            // the battle itself
        {9, 0x1000000, MISSION_MAP_OUTPOST, true, false, false},  // started elsewhere
        {10, 0, MISSION_MAP_OUTPOST, true, false, false},
        {13, 0, MISSION_MAP_OUTPOST, true, false, false},
        {15, 0, MISSION_MAP_OUTPOST, true, true, true},
        {16, 0, MISSION_MAP_OUTPOST, true, false, false},
        {40, 0, MISSION_MAP_OUTPOST, true, false, false},       // past the mask's word
    };
    for (const auto& c : cases) {
        Load(c.type, c.flags, 8);
        MissionCliSetMap(c.map);
        EXPECT_EQ(PtUtilIsFormationAllowed(), c.forming) << c.type;
        EXPECT_EQ(PtUtilHasStartButton(), c.start) << c.type;
        EXPECT_EQ(PtUtilIsType4Or15Outpost(), c.battleOutpost) << c.type;
        EXPECT_EQ(PtUtilGetMissionPartyLimit(), 8u) << c.type;
    }
}

TEST_F(PtUtilMission, NoMissionAllowsNothing) {
    MissionCliSetMap(MISSION_MAP_OUTPOST);
    MissionCliSetMission(MISSION_NONE);
    EXPECT_FALSE(PtUtilIsFormationAllowed());
    EXPECT_FALSE(PtUtilHasStartButton());
    EXPECT_FALSE(PtUtilIsType4Or15Outpost());
    EXPECT_EQ(PtUtilGetMissionPartyLimit(), 0u);
}
