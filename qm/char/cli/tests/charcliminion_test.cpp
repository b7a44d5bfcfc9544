// The minions' display records as they arrive: kept by agent, an agent named
// again taking the new flags, agent 0, an agent past the limit and a record
// past the room refused.
#include <gtest/gtest.h>

#include "engine/agent/agent.h"
#include "qm/char/cli/charcliminion.h"

TEST(CharCliMinion, RecordsAreKeptByAgentAndTheRestRefused) {
    CharCliMinionClear();
    struct Case {
        uint32_t agent, flags;
        bool kept;
    } const cases[] = {
        {0, CHAR_MINION_LISTED, false},
        {AGENT_ID_LIMIT, CHAR_MINION_LISTED, false},
        {AGENT_ID_LIMIT - 1, CHAR_MINION_SECOND, true},
        {7, CHAR_MINION_LISTED, true},
        {7, CHAR_MINION_SECOND, true},  // named again: the new flags
    };
    for (const Case& c : cases)
        EXPECT_EQ(CharCliMinionArrived({c.agent, c.flags}), c.kept) << c.agent;
    ASSERT_NE(CharCliMinionGetDisplay(7), nullptr);
    EXPECT_EQ(CharCliMinionGetDisplay(7)->flags, CHAR_MINION_SECOND);
    EXPECT_EQ(CharCliMinionGetDisplay(0), nullptr);
    EXPECT_EQ(CharCliMinionGetDisplay(8), nullptr);
    for (uint32_t agent = 100; agent < 100 + CHAR_MINION_RECORDS - 2; ++agent)
        ASSERT_TRUE(CharCliMinionArrived({agent, 0}));
    EXPECT_FALSE(CharCliMinionArrived({99, CHAR_MINION_LISTED}));
    EXPECT_TRUE(CharCliMinionArrived({7, 0}));  // a known agent still changes
    CharCliMinionClear();
    EXPECT_EQ(CharCliMinionGetDisplay(7), nullptr);
}
