// Creation's requests of the character, item and mission clients on the game
// connection the agent world holds, read by their layouts on the wire; with
// no connection they are dropped.
#include <gtest/gtest.h>

#include <vector>

#include "engine/agent/agent.h"
#include "qm/char/cli/charclimsg.h"
#include "qm/char/cli/tests/charclichannel.h"
#include "qm/item/cli/itemcli.h"
#include "qm/mission/cli/missioncli.h"
#include "tools/standin/servers/siworld.h"

namespace {

using Words = std::vector<uint32_t>;
constexpr uint32_t v = MsgField(MSG_FIELD_INT, 0, 4);

// The requests' layouts as the game server reads them: the create option's
// campaign and profession, the slot colour's slot and colour, and the
// create request's name (twenty characters, two to a word) and 8-byte value.
const standin::Defs& CreationDefs() {
    static const standin::Defs s_defs = [] {
        standin::Defs defs;
        const uint32_t option[] = {0x66, v, v};
        const uint32_t color[] = {0x74, v, v};
        const uint32_t create[] = {0x91, v, v, v, v, v, v, v, v, v, v, v, v};
        const uint32_t appearance[] = {0x5b, v};
        defs.Add(appearance, 2);
        defs.Add(option, 3);
        defs.Add(color, 3);
        defs.Add(create, 13);
        return defs;
    }();
    return s_defs;
}

class CharCliRequestTest : public testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(m_channel.Ready());
        AgentSetConnection(m_channel.Conn());
    }
    void TearDown() override { AgentSetConnection(nullptr); }
    CCharChannel m_channel;
};

}  // namespace

TEST_F(CharCliRequestTest, CreationRequestsGoOnTheGameConnection) {
    CharCliRequestCreateOption(0, 6);
    ItemCliRequestSlotColor(2, 13);
    const uint32_t value[2] = {0x04123456, 0};
    MissionCliRequestCreateCharacter(L"Nora", value);
    const uint32_t NO = L'N' | L'o' << 16, RA = L'r' | L'a' << 16;
    EXPECT_EQ(m_channel.Sent(CreationDefs()),
              (std::vector<Words>{{0x66, 0, 6}, {0x74, 2, 13}, {0x91, NO, RA, 0, 0, 0, 0, 0, 0, 0, 0, 0x04123456, 0}}));
}

TEST_F(CharCliRequestTest, TheStylistsLookGoesOutAsItsAppearanceWord) {
    CharCliRequestAppearanceChange(0x12345678);
    EXPECT_EQ(m_channel.Sent(CreationDefs()), (std::vector<Words>{{0x5b, 0x12345678}}));
}

TEST_F(CharCliRequestTest, ALongNameIsCutToNineteenCharactersAndTerminated) {
    const uint32_t value[2] = {1, 2};
    MissionCliRequestCreateCharacter(L"ABCDEFGHIJKLMNOPQRSTUVWXYZ", value);
    const std::vector<Words> sent = m_channel.Sent(CreationDefs());
    ASSERT_EQ(sent.size(), 1u);
    ASSERT_EQ(sent[0].size(), 13u);
    EXPECT_EQ(sent[0][1], (uint32_t)(L'A' | L'B' << 16));
    EXPECT_EQ(sent[0][10], (uint32_t)L'S');  // the twentieth character is the terminator
    EXPECT_EQ(sent[0][11], 1u);
    EXPECT_EQ(sent[0][12], 2u);
}

TEST_F(CharCliRequestTest, WithoutAConnectionNothingIsSent) {
    AgentSetConnection(nullptr);
    CharCliRequestCreateOption(1, 2);
    ItemCliRequestSlotColor(0, 0);
    const uint32_t value[2] = {};
    MissionCliRequestCreateCharacter(L"Nora", value);
    EXPECT_TRUE(m_channel.Sent(CreationDefs()).empty());
}

// The selection reports, as the stand-in game server reads them; ids the
// server could not know are not sent.
TEST_F(CharCliRequestTest, SelectionReports) {
    CharCliSendSelectAgent(41);
    CharCliSendSelectPlayer(7);
    CharCliSendSelectAgent(0);
    CharCliSendSelectAgent(AGENT_ID_LIMIT);
    CharCliSendSelectPlayer(0);
    EXPECT_EQ(m_channel.Sent(standin::WorldClientDefs()), (std::vector<Words>{{0x48, 41}, {0x4a, 7}}));
}

// The world actions by number (action 1 without the report, action 4 the
// UI's own), the call of a target; bad targets and actions are not sent.
TEST_F(CharCliRequestTest, WorldActionsAndCalls) {
    for (unsigned action = 0; action < CHAR_WORLD_ACTIONS; ++action)
        CharCliRequestWorldAction(action, 41, action == 2);
    CharCliRequestWorldAction(CHAR_WORLD_ACTIONS, 41, false);
    CharCliRequestWorldAction(0, 0, false);
    CharCliRequestWorldAction(0, AGENT_ID_LIMIT, false);
    CharCliRequestCallTarget(10, 41);
    CharCliRequestCallTarget(0, 0);
    EXPECT_EQ(m_channel.Sent(standin::WorldClientDefs()),
              (std::vector<Words>{{0x2c, 41, 0}, {0x39, 41}, {0x3f, 41, 1}, {0x45, 41, 0}, {0x57, 41, 0}, {0x28, 10, 41}}));
}

// A trade is asked for only with a controlled character.
TEST_F(CharCliRequestTest, ATradeRequestNeedsAControlledCharacter) {
    CharCliRequestTrade(41);
    EXPECT_TRUE(m_channel.Sent(standin::WorldClientDefs()).empty());
}
