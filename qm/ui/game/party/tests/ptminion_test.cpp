// Which of the minion roster's lists an agent goes in by its display flags.
#include <gtest/gtest.h>

#include <vector>

#include "engine/controls/ctlframelist.h"
#include "engine/frame/frame.h"
#include "qm/char/cli/charcliminion.h"
#include "qm/party/cli/partycli.h"
#include "qm/ui/controls/tests/uictldevice.h"
#include "qm/ui/controls/uictlgroupheader.h"
#include "qm/ui/game/party/party.h"

namespace {

// The minion roster of the own party and of another, over the party client.
class PtMinionRoster : public testing::Test {
protected:
    // The order here is rosters first, then minion records, and team agents only later in each
    // test, so an agent's flags are known by the time a roster has to place it.
    void SetUp() override {
        FrameCoreStart(800, 600);
        m_device = new UiCtlTestDevice;  // the headers' names set a cursor
        // The create parameter is passed as an address; being static, both structs outlive SetUp
        // and stay valid for as long as the rosters do.
        static const PtRosterCreate s_own = {PARTY_OWN}, s_other = {4};
        m_roster = FrameCreate(0, 0, 2, PtMinionRosterProc, (uintptr_t)&s_own);
        m_other = FrameCreate(0, 0, 3, PtMinionRosterProc, (uintptr_t)&s_other);
        ASSERT_TRUE(m_roster && m_other);
        // One record for each combination of the two list flags: 18 has the first, 19 the second,
        // 20 neither, 21 both.
        for (const CharCliMinionDisplay d : {CharCliMinionDisplay{18, CHAR_MINION_LISTED}, {19, CHAR_MINION_SECOND},
                                             {20, 0}, {21, CHAR_MINION_LISTED | CHAR_MINION_SECOND}})
            ASSERT_TRUE(CharCliMinionArrived(d));
    }
    // The frames go while the device and the frame core still exist. The party and minion records
    // are kept outside the fixture, so they are cleared last, or the next test would start with
    // them.
    void TearDown() override {
        FrameDestroyChildren(FrameGetRootId());
        delete m_device;
        FrameCoreStop();
        PartyCliClear();
        CharCliMinionClear();
    }
    // Counts by walking the list: each step asks for the item after the current one's child code,
    // and a zero frame ends the walk, so an empty list gives 0.
    static unsigned Items(FrameId roster, unsigned list) {
        unsigned count = 0;
        const FrameId l = FrameGetChild(roster, list);
        for (FrameId item = CtlFrameListGetItem(l, CTL_FRAMELIST_RELATION_FIRST, 0); item;
             item = CtlFrameListGetItem(l, CTL_FRAMELIST_RELATION_NEXT, FrameGetChildCode(item)))
            ++count;
        return count;
    }
    static bool HeaderShown(FrameId roster, unsigned header) { return FrameIsShown(FrameGetChild(roster, header)); }
    // Replaces the whole own party with player 7 and the given agents, so an agent left out of a
    // later call leaves the roster. ASSERT_TRUE returns from the function it is in, which is why
    // this helper returns void.
    static void TeamAgents(std::vector<uint32_t> agents) {
        std::vector<uint32_t> players = {7};
        PartyCliParty p = {1, 0, 0, players.data(), nullptr, nullptr};
        p.teamAgentCount = (unsigned)agents.size();
        p.teamAgents = agents.data();
        ASSERT_TRUE(PartyCliSetOwnParty(p));
    }
    UiCtlTestDevice* m_device = nullptr;
    FrameId m_roster = 0, m_other = 0;
};

}  // namespace

TEST_F(PtMinionRoster, MinionsGoUnderTheirHeadersOthersNowhere) {
    EXPECT_FALSE(HeaderShown(m_roster, PT_MINION_HEADER_FIRST));
    EXPECT_FALSE(HeaderShown(m_roster, PT_MINION_HEADER_SECOND));
    // Five agents make three rows: 20 has a record without list flags and 22 has no record at all,
    // so neither is listed.
    TeamAgents({18, 19, 20, 21, 22});
    EXPECT_EQ(Items(m_roster, PT_MINION_LIST_FIRST), 1u);   // 18
    EXPECT_EQ(Items(m_roster, PT_MINION_LIST_SECOND), 2u);  // 19 and 21
    EXPECT_TRUE(HeaderShown(m_roster, PT_MINION_HEADER_FIRST));
    EXPECT_TRUE(HeaderShown(m_roster, PT_MINION_HEADER_SECOND));
    // Another party's roster lists none of the own party's.
    EXPECT_EQ(Items(m_other, PT_MINION_LIST_FIRST) + Items(m_other, PT_MINION_LIST_SECOND), 0u);
    // A minion named again is skipped, not listed twice.
    const uint32_t again = 18;
    // Broadcast directly rather than through the party client, so it is the roster itself that
    // meets the duplicate. The note only points at the id, which has to live until the broadcast
    // returns.
    const PartyCliAddNote note = {PARTY_OWN, &again};
    FrameBroadcast(PARTY_MSG_TEAM_AGENT_ADD, (void*)&note, sizeof(note));
    EXPECT_EQ(Items(m_roster, PT_MINION_LIST_FIRST), 1u);
    // The header goes with its list's last row; the other stays.
    TeamAgents({19, 21});
    EXPECT_EQ(Items(m_roster, PT_MINION_LIST_FIRST), 0u);
    EXPECT_FALSE(HeaderShown(m_roster, PT_MINION_HEADER_FIRST));
    EXPECT_TRUE(HeaderShown(m_roster, PT_MINION_HEADER_SECOND));
}

TEST_F(PtMinionRoster, CollapsingAHeaderHidesOnlyItsList) {
    TeamAgents({18, 19});
    // Sent in the header's name, so the roster hears it as its child's toggle.
    FrameNotify(FrameGetChild(m_roster, PT_MINION_HEADER_SECOND), UI_GROUP_HEADER_NOTIFY_TOGGLED, 0, nullptr);
    EXPECT_FALSE(FrameIsShown(FrameGetChild(m_roster, PT_MINION_LIST_SECOND)));
    EXPECT_TRUE(FrameIsShown(FrameGetChild(m_roster, PT_MINION_LIST_FIRST)));
    EXPECT_TRUE(HeaderShown(m_roster, PT_MINION_HEADER_SECOND));
    uint32_t changed = 0;
    FrameSendMsg(m_roster, PT_ROSTER_MSG_TAKE_CHANGED, &changed, nullptr);
    EXPECT_TRUE(changed);
}

// The second flag wins over the first when both are set. The extra style adds a condition: without
// the extra flag nothing is listed, while without that style the flag makes no difference. List 0
// means not listed.
TEST(PtMinion, TheListFollowsTheDisplayFlags) {
    struct Case {
        uint32_t flags;
        unsigned style, list;
    } const cases[] = {
        {0, 0, 0},
        {CHAR_MINION_EXTRA, 0, 0},
        {CHAR_MINION_LISTED, 0, PT_MINION_LIST_FIRST},
        {CHAR_MINION_SECOND, 0, PT_MINION_LIST_SECOND},
        {CHAR_MINION_LISTED | CHAR_MINION_SECOND, 0, PT_MINION_LIST_SECOND},
        {CHAR_MINION_LISTED, PT_MINION_STYLE_EXTRA, 0},
        {CHAR_MINION_LISTED | CHAR_MINION_EXTRA, PT_MINION_STYLE_EXTRA, PT_MINION_LIST_FIRST},
        {CHAR_MINION_SECOND | CHAR_MINION_EXTRA, PT_MINION_STYLE_EXTRA, PT_MINION_LIST_SECOND},
    };
    for (const Case& c : cases)
        EXPECT_EQ(PtMinionListOf(c.flags, c.style), c.list) << std::hex << c.flags << "/" << c.style;
}

TEST(PtMinion, OnlyMarkedAgentsLeaveThePartyRoster) {
    // This test has no fixture, so it clears the shared records itself, before and after.
    CharCliMinionClear();
    ASSERT_TRUE(CharCliMinionArrived({18, CHAR_MINION_LISTED}));
    ASSERT_TRUE(CharCliMinionArrived({19, CHAR_MINION_SECOND}));
    ASSERT_TRUE(CharCliMinionArrived({20, CHAR_MINION_EXTRA}));
    EXPECT_TRUE(PtIsMinion(18));
    EXPECT_TRUE(PtIsMinion(19));
    // The extra flag alone does not make an agent a minion, and 21 has no record here.
    EXPECT_FALSE(PtIsMinion(20));
    EXPECT_FALSE(PtIsMinion(21));
    CharCliMinionClear();
}
