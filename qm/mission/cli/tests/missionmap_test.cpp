#include <gtest/gtest.h>

#include "qm/mission/cli/missioncli.h"

// No map, no mission, no teams until the map's state arrives; values the
// client cannot hold are refused for none.
TEST(MissionCliMap, TheMapsKindMissionAndTeams) {
    EXPECT_EQ(MissionCliGetMap(), (unsigned)MISSION_MAP_NONE);
    EXPECT_EQ(MissionCliGetMission(), MISSION_NONE);
    EXPECT_EQ(MissionCliGetTeamCount(), 0u);
    MissionCliSetMap(MISSION_MAP_GAME);
    MissionCliSetMission(677);
    MissionCliSetTeamCount(2);
    EXPECT_EQ(MissionCliGetMap(), (unsigned)MISSION_MAP_GAME);
    EXPECT_EQ(MissionCliGetMission(), 677u);
    EXPECT_EQ(MissionCliGetTeamCount(), 2u);
    MissionCliSetMap(3);
    MissionCliSetMission(MISSION_NONE + 1);
    EXPECT_EQ(MissionCliGetMap(), (unsigned)MISSION_MAP_NONE);
    EXPECT_EQ(MissionCliGetMission(), MISSION_NONE);
}

// The map's team parties by their team values.
TEST(MissionCliMap, TeamParties) {
    EXPECT_EQ(MissionCliFindTeamParty(0x7465616d), 0u);
    ASSERT_TRUE(MissionCliSetTeamParty(3, 0x7465616d, 2));
    ASSERT_TRUE(MissionCliSetTeamParty(4, 0x72656473, 5));
    EXPECT_EQ(MissionCliFindTeamParty(0x7465616d), 3u);
    EXPECT_EQ(MissionCliGetTeamColor(3), 2u);
    EXPECT_EQ(MissionCliGetTeamColor(4), 5u);
    ASSERT_TRUE(MissionCliSetTeamParty(3, 0x7465616d, 6));  // named again: replaced
    EXPECT_EQ(MissionCliGetTeamColor(3), 6u);
    EXPECT_FALSE(MissionCliSetTeamParty(0, 1, 1));
    EXPECT_EQ(MissionCliGetTeamColor(0), 0u);
    EXPECT_EQ(MissionCliGetTeamColor(9), 0u);
    MissionCliClearTeamParties();
    EXPECT_EQ(MissionCliFindTeamParty(0x7465616d), 0u);
}

// A team party's cape: none until the channel names one, cleared by null and
// with the party named again; a party the map does not have takes none.
TEST(MissionCliMap, TeamCapes) {
    ASSERT_TRUE(MissionCliSetTeamParty(3, 0x7465616d, 2));
    EXPECT_EQ(MissionCliGetTeamCape(3), nullptr);
    const MissionCliCape cape = {{0x21, 0x43, 0x65, 2, 7, 11, 0}};
    ASSERT_TRUE(MissionCliSetTeamCape(3, &cape));
    ASSERT_TRUE(MissionCliGetTeamCape(3));
    EXPECT_EQ(MissionCliGetTeamCape(3)->words[5], 11u);
    ASSERT_TRUE(MissionCliSetTeamCape(3, nullptr));
    EXPECT_EQ(MissionCliGetTeamCape(3), nullptr);
    ASSERT_TRUE(MissionCliSetTeamCape(3, &cape));
    ASSERT_TRUE(MissionCliSetTeamParty(3, 0x7465616d, 6));
    EXPECT_EQ(MissionCliGetTeamCape(3), nullptr);
    EXPECT_FALSE(MissionCliSetTeamCape(9, &cape));
    EXPECT_FALSE(MissionCliSetTeamCape(0, &cape));
    EXPECT_EQ(MissionCliGetTeamCape(9), nullptr);
    EXPECT_EQ(MissionCliGetTeamCape(0), nullptr);
    MissionCliClearTeamParties();
}
