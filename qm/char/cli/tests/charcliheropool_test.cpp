// The account's hero pool on the game connection: the stand-in's records
// reach the pool in their order, a second record of a hero replaces the
// first, and a record of hero 0 or past the hero ids, with a profession out
// of range, is refused; a name stays literal text.
#include <gtest/gtest.h>

#include <string>

#include "engine/agent/agent.h"
#include "qm/char/cli/charcliherodata.h"
#include "qm/char/cli/tests/charclichannel.h"
#include "tools/standin/servers/siheroes.h"

namespace {

class CharCliHeroPool : public testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(m_channel.Ready());
        AgentSetConnection(m_channel.Conn());
    }
    void TearDown() override {
        AgentSetConnection(nullptr);
        CharCliHeroDataClear();
    }
    CCharChannel m_channel;
};

}  // namespace

TEST_F(CharCliHeroPool, RecordsArriveReplaceAndAreChecked) {
    ASSERT_TRUE(m_channel.Send(standin::SearchHeroData(1, 0, 20, 3, 0, L"Talia")));
    ASSERT_TRUE(m_channel.Send(standin::SearchHeroData(5, 0, 15, 2, 4, L"<b>Orrin</b>", false)));
    ASSERT_TRUE(m_channel.Send(standin::SearchHeroData(1, 12, 20, 3, 0, L"Talia")));  // joined: replaces
    const struct {
        uint32_t hero, primary, secondary;
        std::wstring name;
    } refused[] = {{0, 1, 0, L"Nobody"}, {38, 1, 0, L"All"}, {2, 11, 0, L"Past"}, {3, 1, 11, L"Past"}};
    for (const auto& r : refused)
        ASSERT_TRUE(m_channel.Send(standin::SearchHeroData(r.hero, 0, 1, r.primary, r.secondary, r.name)));
    ASSERT_EQ(CharCliHeroGetDataCount(), 2u);
    unsigned cursor = 0;
    const CharCliHeroData* first = CharCliHeroDataEnum(&cursor);
    const CharCliHeroData* second = CharCliHeroDataEnum(&cursor);
    EXPECT_EQ(CharCliHeroDataEnum(&cursor), nullptr);
    ASSERT_TRUE(first && second);
    EXPECT_EQ(first->hero, 1u);
    EXPECT_EQ(first->agent, 12u);
    EXPECT_EQ(second->hero, 5u);
    EXPECT_EQ(second->level, 15u);
    EXPECT_EQ(second->secondary, 4u);
    EXPECT_STREQ(second->name, L"<b>Orrin</b>");
    EXPECT_TRUE(CharCliHeroIsEnabled(1));
    EXPECT_FALSE(CharCliHeroIsEnabled(5));
    EXPECT_FALSE(CharCliHeroIsEnabled(4));
    EXPECT_EQ(CharCliHeroFindData(2), nullptr);
}
