// A build's requests as they go on the game connection, in the stand-in's layouts.
#include <gtest/gtest.h>

#include <vector>

#include "engine/agent/agent.h"
#include "qm/char/cli/charclitemplate.h"
#include "qm/char/cli/tests/charclichannel.h"
#include "tools/standin/servers/sitemplates.h"

namespace {

using Words = std::vector<uint32_t>;

class CharCliTemplate : public testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(m_channel.Ready());
        AgentSetConnection(m_channel.Conn());
    }
    void TearDown() override { AgentSetConnection(nullptr); }
    std::vector<Words> Sent() {
        standin::Defs defs;
        standin::TemplatesClientDefs(&defs);
        return m_channel.Sent(defs);
    }
    CCharChannel m_channel;
};

}  // namespace

TEST_F(CharCliTemplate, TheLoadRequestsCarryTheWholeBuild) {
    CharCliRequestChangeSecondary(5, 10);
    const uint32_t ids[CHAR_TEMPLATE_ATTRIBS] = {3, 50};
    const uint32_t ranks[CHAR_TEMPLATE_ATTRIBS] = {12, 0};
    CharCliAttribRequestSet(5, 2, ids, ranks);
    const uint32_t skills[CHAR_TEMPLATE_SKILLS] = {1, 0, 3421, 3422, 4, 5, 6, 7};
    CharCliSkillBarLoad(5, CHAR_TEMPLATE_SKILLS, skills);
    // Ids and ranks each fill twelve words whatever the count is. The ids 3 and 50 are followed by
    // ten zeros, so the first rank, 12, stands at word 15 of 27.
    Words attribs = {0x10, 5, 2, 3, 50};
    attribs.resize(3 + 12, 0);
    attribs.push_back(12);
    attribs.resize(3 + 24, 0);
    EXPECT_EQ(Sent(), (std::vector<Words>{{0x47, 5, 10}, attribs, {0x63, 5, 1, 0, 3421, 3422, 4, 5, 6, 7}}));
}

TEST_F(CharCliTemplate, WithoutAConnectionNothingIsSent) {
    AgentSetConnection(nullptr);
    CharCliRequestChangeSecondary(5, 1);
    // The connection is back before the check, so a request merely held until one came would show
    // up too.
    AgentSetConnection(m_channel.Conn());
    EXPECT_TRUE(Sent().empty());
}

TEST_F(CharCliTemplate, OutOfBoundsBuildsAreOurOwnFault) {
    // The arrays have thirteen entries, so a count of 13 stays inside them and only the bound is
    // tested. The first rank, 13, is one above the highest allowed.
    const uint32_t ids[13] = {}, ranks[13] = {13};
    EXPECT_DEATH(CharCliAttribRequestSet(5, 13, ids, ranks), "count <= CHAR_TEMPLATE_ATTRIBS");
    EXPECT_DEATH(CharCliAttribRequestSet(5, 1, ids, ranks), "ranks\\[i\\] <= 12");
    EXPECT_DEATH(CharCliRequestChangeSecondary(5, 11), "profession < CHAR_PROFESSIONS");
}
