// The account's hero data and the outpost's henchman offer as the game
// server's messages bring them: sound records kept and replaced, the rest
// refused whole; offers kept in their order, a repeat or an unknown end refused.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/agent/agent.h"
#include "qm/char/cli/charcliherodata.h"
#include "qm/char/cli/tests/charclichannel.h"
#include "tools/standin/servers/siheroes.h"

namespace {

// The hero records live in the client module and not in the fixture, so TearDown clears them;
// without that a later test would start its counts above zero.
class CharCliHeroDataTest : public testing::Test {
protected:
    void SetUp() override { ASSERT_TRUE(m_channel.Ready()); }
    void TearDown() override { CharCliHeroDataClear(); }
    CCharChannel m_channel;
};

}  // namespace

TEST_F(CharCliHeroDataTest, SoundRecordsAreKeptAndTheRestRefused) {
    struct Case {
        const char* name;
        uint32_t hero, level, primary, secondary;
        std::wstring text;
        bool kept;
    };
    const Case cases[] = {
        {"a healer", 1, 20, 3, 0, L"Talia", true},
        {"both professions", 2, 15, 1, 2, L"Korven", true},
        {"hero 0", 0, 1, 1, 0, L"Nobody", false},
        {"a hero id past the heroes", CHAR_HERO_IDS, 1, 1, 0, L"Nobody", false},
        {"a profession past the professions", 3, 1, CHAR_PROFESSIONS_MAX, 0, L"Nobody", false},
        {"a secondary past them", 3, 1, 1, CHAR_PROFESSIONS_MAX, L"Nobody", false},
        {"a level past a byte", 3, 256, 1, 0, L"Nobody", false},
        {"the secondary the primary", 3, 1, 4, 4, L"Nobody", false},
    };
    unsigned kept = 0;
    // Send has to succeed for the refused rows too, since a bad record is dropped while the
    // connection stays. The refusal shows in the running total, which only a kept row raises.
    for (const Case& c : cases) {
        ASSERT_TRUE(m_channel.Send(standin::SearchHeroData(c.hero, 0, c.level, c.primary, c.secondary, c.text))) << c.name;
        kept += c.kept;
        EXPECT_EQ(CharCliHeroGetDataCount(), kept) << c.name;
        // By the third row heroes 1 and 2 are stored, so a row that is refused may still name a
        // hero that is found. Hero 0 must find nothing, which is why it is tested before the
        // comparison with 3; hero 3 is refused in each of its rows and stays unknown.
        EXPECT_EQ(CharCliHeroFindData(c.hero) != nullptr, c.kept || (c.hero && c.hero < 3)) << c.name;
    }
    const CharCliHeroData* korven = CharCliHeroFindData(2);
    ASSERT_TRUE(korven);
    EXPECT_STREQ(korven->name, L"Korven");
    EXPECT_EQ(korven->secondary, 2u);
    // The record again with an agent: replaced, not added.
    ASSERT_TRUE(m_channel.Send(standin::SearchHeroData(2, 42, 16, 1, 2, L"Korven")));
    EXPECT_EQ(CharCliHeroGetDataCount(), 2u);
    EXPECT_EQ(CharCliHeroFindData(2)->agent, 42u);
    EXPECT_EQ(CharCliHeroFindData(2)->level, 16u);
    // The replaced record keeps its place: hero 1 still comes before hero 2. The cursor starts at
    // 0, moves on with each call, and the end is a null pointer.
    unsigned cursor = 0;
    EXPECT_EQ(CharCliHeroDataEnum(&cursor)->hero, 1u);
    EXPECT_EQ(CharCliHeroDataEnum(&cursor)->hero, 2u);
    EXPECT_EQ(CharCliHeroDataEnum(&cursor), nullptr);
}

TEST_F(CharCliHeroDataTest, HenchmenAreOfferedInOrderAndWithdrawn) {
    // Five messages leave three offers: the second 31 neither adds an entry nor moves the first,
    // and agent 0 is refused.
    for (uint32_t agent : {31u, 30u, 31u, 0u, 32u})
        ASSERT_TRUE(m_channel.Send(standin::SearchHenchmanOffer(agent, true)));
    const auto offered = [] {
        std::vector<AgentId> all;
        unsigned cursor = 0;
        // Agent 0 ends the walk, so an offer of 0 in the list would hide those behind it.
        while (const AgentId a = CharCliHenchmanEnum(&cursor))
            all.push_back(a);
        return all;
    };
    EXPECT_EQ(offered(), (std::vector<AgentId>{31, 30, 32}));
    ASSERT_TRUE(m_channel.Send(standin::SearchHenchmanOffer(30, false)));
    // The second withdrawal of 30 finds no such offer and changes nothing.
    ASSERT_TRUE(m_channel.Send(standin::SearchHenchmanOffer(30, false)));
    EXPECT_EQ(offered(), (std::vector<AgentId>{31, 32}));
    EXPECT_FALSE(CharCliHenchmanWithdrawn(33));
}
