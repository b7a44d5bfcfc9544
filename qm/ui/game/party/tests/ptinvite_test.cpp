// The invitations in the roster of an outpost: the own roster lists the
// parties the own party invited, the join panel's (incoming only) those
// that invited it and keeps one of them selected, moving on when it ends;
// each row shows the leader's name as the literal text it came as.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/controls/ctlframelist.h"
#include "engine/controls/ctltext.h"
#include "engine/frame/frame.h"
#include "engine/text/text.h"
#include "qm/mission/cli/missioncli.h"
#include "qm/party/cli/partycli.h"
#include "qm/ui/controls/tests/uictldevice.h"
#include "qm/ui/game/party/party.h"

namespace {

int InviteParent(const FrameMsgHdr* hdr, void* p1, void* p2) {
    return FrameDefProc(hdr, p1, p2);
}

class PtInvite : public testing::Test {
protected:
    void SetUp() override {
        MissionCliSetPlayerId(7);
        MissionCliSetMap(MISSION_MAP_OUTPOST);
        FrameCoreStart(800, 600);
        m_device = new UiCtlTestDevice;  // the roster's headers set a cursor
        const FrameId parent = FrameCreate(0, 0, 1, InviteParent, 0);
        static const PtRosterCreate s_own = {PARTY_OWN};
        // One invitation each way before the rosters: they list it at once.
        ASSERT_TRUE(PartyCliOnInvite(41, PARTY_INVITE_IN, 2, L"Odo <Fenn>"));
        ASSERT_TRUE(PartyCliOnInvite(43, PARTY_INVITE_OUT, 1, L"Brannoc Hale"));
        m_own = FrameCreate(parent, 0, 2, GmPartyRosterProc, (uintptr_t)&s_own);
        m_join = FrameCreate(parent, ROSTER_STYLE_INCOMING_INVITES_ONLY, 3, GmPartyRosterProc, (uintptr_t)&s_own);
        ASSERT_TRUE(m_own && m_join);
    }
    void TearDown() override {
        FrameDestroyChildren(FrameGetRootId());
        delete m_device;
        FrameCoreStop();
        PartyCliClear();
        MissionCliSetMap(MISSION_MAP_NONE);
        MissionCliSetPlayerId(0);
    }
    UiCtlTestDevice* m_device = nullptr;
    static std::vector<uint32_t> Keys(FrameId roster, unsigned list) {
        std::vector<uint32_t> keys;
        const FrameId l = FrameGetChild(roster, list);
        for (FrameId item = CtlFrameListGetItem(l, CTL_FRAMELIST_RELATION_FIRST, 0); item;
             item = CtlFrameListGetItem(l, CTL_FRAMELIST_RELATION_NEXT, FrameGetChildCode(item)))
            keys.push_back(FrameGetChildCode(item));
        return keys;
    }
    static PtSelection Selected(FrameId roster) {
        PtSelection s = {};
        FrameSendMsg(roster, PT_ROSTER_MSG_GET_SELECTION, &s, nullptr);
        return s;
    }
    FrameId m_own = 0, m_join = 0;
};

}  // namespace

TEST_F(PtInvite, EachRosterListsItsDirection) {
    EXPECT_EQ(Keys(m_own, PT_ROSTER_LIST_INVITES_OUT), std::vector<uint32_t>{43});
    EXPECT_EQ(FrameGetChild(m_own, PT_ROSTER_LIST_INVITES_IN), 0u);
    EXPECT_EQ(Keys(m_join, PT_ROSTER_LIST_INVITES_IN), std::vector<uint32_t>{41});
    EXPECT_EQ(FrameGetChild(m_join, PT_ROSTER_LIST_PLAYERS), 0u);  // no members in the join panel's

    ASSERT_TRUE(PartyCliOnInvite(42, PARTY_INVITE_OUT, 1, L"Mira Vale"));
    ASSERT_TRUE(PartyCliOnInvite(44, PARTY_INVITE_IN, 3, L"Ysolde"));
    EXPECT_EQ(Keys(m_own, PT_ROSTER_LIST_INVITES_OUT), (std::vector<uint32_t>{43, 42}));
    EXPECT_EQ(Keys(m_join, PT_ROSTER_LIST_INVITES_IN), (std::vector<uint32_t>{41, 44}));
    ASSERT_TRUE(PartyCliOnInviteEnd(43, 3));
    EXPECT_EQ(Keys(m_own, PT_ROSTER_LIST_INVITES_OUT), std::vector<uint32_t>{42});

    // The name is the literal text, its markup shown as typed.
    const FrameId row = CtlFrameListGetItemFrameId(FrameGetChild(m_join, PT_ROSTER_LIST_INVITES_IN), 41);
    TArray<wchar_t> shown;
    CtlTextGetCodedText(FrameGetChild(row, 0), &shown);
    ASSERT_GT(shown.Count(), 0u);
    EXPECT_EQ(std::wstring(shown.Ptr()), std::wstring(TextEncodeLiteral(L"Odo <Fenn>")));
}

TEST_F(PtInvite, TheJoinPanelsRosterKeepsAnInvitationSelected) {
    EXPECT_EQ(Selected(m_join).memberType, (uint32_t)MEMBER_TYPE_INVITE_IN);
    EXPECT_EQ(Selected(m_join).id, 41u);
    EXPECT_EQ(Selected(m_own).memberType, (uint32_t)MEMBER_TYPE_NONE);
    ASSERT_TRUE(PartyCliOnInvite(44, PARTY_INVITE_IN, 3, L"Ysolde"));
    EXPECT_EQ(Selected(m_join).id, 41u);
    // The selected one declined: the next is selected; the last gone, none.
    ASSERT_TRUE(PartyCliOnInviteEnd(41, 2));
    EXPECT_EQ(Selected(m_join).id, 44u);
    ASSERT_TRUE(PartyCliOnInviteEnd(44, 0));
    EXPECT_EQ(Selected(m_join).memberType, (uint32_t)MEMBER_TYPE_NONE);
    EXPECT_TRUE(Keys(m_join, PT_ROSTER_LIST_INVITES_IN).empty());
}

TEST_F(PtInvite, AClickSelectsAnOutgoingInvitation) {
    const FrameId row = CtlFrameListGetItemFrameId(FrameGetChild(m_own, PT_ROSTER_LIST_INVITES_OUT), 43);
    ASSERT_TRUE(row);
    PtSelection select = {MEMBER_TYPE_INVITE_OUT, 1, 43};
    FrameNotify(row, 7, (uintptr_t)&select, nullptr);
    EXPECT_EQ(Selected(m_own).memberType, (uint32_t)MEMBER_TYPE_INVITE_OUT);
    ASSERT_TRUE(PartyCliOnInviteEnd(43, 1));
    EXPECT_EQ(Selected(m_own).memberType, (uint32_t)MEMBER_TYPE_NONE);
}
