#include <gtest/gtest.h>

#include "engine/agent/agent.h"
#include "qm/mission/cli/missioncli.h"

// The create request's words on the wire are read by the character client's
// tests, where the game connection's send table is; here: with no game
// connection the request is dropped, and a missing name is our own fault.
TEST(MissionCliRequest, CreateCharacterWithoutAConnectionIsDropped) {
    ASSERT_EQ(AgentGetConnection(), nullptr);
    const uint32_t value[2] = {0x04123456, 0};
    MissionCliRequestCreateCharacter(L"Nora", value);
    EXPECT_DEATH(MissionCliRequestCreateCharacter(nullptr, value), "name && value");
}
