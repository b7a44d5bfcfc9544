// The observed parties' panel: the teams the character client names in view
// become the map's team parties, shown as rosters side by side, as many as
// the width has room for in token order; frozen while hovered; hidden when
// no team is the map's.
#include <gtest/gtest.h>

#include <vector>

#include "engine/frame/frame.h"
#include "engine/frame/frmint.h"
#include "qm/char/cli/charcliobserve.h"
#include "qm/mission/cli/missioncli.h"
#include "qm/party/cli/partycli.h"
#include "qm/ui/controls/tests/uictldevice.h"
#include "qm/ui/game/party/party.h"

namespace {

using Ids = std::vector<uint32_t>;

class PtObservedParties : public testing::Test {
protected:
    void SetUp() override {
        FrameCoreStart(1280, 1024);
        m_device = new UiCtlTestDevice;
        for (unsigned party = 1; party <= 5; ++party)
            ASSERT_TRUE(MissionCliSetTeamParty(party, 0x100 + party, party));
        m_panel = FrameCreate(0, 0, 1, GmObservedPartiesProc, 0);
        ASSERT_TRUE(m_panel);
    }
    void TearDown() override {
        FrameDestroyChildren(FrameGetRootId());
        delete m_device;
        FrameCoreStop();
        MissionCliClearTeamParties();
        CharCliObservedTeamsClear();
        PartyCliClear();
    }
    void InView(std::vector<uint32_t> tokens) { ASSERT_TRUE(CharCliObservedTeamsArrived(tokens.data(), (uint32_t)tokens.size())); }
    Ids Parties() const {
        Ids ids;
        FrameSendMsg(m_panel, PT_OBSERVED_MSG_PARTIES, nullptr, &ids);
        return ids;
    }
    // The parties whose rosters show after a layout at the width.
    Ids ShownAt(float width) {
        FrameSetRect(m_panel, {0, 0}, {width, 300});
        FrameLayoutPass();
        Ids ids;
        for (uint32_t party = 1; party <= 5; ++party)
            if (const FrameId roster = FrameGetChild(m_panel, 0x1000000 + party); roster && FrameIsShown(roster))
                ids.push_back(party);
        return ids;
    }
    UiCtlTestDevice* m_device = nullptr;
    FrameId m_panel = 0;
};

}  // namespace

TEST_F(PtObservedParties, TeamsInViewBecomeTheMapsPartiesInTokenOrder) {
    EXPECT_FALSE(FrameIsShown(m_panel));
    InView({0x103, 0x101, 0x999});  // 0x999 is no team of the map
    EXPECT_EQ(Parties(), (Ids{3, 1}));
    EXPECT_TRUE(FrameIsShown(m_panel));
    // Only teams the map lacks: hidden.
    InView({0x999});
    EXPECT_TRUE(Parties().empty());
    EXPECT_FALSE(FrameIsShown(m_panel));
}

TEST_F(PtObservedParties, ANarrowPanelShowsAsManyAsItsWidthHasRoomFor) {
    InView({0x105, 0x104, 0x103, 0x102, 0x101});
    // ceiling(500 / 220) = 3: the first three tokens' parties.
    EXPECT_EQ(ShownAt(500), (Ids{3, 4, 5}));
    EXPECT_EQ(ShownAt(440), (Ids{4, 5}));
    EXPECT_EQ(ShownAt(1200), (Ids{1, 2, 3, 4, 5}));
}

TEST_F(PtObservedParties, TheRostersFreezeWhileThePointerRestsOnThePanel) {
    InView({0x101});
    FrameMsgHover hover = {m_panel, 0};
    FrameBroadcastInternal(FRAME_MSG_HOVER, &hover, nullptr);
    InView({0x102});
    EXPECT_EQ(Parties(), (Ids{1}));
    hover = {0, m_panel};
    FrameBroadcastInternal(FRAME_MSG_HOVER, &hover, nullptr);
    EXPECT_EQ(Parties(), (Ids{1}));  // until the next report
    InView({0x102});
    EXPECT_EQ(Parties(), (Ids{2}));
}

TEST(CharCliObservedTeams, MoreThanEightTeamsAreRefused) {
    const uint32_t tokens[9] = {};
    EXPECT_FALSE(CharCliObservedTeamsArrived(tokens, 9));
    EXPECT_FALSE(CharCliObservedTeamsArrived(nullptr, 1));
    EXPECT_TRUE(CharCliObservedTeamsArrived(tokens, 8));
    CharCliObservedTeamsClear();
}
