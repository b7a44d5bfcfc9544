// The panel for forming a party in an outpost: the ready switch asks for the
// other state; the join panel's answers go to the selected invitation, its
// buttons the leader's only; the start button sends its request and waits
// for the answer; a typed name is invited; the leader sees the server's
// notices, apart from those of kind 8; a non-leader has no start button and
// no invite row.
#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "engine/controls/ctlbtn.h"
#include "engine/controls/ctledit.h"
#include "engine/frame/frame.h"
#include "engine/dialog/dlgmsg.h"
#include "engine/text/text.h"
#include "qm/agentview/avmsg.h"
#include "qm/const/tests/consttest.h"
#include "qm/mission/cli/missioncli.h"
#include "qm/party/cli/partycli.h"
#include "qm/ui/game/party/party.h"
#include "qm/ui/game/party/ptform.h"

namespace {

using Words = std::vector<uint32_t>;

std::vector<Words>& Sent() {
    static std::vector<Words> s_sent;
    return s_sent;
}
void Hook(const void* msg, unsigned bytes) {
    Words words(bytes / 4);
    memcpy(words.data(), msg, words.size() * 4);
    Sent().push_back(words);
}

// What the panel told its parent, and who asked for the party search.
struct Told {
    unsigned notifyId;
    uintptr_t param;
};
std::vector<Told>& ToldParent() {
    static std::vector<Told> s_told;
    return s_told;
}
unsigned& SearchToggles() {
    static unsigned s_toggles;
    return s_toggles;
}
const unsigned MSG_PARTY_SEARCH = 0x100001a8;

int Parent(const FrameMsgHdr* hdr, void* p1, void* p2) {
    if (hdr->msgId == FRAME_MSG_CHILD_NOTIFY) {
        const FrameMsgNotify& n = *(const FrameMsgNotify*)p1;
        if (n.notifyId == PT_FORM_NOTIFY_MISSION_SELECT)
            ToldParent().push_back({n.notifyId, n.notifyParam});
    } else if (hdr->msgId == MSG_PARTY_SEARCH) {
        ++SearchToggles();
    }
    return FrameDefProc(hdr, p1, p2);
}

class PtFormation : public testing::Test {
protected:
    void SetUp() override {
        Sent().clear();
        ToldParent().clear();
        SearchToggles() = 0;
        PartyCliSetSendHook(Hook);
        MissionCliSetPlayerId(7);
        MissionCliSetMap(MISSION_MAP_OUTPOST);
        // A mission made for eight, where a shorter party confirms its start.
        ConstTablesReset();
        const MissionRow mission = {MISSION, {{CONST_MISSION_WORD_FLAGS, CONST_MISSION_FLAG_FULL_PARTY_ASKED},
                                              {CONST_MISSION_WORD_FULL_PARTY, 8},
                                              {CONST_MISSION_WORD_PARTY_LIMIT, 8},
                                              {CONST_MISSION_WORD_PLAYER_LIMIT, 8}}};
        ASSERT_TRUE(LoadGuarded(Container({{CONST_CHUNK_MISSIONS, MissionsChunk({mission})}})));
        MissionCliSetMission(MISSION);
        FrameCoreStart(800, 600);
        const uint32_t players[] = {7};
        ASSERT_TRUE(PartyCliSetOwnParty({1, 0, 0, players, nullptr, nullptr}));
        PartyCliSetOwnPartyId(30);
        PartyCliOnState(PARTY_STATE_LEADER);
        ASSERT_TRUE(PartyCliOnInvite(41, PARTY_INVITE_IN, 2, L"Odo <Fenn>"));
        const FrameId parent = FrameCreate(0, 0, 1, Parent, 0);
        FrameRegisterBroadcast(parent, MSG_PARTY_SEARCH);
        m_form = FrameCreate(parent, 0, 2, GmPartyFormationProc, 0);
        ASSERT_TRUE(m_form);
    }
    void TearDown() override {
        FrameCoreStop();
        PartyCliClear();
        PartyCliSetSendHook(nullptr);
        MissionCliSetMap(MISSION_MAP_NONE);
        MissionCliSetMission(MISSION_NONE);
        MissionCliSetPlayerId(0);
        ConstTablesReset();
    }
    static const unsigned MISSION = 5;
    FrameId Child(unsigned code) const { return FrameGetChild(m_form, code); }
    void Click(unsigned code) const { FrameNotify(Child(code), CTL_BTN_NOTIFY_CLICKED, 0, nullptr); }
    FrameId m_form = 0;
};

}  // namespace

TEST_F(PtFormation, TheReadySwitchAsksForTheOtherState) {
    Click(PT_FORM_CHILD_READY);
    ASSERT_TRUE(PartyCliOnPlayerReady(7, true));
    Click(PT_FORM_CHILD_READY);
    EXPECT_EQ(Sent(), (std::vector<Words>{{PARTY_C_READY, 1}, {PARTY_C_READY, 0}}));
}

TEST_F(PtFormation, TheJoinPanelAnswersTheSelectedInvitation) {
    ASSERT_TRUE(FrameIsShown(Child(PT_FORM_CHILD_JOIN_VIEW)));
    ASSERT_TRUE(FrameIsEnabled(Child(PT_FORM_CHILD_ACCEPT)));  // the first invitation is selected
    Click(PT_FORM_CHILD_ACCEPT);
    EXPECT_FALSE(FrameIsEnabled(Child(PT_FORM_CHILD_ACCEPT)));
    EXPECT_FALSE(FrameIsEnabled(Child(PT_FORM_CHILD_DECLINE)));
    ASSERT_TRUE(PartyCliOnInvite(44, PARTY_INVITE_IN, 1, L"Ysolde"));
    ASSERT_TRUE(PartyCliOnInviteEnd(41, 0));  // accepted: the next is selected
    ASSERT_TRUE(FrameIsEnabled(Child(PT_FORM_CHILD_DECLINE)));
    Click(PT_FORM_CHILD_DECLINE);
    EXPECT_EQ(Sent(), (std::vector<Words>{{PARTY_C_ACCEPT, 41}, {PARTY_C_DECLINE, 44}}));
    ASSERT_TRUE(PartyCliOnInviteEnd(44, 2));
    EXPECT_FALSE(FrameIsShown(Child(PT_FORM_CHILD_JOIN_VIEW)));
}

TEST_F(PtFormation, AShortPartyConfirmsAndTheStartButtonWaitsForTheAnswer) {
    ASSERT_TRUE(FrameIsShown(Child(PT_FORM_CHILD_START)));
    Click(PT_FORM_CHILD_START);
    const FrameId dialog = Child(PT_FORM_CHILD_SHORT_PARTY);
    ASSERT_NE(dialog, 0u);
    EXPECT_TRUE(Sent().empty());
    FrameNotify(dialog, DLG_MSG_NOTIFY_YES, 0, nullptr);
    EXPECT_EQ(Sent(), (std::vector<Words>{{PARTY_C_START, 1}}));
    EXPECT_FALSE(FrameIsEnabled(Child(PT_FORM_CHILD_START)));
    PartyCliOnRequestFailed(0, nullptr);
    EXPECT_TRUE(FrameIsEnabled(Child(PT_FORM_CHILD_START)));
    PartyCliOnState(PARTY_STATE_LEADER | PARTY_STATE_BUILDING);
    Click(PT_FORM_CHILD_START);
    FrameNotify(Child(PT_FORM_CHILD_SHORT_PARTY), DLG_MSG_NOTIFY_YES, 0, nullptr);
    EXPECT_EQ(Sent().back(), (Words{PARTY_C_START_BUILT}));
}

TEST_F(PtFormation, AMissionChosenBeforeTheLockWaitsForIt) {
    // Chosen while the party is not locked: the start button is pressed
    // (the short party confirms) and the mission goes out once locked; a
    // refusal forgets it.
    uint32_t mission = 21;
    FrameBroadcast(0x100001a2, &mission, sizeof(mission));
    FrameNotify(Child(PT_FORM_CHILD_SHORT_PARTY), DLG_MSG_NOTIFY_YES, 0, nullptr);
    PartyCliOnState(PARTY_STATE_LEADER | PARTY_STATE_LOCKED);
    EXPECT_EQ(Sent(), (std::vector<Words>{{PARTY_C_START, 1}, {PARTY_C_START_VALUE, 21}}));
    // Locked: a choice goes out at once.
    mission = 22;
    FrameBroadcast(0x100001a2, &mission, sizeof(mission));
    EXPECT_EQ(Sent().back(), (Words{PARTY_C_START_VALUE, 22}));
    PartyCliOnState(PARTY_STATE_LEADER);
    mission = 23;
    FrameBroadcast(0x100001a2, &mission, sizeof(mission));
    FrameNotify(Child(PT_FORM_CHILD_SHORT_PARTY), DLG_MSG_NOTIFY_YES, 0, nullptr);
    PartyCliOnRequestFailed(0, nullptr);
    Sent().clear();
    PartyCliOnState(PARTY_STATE_LEADER | PARTY_STATE_LOCKED);
    EXPECT_TRUE(Sent().empty());
}

TEST_F(PtFormation, TheOwnPartysMembersAreNoTarget) {
    const uint32_t players[] = {7}, henchmen[] = {5};
    ASSERT_TRUE(PartyCliSetOwnParty({1, 0, 1, players, nullptr, henchmen}));
    uint32_t agent = 5;
    FrameBroadcast(AV_MSG_SELECTION_CHANGED, &agent, sizeof(agent));
    EXPECT_FALSE(FrameIsEnabled(Child(PT_FORM_CHILD_INVITE)));
    agent = 6;
    FrameBroadcast(AV_MSG_SELECTION_CHANGED, &agent, sizeof(agent));
    EXPECT_TRUE(FrameIsEnabled(Child(PT_FORM_CHILD_INVITE)));
    Click(PT_FORM_CHILD_INVITE);
    EXPECT_EQ(Sent(), (std::vector<Words>{{PARTY_C_INVITE_AGENT, 6}}));
}

TEST_F(PtFormation, ATypedNameIsInvited) {
    // Typed, then Enter.
    EXPECT_FALSE(FrameIsEnabled(Child(PT_FORM_CHILD_INVITE)));
    CtlEditSetText(Child(PT_FORM_CHILD_EDIT), L"Mira Vale");
    FrameNotify(Child(PT_FORM_CHILD_EDIT), CTL_EDIT_NOTIFY_CHANGED, 0, nullptr);
    ASSERT_TRUE(FrameIsEnabled(Child(PT_FORM_CHILD_INVITE)));
    FrameNotify(Child(PT_FORM_CHILD_EDIT), CTL_EDIT_NOTIFY_ENTER, 0, nullptr);
    ASSERT_EQ(Sent().size(), 1u);
    EXPECT_EQ(Sent()[0][0], (uint32_t)PARTY_C_INVITE_NAME);
}

TEST_F(PtFormation, TheLeaderSeesNoticesButThoseOfKind8) {
    ASSERT_TRUE(PartyCliOnNotice(0, 8, TextEncodeLiteral(L"unseen")));
    EXPECT_EQ(Child(PT_FORM_CHILD_NOTICE), 0u);
    ASSERT_TRUE(PartyCliOnNotice(0, 1, TextEncodeLiteral(L"Brannoc Hale declined")));
    EXPECT_NE(Child(PT_FORM_CHILD_NOTICE), 0u);
}

TEST_F(PtFormation, ANonLeaderHasNoStartNoInviteRowAndNoAnswers) {
    PartyCliOnState(0);
    EXPECT_FALSE(FrameIsShown(Child(PT_FORM_CHILD_START)));
    EXPECT_FALSE(FrameIsShown(Child(PT_FORM_CHILD_INVITE)));
    EXPECT_FALSE(FrameIsShown(Child(PT_FORM_CHILD_EDIT)));
    EXPECT_TRUE(FrameIsShown(Child(PT_FORM_CHILD_JOIN_VIEW)));
    EXPECT_FALSE(FrameIsShown(Child(PT_FORM_CHILD_ACCEPT)));
    EXPECT_TRUE(FrameIsShown(Child(PT_FORM_CHILD_READY)));
    EXPECT_FALSE(FrameIsEnabled(Child(PT_FORM_CHILD_MODE1)));
}

// The server names the missions to choose from: the start button waits
// while the leader chooses and the parent is asked to open the choice; the
// choice travels and waits for the answer; a closed choice frees the button.
TEST_F(PtFormation, TheMissionChoiceHoldsTheStartButtonUntilChosen) {
    const PartyCliMissionChoice choice = {2, {5, 6}, 1, {{7, 31437, 31436}}};
    ASSERT_TRUE(PartyCliOnMissionChoice(choice));
    EXPECT_FALSE(FrameIsEnabled(Child(PT_FORM_CHILD_START)));
    ASSERT_EQ(ToldParent().size(), 1u);
    EXPECT_EQ(((const PartyCliMissionChoice*)ToldParent()[0].param)->missions[1], 6u);

    const PtFormTravel travel = {6, 7};
    FrameSendMsg(m_form, PT_FORM_MSG_TRAVEL, (void*)&travel, nullptr);
    EXPECT_EQ(Sent(), (std::vector<Words>{{PARTY_C_MISSION_TRAVEL, 6, 7, 0}}));
    EXPECT_FALSE(FrameIsEnabled(Child(PT_FORM_CHILD_START)));
    PartyCliOnRequestFailed(0, nullptr);
    EXPECT_TRUE(FrameIsEnabled(Child(PT_FORM_CHILD_START)));

    FrameSendMsg(m_form, PT_FORM_MSG_SELECTING, (void*)1, nullptr);
    EXPECT_FALSE(FrameIsEnabled(Child(PT_FORM_CHILD_START)));
    FrameSendMsg(m_form, PT_FORM_MSG_SELECTING, nullptr, nullptr);
    EXPECT_TRUE(FrameIsEnabled(Child(PT_FORM_CHILD_START)));
}

// Where the party window goes: with the join panel, without it, and where
// the mission forbids forming parties.
TEST_F(PtFormation, ThePlacementFollowsTheJoinPanelAndTheMission) {
    uint32_t placement = 0;
    FrameSendMsg(m_form, PT_FORM_MSG_PLACEMENT, &placement, nullptr);
    EXPECT_EQ(placement, PT_FORM_PLACEMENT_JOIN);
    ASSERT_TRUE(PartyCliOnInviteEnd(41, 0));
    FrameSendMsg(m_form, PT_FORM_MSG_PLACEMENT, &placement, nullptr);
    EXPECT_EQ(placement, PT_FORM_PLACEMENT_FORMING);
    ConstMissionClientData closed = {};
    closed.words[CONST_MISSION_WORD_FLAGS] = CONST_MISSION_FLAG_NO_FULL_PARTY;
    EXPECT_EQ(PtFormPlacement(closed, true), PT_FORM_PLACEMENT_NO_FORMING);
}

// The party search button asks the game view to open or close the search,
// and goes while the membership is held.
TEST_F(PtFormation, ThePartySearchButtonTogglesTheSearch) {
    ASSERT_NE(Child(PT_FORM_CHILD_SEARCH), 0u);
    EXPECT_TRUE(FrameIsShown(Child(PT_FORM_CHILD_SEARCH)));
    Click(PT_FORM_CHILD_SEARCH);
    EXPECT_EQ(SearchToggles(), 1u);
    PartyCliLockMembership();
    EXPECT_FALSE(FrameIsShown(Child(PT_FORM_CHILD_SEARCH)));
    PartyCliUnlockMembership();
    EXPECT_TRUE(FrameIsShown(Child(PT_FORM_CHILD_SEARCH)));
}
