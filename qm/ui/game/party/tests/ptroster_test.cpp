// The roster of the own party: an entry per member as the party client
// raises them, players with their heroes, the counts that tell the parent
// when it became empty or not (never for heroes and pets), the one selection,
// and another party's roster that hears none of the own party's changes.
#include <gtest/gtest.h>

#include <vector>

#include "engine/controls/ctlbtn.h"
#include "engine/controls/ctlframelist.h"
#include "engine/frame/frame.h"
#include "qm/char/cli/charcli.h"
#include "qm/char/cli/charcliminion.h"
#include "qm/char/cli/charclipet.h"
#include "qm/mission/cli/missioncli.h"
#include "qm/party/cli/partycli.h"
#include "qm/ui/controls/tests/uictldevice.h"
#include "qm/ui/controls/uictlgroupheader.h"
#include "qm/ui/game/party/party.h"

namespace {

std::vector<uintptr_t>& Emptiness() {
    static std::vector<uintptr_t> s_heard;
    return s_heard;
}
std::vector<PtSelection>& Selections() {
    static std::vector<PtSelection> s_heard;
    return s_heard;
}

int Parent(const FrameMsgHdr* hdr, void* p1, void* p2) {
    if (hdr->msgId == FRAME_MSG_CHILD_NOTIFY) {
        const FrameMsgNotify* n = (const FrameMsgNotify*)p1;
        if (n->notifyId == PT_ROSTER_NOTIFY_EMPTY)
            Emptiness().push_back(n->notifyParam);
        if (n->notifyId == PT_ROSTER_NOTIFY_SELECTION)
            Selections().push_back(*(const PtSelection*)n->notifyParam);
    }
    return FrameDefProc(hdr, p1, p2);
}

class PtRoster : public testing::Test {
protected:
    void SetUp() override {
        Emptiness().clear();
        Selections().clear();
        MissionCliSetPlayerId(7);
        CharCliPlayerSetAgent(7, PLAYER_AGENT);
        FrameCoreStart(800, 600);
        m_device = new UiCtlTestDevice;  // the headers' names set a cursor
        m_parent = FrameCreate(0, 0, 1, Parent, 0);
        static const PtRosterCreate s_own = {PARTY_OWN}, s_other = {4};
        m_roster = FrameCreate(m_parent, 0, 2, GmPartyRosterProc, (uintptr_t)&s_own);
        m_other = FrameCreate(m_parent, 0, 3, GmPartyRosterProc, (uintptr_t)&s_other);
        ASSERT_TRUE(m_roster && m_other);
    }
    void TearDown() override {
        FrameDestroyChildren(FrameGetRootId());
        delete m_device;
        FrameCoreStop();
        PartyCliClear();
        CharCliPetClear();
        CharCliMinionClear();
        CharCliPlayerClearAll();
        MissionCliSetPlayerId(0);
    }
    static const AgentId PLAYER_AGENT = 1;
    // The player's character has the pet.
    static void Pet(AgentId agent) {
        const uint32_t values[2] = {};
        ASSERT_TRUE(CharCliPetArrived(agent, PLAYER_AGENT, 1, values, L""));
    }
    static unsigned Items(FrameId roster, unsigned list) {
        unsigned count = 0;
        const FrameId l = FrameGetChild(roster, list);
        for (FrameId item = CtlFrameListGetItem(l, CTL_FRAMELIST_RELATION_FIRST, 0); item;
             item = CtlFrameListGetItem(l, CTL_FRAMELIST_RELATION_NEXT, FrameGetChildCode(item)))
            ++count;
        return count;
    }
    static bool TakeChanged(FrameId roster) {
        uint32_t changed = 0;
        FrameSendMsg(roster, PT_ROSTER_MSG_TAKE_CHANGED, &changed, nullptr);
        return changed != 0;
    }
    static void Party(std::vector<uint32_t> players, std::vector<uint32_t> heroes, std::vector<uint32_t> owners,
                      std::vector<uint32_t> henchmen, std::vector<uint32_t> pets) {
        std::vector<uint32_t> ids(heroes.size(), 1);
        for (unsigned i = 0; i < ids.size(); ++i)
            ids[i] = i + 1;
        PartyCliParty p = {(unsigned)players.size(), (unsigned)heroes.size(), (unsigned)henchmen.size(),
                           players.data(), heroes.data(), henchmen.data()};
        p.heroOwners = owners.data();
        p.heroIds = ids.data();
        p.teamAgentCount = (unsigned)pets.size();
        p.teamAgents = pets.data();
        ASSERT_TRUE(PartyCliSetOwnParty(p));
    }
    UiCtlTestDevice* m_device = nullptr;
    FrameId m_parent = 0, m_roster = 0, m_other = 0;
};

}  // namespace

TEST_F(PtRoster, EntriesFollowTheOwnParty) {
    EXPECT_FALSE(TakeChanged(m_roster));
    Pet(15);
    Party({7, 8}, {12, 14}, {7, 8}, {5}, {15});
    EXPECT_EQ(Items(m_roster, PT_ROSTER_LIST_PLAYERS), 2u);
    EXPECT_EQ(Items(m_roster, PT_ROSTER_LIST_HENCHMEN), 1u);
    EXPECT_EQ(Items(m_roster, PT_ROSTER_LIST_PETS), 1u);
    EXPECT_TRUE(FrameIsShown(FrameGetChild(m_roster, PT_ROSTER_HEADER_PETS)));
    EXPECT_FALSE(FrameIsShown(FrameGetChild(m_roster, PT_ROSTER_HEADER_ALLIES)));
    EXPECT_EQ(Emptiness(), (std::vector<uintptr_t>{1})) << "the first member only";
    EXPECT_TRUE(TakeChanged(m_roster));
    EXPECT_FALSE(TakeChanged(m_roster)) << "read and cleared";
    // A player's entry is a line for it and one for each hero it brought.
    const FrameId player7 = CtlFrameListGetItemFrameId(FrameGetChild(m_roster, PT_ROSTER_LIST_PLAYERS), 7);
    ASSERT_TRUE(player7);
    EXPECT_FLOAT_EQ(FrameMeasure(player7, {200, 0}).y, 40.0f);
    // The other party's roster heard nothing.
    EXPECT_EQ(Items(m_other, PT_ROSTER_LIST_PLAYERS), 0u);
    EXPECT_FALSE(TakeChanged(m_other));

    // The heroes and the pet go: no count changes; the pets' header hides.
    Party({7, 8}, {}, {}, {5}, {});
    EXPECT_FLOAT_EQ(FrameMeasure(player7, {200, 0}).y, 20.0f);
    EXPECT_FALSE(FrameIsShown(FrameGetChild(m_roster, PT_ROSTER_HEADER_PETS)));
    EXPECT_EQ(Emptiness().size(), 1u);
    // Everyone leaves: the roster is empty again.
    Party({}, {}, {}, {}, {});
    EXPECT_EQ(Items(m_roster, PT_ROSTER_LIST_PLAYERS), 0u);
    EXPECT_EQ(Emptiness(), (std::vector<uintptr_t>{1, 0}));
}

// A team agent that is no pet is an ally under its own header; one whose pet
// record comes later moves to the pets, and a pet never moves back.
TEST_F(PtRoster, PetsAndAlliesApart) {
    Pet(15);
    Party({7}, {}, {}, {}, {15, 16, 17});
    EXPECT_EQ(Items(m_roster, PT_ROSTER_LIST_PETS), 1u);
    EXPECT_EQ(Items(m_roster, PT_ROSTER_LIST_ALLIES), 2u);
    EXPECT_TRUE(FrameIsShown(FrameGetChild(m_roster, PT_ROSTER_HEADER_PETS)));
    EXPECT_TRUE(FrameIsShown(FrameGetChild(m_roster, PT_ROSTER_HEADER_ALLIES)));
    EXPECT_EQ(Emptiness(), (std::vector<uintptr_t>{1})) << "team agents are not counted";

    Pet(16);
    EXPECT_EQ(Items(m_roster, PT_ROSTER_LIST_PETS), 2u);
    EXPECT_EQ(Items(m_roster, PT_ROSTER_LIST_ALLIES), 1u);
    Pet(17);
    EXPECT_EQ(Items(m_roster, PT_ROSTER_LIST_ALLIES), 0u);
    EXPECT_FALSE(FrameIsShown(FrameGetChild(m_roster, PT_ROSTER_HEADER_ALLIES))) << "its list is empty";
    CharCliPetRemoved(17);
    EXPECT_EQ(Items(m_roster, PT_ROSTER_LIST_PETS), 3u);
    // The other party's roster lists none of them.
    EXPECT_EQ(Items(m_other, PT_ROSTER_LIST_PETS), 0u);
    EXPECT_EQ(Items(m_other, PT_ROSTER_LIST_ALLIES), 0u);
}

// The allies' display flags: an ally shown elsewhere (0x100, 0x4000) is not
// listed, a pet is whatever its flags; a roster that lists only the marked
// allies (style 0x1000) wants 0x400, pets too.
TEST_F(PtRoster, AlliesByTheirDisplay) {
    static const PtRosterCreate s_own = {PARTY_OWN};
    const FrameId marked = FrameCreate(m_parent, ROSTER_STYLE_MARKED_ALLIES_ONLY, 4, GmPartyRosterProc,
                                       (uintptr_t)&s_own);
    ASSERT_TRUE(marked);
    const struct {
        AgentId agent;
        uint32_t flags;
        bool pet;
        unsigned list, markedList;  // 0: not listed
    } cases[] = {
        {20, 0, false, PT_ROSTER_LIST_ALLIES, 0},
        {21, 0x400, false, PT_ROSTER_LIST_ALLIES, PT_ROSTER_LIST_ALLIES},
        {22, 0x100, false, 0, 0},
        {23, 0x4000, false, 0, 0},
        {24, 0x4400, false, 0, 0},
        {25, 0x4100, true, PT_ROSTER_LIST_PETS, 0},
        {26, 0x500, true, PT_ROSTER_LIST_PETS, PT_ROSTER_LIST_PETS},
        {27, 0x8000, false, PT_ROSTER_LIST_ALLIES, 0},
    };
    std::vector<uint32_t> agents;
    for (const auto& c : cases) {
        ASSERT_TRUE(CharCliMinionArrived({c.agent, c.flags}));
        if (c.pet)
            Pet(c.agent);
        agents.push_back(c.agent);
    }
    Party({7}, {}, {}, {}, agents);
    for (const auto& c : cases)
        for (const auto& [roster, list] : {std::pair{m_roster, c.list}, std::pair{marked, c.markedList}})
            for (const unsigned l : {PT_ROSTER_LIST_PETS, PT_ROSTER_LIST_ALLIES})
                EXPECT_EQ(CtlFrameListGetItemFrameId(FrameGetChild(roster, l), c.agent) != 0, l == list)
                    << "agent " << c.agent << (roster == marked ? " in the marked roster" : "") << ", list " << l;
}

TEST_F(PtRoster, HenchmenClearedAtOnceCountDownTogether) {
    Party({}, {}, {}, {5, 6, 9}, {});
    ASSERT_EQ(Items(m_roster, PT_ROSTER_LIST_HENCHMEN), 3u);
    const uint32_t clear[] = {PARTY_OWN};
    FrameBroadcast(PARTY_MSG_HENCHMAN_CLEAR, (void*)clear, sizeof(clear));
    EXPECT_EQ(Items(m_roster, PT_ROSTER_LIST_HENCHMEN), 0u);
    EXPECT_EQ(Emptiness(), (std::vector<uintptr_t>{1, 0}));
}

TEST_F(PtRoster, ASecondEntryOfAMemberIsDropped) {
    Pet(15);
    Party({7}, {}, {}, {5}, {15});
    const PartyCliHenchman again = {5, {}, {}};
    const PartyCliAddNote henchman = {PARTY_OWN, &again};
    FrameBroadcast(PARTY_MSG_HENCHMAN_ADD, (void*)&henchman, sizeof(henchman));
    const uint32_t pet = 15;
    const PartyCliAddNote teamAgent = {PARTY_OWN, &pet};
    FrameBroadcast(PARTY_MSG_TEAM_AGENT_ADD, (void*)&teamAgent, sizeof(teamAgent));
    EXPECT_EQ(Items(m_roster, PT_ROSTER_LIST_HENCHMEN), 1u);
    EXPECT_EQ(Items(m_roster, PT_ROSTER_LIST_PETS), 1u);
    // Its removal is counted once.
    Party({7}, {}, {}, {}, {});
    EXPECT_EQ(Items(m_roster, PT_ROSTER_LIST_HENCHMEN), 0u);
    Party({}, {}, {}, {}, {});
    EXPECT_EQ(Emptiness(), (std::vector<uintptr_t>{1, 0}));
}

TEST_F(PtRoster, OneSelectionClearedWithItsMember) {
    Party({7, 8}, {}, {}, {5}, {});
    const FrameId players = FrameGetChild(m_roster, PT_ROSTER_LIST_PLAYERS);
    const FrameId player8 = CtlFrameListGetItemFrameId(players, 8);
    PtSelection select = {MEMBER_TYPE_PLAYER, 1, 8};
    FrameNotify(player8, 7, (uintptr_t)&select, nullptr);
    PtSelection now = {};
    FrameSendMsg(m_roster, PT_ROSTER_MSG_GET_SELECTION, &now, nullptr);
    EXPECT_EQ(now.memberType, (uint32_t)MEMBER_TYPE_PLAYER);
    EXPECT_EQ(now.id, 8u);
    // Deselecting another member changes nothing.
    PtSelection other = {MEMBER_TYPE_HENCHMAN, 0, 5};
    FrameNotify(CtlFrameListGetItemFrameId(FrameGetChild(m_roster, PT_ROSTER_LIST_HENCHMEN), 5), 7,
                (uintptr_t)&other, nullptr);
    EXPECT_EQ(Selections().size(), 1u);
    // Player 8 leaves: the selection goes with it.
    Party({7}, {}, {}, {5}, {});
    FrameSendMsg(m_roster, PT_ROSTER_MSG_GET_SELECTION, &now, nullptr);
    EXPECT_EQ(now.memberType, (uint32_t)MEMBER_TYPE_NONE);
    ASSERT_EQ(Selections().size(), 2u);
    EXPECT_EQ(Selections()[1].memberType, (uint32_t)MEMBER_TYPE_NONE);
}

TEST_F(PtRoster, AHeaderFoldsOnlyItsList) {
    Pet(15);
    Party({7}, {}, {}, {}, {15});
    const FrameId header = FrameGetChild(m_roster, PT_ROSTER_HEADER_PETS);
    const FrameId pets = FrameGetChild(m_roster, PT_ROSTER_LIST_PETS);
    ASSERT_TRUE(header && pets);
    EXPECT_TRUE(FrameIsShown(pets)) << "lists start open";
    const float open = FrameMeasure(m_roster, {200, 0}).y;
    TakeChanged(m_roster);

    // The header's open check, pressed: the header tells the roster.
    const FrameId check = FrameGetChild(header, UI_GROUP_HEADER_CHILD_CHECK);
    FrameSendMsg(check, CTL_BTN_MSG_CLICK, nullptr, nullptr);
    EXPECT_FALSE(FrameIsShown(pets));
    EXPECT_TRUE(FrameIsShown(header)) << "the header stays";
    EXPECT_TRUE(FrameIsShown(FrameGetChild(m_roster, PT_ROSTER_LIST_PLAYERS)));
    EXPECT_TRUE(TakeChanged(m_roster));
    EXPECT_FLOAT_EQ(FrameMeasure(m_roster, {200, 0}).y, open - FrameMeasure(pets, {200, 0}).y);

    FrameSendMsg(check, CTL_BTN_MSG_CLICK, nullptr, nullptr);
    EXPECT_TRUE(FrameIsShown(pets));
    EXPECT_FLOAT_EQ(FrameMeasure(m_roster, {200, 0}).y, open);
}

// A player who calls a target gets the assist button on his line, and a
// withdrawn call takes it away; the roster's other players keep theirs.
TEST_F(PtRoster, ACalledTargetShowsTheCallersAssistButton) {
    const unsigned ASSIST = 0x7ffe;
    Party({7, 8, 9}, {}, {}, {}, {});
    const FrameId list = FrameGetChild(m_roster, PT_ROSTER_LIST_PLAYERS);
    const FrameId player8 = CtlFrameListGetItemFrameId(list, 8), player9 = CtlFrameListGetItemFrameId(list, 9);
    ASSERT_TRUE(player8 && player9);
    EXPECT_FALSE(FrameIsShown(FrameGetChild(player8, ASSIST)));
    ASSERT_TRUE(PartyCliOnCalledTarget(8, 100));
    ASSERT_TRUE(PartyCliOnCalledTarget(9, 101));
    EXPECT_TRUE(FrameIsShown(FrameGetChild(player8, ASSIST)));
    EXPECT_TRUE(FrameIsShown(FrameGetChild(player9, ASSIST)));
    ASSERT_TRUE(PartyCliOnCalledTarget(9, 0));
    EXPECT_TRUE(FrameIsShown(FrameGetChild(player8, ASSIST)));
    EXPECT_FALSE(FrameIsShown(FrameGetChild(player9, ASSIST)));
    // A line made while its player calls shows the button at once.
    static const PtRosterCreate s_own = {PARTY_OWN};
    const FrameId later = FrameCreate(m_parent, 0, 4, GmPartyRosterProc, (uintptr_t)&s_own);
    const FrameId laterList = FrameGetChild(later, PT_ROSTER_LIST_PLAYERS);
    EXPECT_TRUE(FrameIsShown(FrameGetChild(CtlFrameListGetItemFrameId(laterList, 8), ASSIST)));
    EXPECT_FALSE(FrameIsShown(FrameGetChild(CtlFrameListGetItemFrameId(laterList, 9), ASSIST)));
}
