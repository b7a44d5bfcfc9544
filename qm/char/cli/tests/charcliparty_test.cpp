// The heroes' and pets' orders on the character channel: a stance, a target
// and a bundle let go go out as the stand-in game server reads them; the
// reported stance and target are kept, a stance past the three refused; the
// own party's records reach the party client.
#include <gtest/gtest.h>

#include <vector>

#include "engine/agent/agent.h"
#include "qm/char/cli/charclibundle.h"
#include "qm/char/cli/charcliparty.h"
#include "qm/char/cli/tests/charclichannel.h"
#include "qm/party/cli/partycli.h"
#include "tools/standin/servers/siparty.h"
#include "tools/standin/servers/siworld.h"

namespace {

using Words = std::vector<uint32_t>;

class CharCliParty : public testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(m_channel.Ready());
        AgentSetConnection(m_channel.Conn());
    }
    void TearDown() override {
        AgentSetConnection(nullptr);
        CharCliHeroOrdersClear();
        CharCliBundlesClear();
        PartyCliClear();
    }
    CCharChannel m_channel;
};

}  // namespace

TEST_F(CharCliParty, OrdersGoOutAndTheirReportsAreKept) {
    CharCliHeroSetAiMode(12, 2);
    CharCliHeroCommandTarget(12, 2);
    CharCliHeroCommandTarget(15, 0);
    CharCliHeroCommandCancel(12);
    EXPECT_EQ(m_channel.Sent(standin::WorldClientDefs()),
              (std::vector<Words>{{0x17, 12, 2}, {0x18, 12, 2}, {0x18, 15, 0}, {0x19, 12}}));

    CharCliHeroOrders orders = {};
    EXPECT_FALSE(CharCliHeroGetOrders(12, &orders));
    ASSERT_TRUE(m_channel.Send(standin::WorldHeroOrders(12, 2, 3)));
    ASSERT_TRUE(CharCliHeroGetOrders(12, &orders));
    EXPECT_EQ(orders.aiMode, 2u);
    EXPECT_EQ(orders.target, 3u);
    // A stance past the three, and agent 0, are dropped; the orders stay.
    ASSERT_TRUE(m_channel.Send(standin::WorldHeroOrders(12, CHAR_AI_MODES, 0)));
    ASSERT_TRUE(m_channel.Send(standin::WorldHeroOrders(0, 1, 0)));
    ASSERT_TRUE(CharCliHeroGetOrders(12, &orders));
    EXPECT_EQ(orders.aiMode, 2u);
    EXPECT_FALSE(CharCliHeroGetOrders(0, nullptr));
}

TEST_F(CharCliParty, TheOwnPartysRecordsReachThePartyClient) {
    ASSERT_TRUE(m_channel.Send(standin::WorldPartyRecords(3, {7, 8}, {{12, 7, 1}, {14, 8, 3}}, {5}, {15})));
    EXPECT_EQ(PartyCliGetOwnPartyId(), 3u);
    ASSERT_EQ(PartyCliGetHeroEntryCount(PARTY_OWN), 2u);
    EXPECT_EQ(PartyCliGetHeroEntry(PARTY_OWN, 1)->owner, 8u);
    EXPECT_EQ(PartyCliGetHeroEntry(PARTY_OWN, 1)->hero, 3u);
    EXPECT_EQ(*PartyCliGetTeamAgent(PARTY_OWN, 0), 15u);
    // A henchman twice: the party before stays.
    ASSERT_TRUE(m_channel.Send(standin::WorldPartyRecords(3, {7}, {}, {5, 5}, {})));
    EXPECT_EQ(PartyCliGetPlayerCount(PARTY_OWN), 2u);
}

TEST_F(CharCliParty, TheBundlesAgentsCarryAreKeptFromTheReports) {
    ASSERT_TRUE(m_channel.Send(standin::WorldBundleTaken(13, 40)));
    EXPECT_EQ(CharCliAgentGetBundle(13), 40u);
    EXPECT_EQ(CharCliAgentGetBundle(12), 0u);
    // Another bundle replaces the first; agent 0 and item 0 are refused.
    ASSERT_TRUE(m_channel.Send(standin::WorldBundleTaken(13, 41)));
    ASSERT_TRUE(m_channel.Send(standin::WorldBundleTaken(0, 40)));
    ASSERT_TRUE(m_channel.Send(standin::WorldBundleTaken(12, 0)));
    EXPECT_EQ(CharCliAgentGetBundle(13), 41u);
    EXPECT_EQ(CharCliAgentGetBundle(0), 0u);
    EXPECT_EQ(CharCliAgentGetBundle(12), 0u);
    // Letting go empties the agent's hands; one that held nothing stays so.
    ASSERT_TRUE(m_channel.Send(standin::WorldBundleDropped(13)));
    ASSERT_TRUE(m_channel.Send(standin::WorldBundleDropped(12)));
    EXPECT_EQ(CharCliAgentGetBundle(13), 0u);
}
