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
