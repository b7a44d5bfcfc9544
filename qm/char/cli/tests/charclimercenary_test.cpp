// The mercenaries' looks as they arrive, checked where they enter, and the
// requests that make a hero a mercenary or release it, read on the wire.
#include <gtest/gtest.h>

#include <vector>

#include "engine/agent/agent.h"
#include "qm/char/cli/charclimercenary.h"
#include "qm/char/cli/tests/charclichannel.h"
#include "tools/standin/servers/simercenary.h"
#include "tools/standin/simsgsend.h"

namespace {

using Words = std::vector<uint32_t>;

class CharCliMercenaryTest : public testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(m_channel.Ready());
        AgentSetConnection(m_channel.Conn());
    }
    void TearDown() override {
        AgentSetConnection(nullptr);
        CharCliMercenaryClear();
    }
    CCharChannel m_channel;
};

CharCliMercenaryLook Look(uint32_t hero, uint32_t appearance) {
    return {hero, appearance, {0x002b0011, 0, 0, 0, 0}, {0xff204060, 0, 0, 0, 0}};
}

}  // namespace

TEST_F(CharCliMercenaryTest, LooksAreKeptChangedAndReleasedAndTheRestRefused) {
    for (unsigned slot = 0; slot < CHAR_MERCENARY_SLOTS; ++slot)
        EXPECT_EQ(CharCliMercenaryHeroForSlot(slot), 30 + slot);
    EXPECT_TRUE(CharCliMercenaryLookArrived(Look(30, 0x10002)));
    EXPECT_TRUE(CharCliMercenaryLookArrived(Look(30, 0x10003)));  // changed, not added
    ASSERT_TRUE(CharCliMercenaryFindLook(30));
    EXPECT_EQ(CharCliMercenaryFindLook(30)->appearance, 0x10003u);
    EXPECT_EQ(CharCliMercenaryFindLook(30)->models[0], 0x002b0011u);
    // A hero past the heroes is refused; a release of one that is none changes nothing.
    EXPECT_FALSE(CharCliMercenaryLookArrived(Look(CHAR_HERO_IDS, 1)));
    EXPECT_EQ(CharCliMercenaryFindLook(CHAR_HERO_IDS), nullptr);
    EXPECT_TRUE(CharCliMercenaryLookArrived(Look(31, 0)));
    EXPECT_EQ(CharCliMercenaryFindLook(31), nullptr);
    // Eight are kept; a ninth is refused, while the kept ones still change.
    for (uint32_t hero = 1; hero < 8; ++hero)
        EXPECT_TRUE(CharCliMercenaryLookArrived(Look(hero, 5)));
    EXPECT_FALSE(CharCliMercenaryLookArrived(Look(9, 5)));
    EXPECT_TRUE(CharCliMercenaryLookArrived(Look(30, 7)));
    // The release frees a place.
    EXPECT_TRUE(CharCliMercenaryLookArrived(Look(30, 0)));
    EXPECT_EQ(CharCliMercenaryFindLook(30), nullptr);
    EXPECT_TRUE(CharCliMercenaryLookArrived(Look(9, 5)));
}

TEST_F(CharCliMercenaryTest, TheRequestsNameTheHeroAndInAnOutpostKickIt) {
    standin::Defs defs;
    standin::MercenaryClientDefs(&defs);
    const uint32_t v = standin::MSG_FIELD_U32, kick[] = {0x24, v};
    defs.Add(kick, 2);
    CharCliHeroEnableAndKick(31, 13, false);
    CharCliHeroDisableAndKick(30, true);
    EXPECT_EQ(m_channel.Sent(defs), (std::vector<Words>{{0x5c, 31, 1, 13}, {0x5c, 30, 0, 0}, {0x24, 30}}));
}
