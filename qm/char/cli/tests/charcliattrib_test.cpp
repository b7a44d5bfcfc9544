// The attributes through the character channel, as the stand-in game server
// writes them: the step costs, refunds and next costs of every rank, a list
// replacing the last with a note for an attribute that left, bad lists
// refused whole, and raises and lowers applied at once and sent, or refused
// silently.
#include <gtest/gtest.h>

#include <vector>

#include "base/rtl/tests/logcapture.h"
#include "engine/agent/agent.h"
#include "engine/frame/frame.h"
#include "qm/char/cli/charcliattrib.h"
#include "qm/char/cli/tests/charclibooktest.h"
#include "tools/standin/servers/siattrib.h"

namespace {

const AgentId AGENT = 12;

class CharCliAttribs : public CCharBookTest {
protected:
    void Send(const standin::MsgBuilder& msg) { ASSERT_TRUE(m_channel.Send(msg)); }
    std::vector<std::vector<uint32_t>> Sent() {
        standin::Defs defs;
        standin::AttribClientDefs(&defs);
        return m_channel.Sent(defs);
    }
};

}  // namespace

TEST(CharCliAttribCosts, EveryRanksRefundAndNextCost) {
    // rank: the step to it, then what the next costs
    const uint32_t steps[] = {0, 1, 2, 3, 4, 5, 6, 7, 9, 11, 13, 16, 20, 0};
    for (uint32_t rank = 0; rank <= 13; ++rank)
        EXPECT_EQ(CharCliAttribStepCost(rank), steps[rank]) << rank;
    FrameCoreStart(640, 480);
    for (uint32_t rank = 0; rank <= CHAR_ATTRIB_RANK_MAX; ++rank) {
        const CharCliAttribState states[] = {{1, rank, (int32_t)rank, CHAR_ATTRIB_FLAG_BUYABLE}, {2, rank, 0, 0}};
        ASSERT_TRUE(CharCliAttribSetList(AGENT, 0, 0, 2, states));
        const CharCliAttrib a = CharCliAttribGet(AGENT, 1);
        EXPECT_EQ(a.refund, steps[rank]) << rank;
        EXPECT_EQ(a.nextCost, rank == CHAR_ATTRIB_RANK_MAX ? -1 : (int32_t)steps[rank + 1]) << rank;
        EXPECT_EQ(CharCliAttribGet(AGENT, 2).nextCost, -1) << "not of the agent's professions";
        EXPECT_EQ(CharCliAttribGet(AGENT, 2).refund, steps[rank]);
    }
    // Of all the ranks together: the sum of the steps.
    uint32_t total = 0;
    for (uint32_t rank = 1; rank <= CHAR_ATTRIB_RANK_MAX; ++rank)
        total += CharCliAttribStepCost(rank);
    EXPECT_EQ(total, 97u);
    CharCliAttribReset();
    FrameCoreStop();
}

TEST_F(CharCliAttribs, AListReplacesTheLastAndNotesWhatLeft) {
    Send(standin::AttribList(AGENT, 6, 100, {{3, 4, 4}, {0, 5, 7}, {4, 3, 2}}));
    std::vector<unsigned> order;
    unsigned cursor = 0;
    while (const CharCliAttrib* a = CharCliAttribEnum(AGENT, &cursor))
        order.push_back(a->attribute);
    EXPECT_EQ(order, (std::vector<unsigned>{3, 0, 4}));
    EXPECT_EQ(CharCliAttribGet(AGENT, 0).level, 7);
    EXPECT_EQ(CharCliAttribGetPointsAvail(AGENT), 6u);
    EXPECT_EQ(CharCliAttribGetPointsTotal(AGENT), 100u);

    Send(standin::AttribList(AGENT, 6, 100, {{0, 5, 7}}));
    cursor = 0;
    ASSERT_TRUE(CharCliAttribEnum(AGENT, &cursor));
    EXPECT_FALSE(CharCliAttribEnum(AGENT, &cursor));
    EXPECT_EQ(CharCliAttribGet(AGENT, 3).baseRank, 0u) << "left the list";
    EXPECT_EQ(CharCliAttribGet(AGENT, 3).nextCost, -1);
}

TEST_F(CharCliAttribs, ABadListIsRefusedWhole) {
    Send(standin::AttribList(AGENT, 6, 100, {{3, 4, 4}}));
    CLogCapture log;
    Send(standin::AttribList(AGENT, 1, 1, {{0, 1, 1}, {51, 1, 1}}));   // past the attributes
    Send(standin::AttribList(AGENT, 1, 1, {{0, 1, 1}, {0, 2, 2}}));    // twice
    Send(standin::AttribList(AGENT, 1, 1, {{0, 13, 13}}));             // past the top rank
    Send(standin::AttribList(0, 1, 1, {{0, 1, 1}}));
    Send(standin::AttribList(0x1000000, 1, 1, {{0, 1, 1}}));
    EXPECT_EQ(log.Count(L"refused"), 5u);
    EXPECT_EQ(CharCliAttribGet(AGENT, 3).baseRank, 4u);
    EXPECT_EQ(CharCliAttribGetPointsAvail(AGENT), 6u);
}

TEST_F(CharCliAttribs, RaisesAndLowersApplyAtOnceAndAreSent) {
    Send(standin::AttribList(AGENT, 6, 100, {{3, 4, 4}, {1, 0, 0}, {2, 12, 12}, {4, 3, 2}}));
    Sent();
    CharCliAttribRequestRaise(AGENT, 3);  // rank 5 costs 5
    EXPECT_EQ(CharCliAttribGet(AGENT, 3).baseRank, 5u);
    EXPECT_EQ(CharCliAttribGet(AGENT, 3).level, 5);
    EXPECT_EQ(CharCliAttribGetPointsAvail(AGENT), 1u);
    CharCliAttribRequestLower(AGENT, 4);  // rank 3 returns 3
    EXPECT_EQ(CharCliAttribGet(AGENT, 4).baseRank, 2u);
    EXPECT_EQ(CharCliAttribGet(AGENT, 4).level, 1);
    EXPECT_EQ(CharCliAttribGetPointsAvail(AGENT), 4u);
    const auto sent = Sent();
    ASSERT_EQ(sent.size(), 2u);
    EXPECT_EQ(sent[0], (std::vector<uint32_t>{0x0f, AGENT, sent[0][2], 3}));
    EXPECT_EQ(sent[1], (std::vector<uint32_t>{0x0e, AGENT, sent[0][2] + 1, 4}));

    // Refused silently: rank 0 lowered, the top rank raised, a rank the points do not pay.
    CharCliAttribRequestLower(AGENT, 1);
    CharCliAttribRequestRaise(AGENT, 2);
    CharCliAttribRequestRaise(AGENT, 3);  // rank 6 costs 6 of 4
    CharCliAttribRequestRaise(AGENT + 1, 3);
    EXPECT_TRUE(Sent().empty());
    EXPECT_EQ(CharCliAttribGetPointsAvail(AGENT), 4u);
}
