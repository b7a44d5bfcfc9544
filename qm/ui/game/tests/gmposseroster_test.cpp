// The posse roster over the party client: the player's tile, its heroes'
// (another player's hero has none) and placeholders up to eight; a hero
// leaving while selected gives the selection back to the player's character
// and tells every roster.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "base/rtl/tests/logcapture.h"
#include "engine/frame/frame.h"
#include "engine/text/text.h"
#include "qm/char/cli/charcli.h"
#include "qm/mission/cli/missioncli.h"
#include "qm/party/cli/partycli.h"
#include "qm/ui/game/gmagentdoll.h"
#include "qm/ui/game/gmagentlabel.h"
#include "qm/ui/game/gmcontext.h"

namespace {

const uint32_t PLAYER = 7, OWN_AGENT = 1;

class GmPosseRoster : public testing::Test {
protected:
    void SetUp() override {
        FrameCoreStart(800, 600);
        GmContextCreate();
        m_root = FrameCreate(0, 0, 1, FrameDefProc, 0, nullptr);
        MissionCliSetPlayerId(PLAYER);
        CharCliPlayerSetAgent(PLAYER, OWN_AGENT);
    }
    void TearDown() override {
        PartyCliClear();
        CharCliPlayerClearAll();
        MissionCliSetPlayerId(0);
        GmContextDestroy();
        FrameCoreStop();
    }
    // The player's heroes by agent, and player 8's hero 30.
    static void Heroes(std::vector<uint32_t> agents) {
        std::vector<uint32_t> owners(agents.size(), PLAYER), ids;
        agents.push_back(30);
        owners.push_back(8);
        for (unsigned i = 0; i < agents.size(); ++i)
            ids.push_back(i + 1);
        const uint32_t players[] = {PLAYER, 8};
        PartyCliParty party = {2, (unsigned)agents.size(), 0, players, agents.data(), nullptr};
        party.heroOwners = owners.data();
        party.heroIds = ids.data();
        ASSERT_TRUE(PartyCliSetOwnParty(party));
    }
    std::vector<unsigned> Tiles(FrameId roster) const {
        std::vector<unsigned> codes;
        for (unsigned code = 0; code < POSSE_ROSTER_TILES; ++code)
            if (FrameGetChild(roster, code))
                codes.push_back(code);
        for (uint32_t agent : {OWN_AGENT, 12u, 13u, 30u})
            if (FrameGetChild(roster, POSSE_ROSTER_CHILD_AGENT + agent))
                codes.push_back(POSSE_ROSTER_CHILD_AGENT + agent);
        return codes;
    }
    static uint32_t Selected(FrameId roster) {
        uint32_t agent = ~0u;
        FrameSendMsg(roster, POSSE_ROSTER_MSG_GET_SELECTED, &agent, nullptr);
        return agent;
    }
    FrameId m_root = 0;
};

const unsigned A = POSSE_ROSTER_CHILD_AGENT;

}  // namespace

TEST_F(GmPosseRoster, OneHeroMakesThePlayerTheHeroAndSixPlaceholders) {
    Heroes({12});
    const FrameId roster = FrameCreate(m_root, 0, 5, GmPosseRosterProc, 0, nullptr);
    ASSERT_TRUE(roster);
    EXPECT_EQ(Tiles(roster), (std::vector<unsigned>{0, 1, 2, 3, 4, 5, A + OWN_AGENT, A + 12}));
    EXPECT_EQ(Selected(roster), OWN_AGENT);
    // Eight tiles of at most 45 wide, half as tall again.
    const FrameVec2 wide = FrameMeasure(roster, {800, 100}), narrow = FrameMeasure(roster, {200, 100});
    EXPECT_EQ(wide.x, 8 * 45.0f);
    EXPECT_EQ(wide.y, 1.5f * 45);
    EXPECT_EQ(narrow.x, 200.0f);
    EXPECT_EQ(narrow.y, 1.5f * 25);
    // A second hero joins: its tile takes a placeholder's place.
    Heroes({12, 13});
    EXPECT_EQ(Tiles(roster), (std::vector<unsigned>{0, 1, 2, 3, 4, A + OWN_AGENT, A + 12, A + 13}));
}

TEST_F(GmPosseRoster, TheSelectedHeroLeavingSelectsThePlayerInEveryRoster) {
    Heroes({12, 13});
    const FrameId first = FrameCreate(m_root, 0, 5, GmPosseRosterProc, 0, nullptr);
    const FrameId second = FrameCreate(m_root, 0, 6, GmPosseRosterProc, 0, nullptr);
    FrameSendMsg(first, POSSE_ROSTER_MSG_SELECT, (void*)(uintptr_t)13, nullptr);
    EXPECT_EQ(Selected(first), 13u);
    EXPECT_EQ(Selected(second), 13u);  // the shared selection
    Heroes({12});
    EXPECT_EQ(Selected(first), OWN_AGENT);
    EXPECT_EQ(Selected(second), OWN_AGENT);
    EXPECT_EQ(Tiles(first), (std::vector<unsigned>{0, 1, 2, 3, 4, 5, A + OWN_AGENT, A + 12}));
    // Ids past the widgets' range are refused with a log line.
    CLogCapture log;
    FrameSendMsg(first, POSSE_ROSTER_MSG_SELECT, (void*)(uintptr_t)0x1000000, nullptr);
    EXPECT_EQ(Selected(first), OWN_AGENT);
    EXPECT_EQ(log.Count(L"GmPosseRoster: agent id 16777216 refused"), 1u);
}

TEST(GmAgentLabel, ProfessionTextIsEmptyWithoutProfessionsOrNumber) {
    const auto same = [](const wchar_t* a, const wchar_t* b) { return std::wstring(a) == std::wstring(b); };
    EXPECT_TRUE(same(GmProfessionLevelText(0, 0, -1), TextEncodeId(1)));
    // A profession past the table counts as none.
    EXPECT_TRUE(same(GmProfessionLevelText(11, 200, -1), TextEncodeId(1)));
}
