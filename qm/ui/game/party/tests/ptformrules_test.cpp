// The rules of forming a party: the start request by the outpost, the lock,
// the mission's flags and a party being built; the short-party question; the
// start button's caption; who may invite; the mode buttons' faces; the ready
// switch and the invite button's pace.
#include <gtest/gtest.h>

#include <iterator>

#include "qm/ui/game/party/ptform.h"

namespace {

// Builds the mission record the tables below pass to the rules. A case names only the words it
// tests; the limits left out default to 8, and words not set here stay zero through the empty
// initializer.
ConstMissionClientData Mission(uint32_t type, uint32_t flags, uint32_t fullParty = 8, uint32_t partyLimit = 8,
                               uint32_t playerLimit = 8) {
    ConstMissionClientData m = {};
    m.words[CONST_MISSION_WORD_TYPE] = type;
    m.words[CONST_MISSION_WORD_FLAGS] = flags;
    m.words[CONST_MISSION_WORD_FULL_PARTY] = fullParty;
    m.words[CONST_MISSION_WORD_PARTY_LIMIT] = partyLimit;
    m.words[CONST_MISSION_WORD_PLAYER_LIMIT] = playerLimit;
    return m;
}

const uint32_t SELECT = CONST_MISSION_FLAG_SELECT_START;

}  // namespace

// The rows fix an order of precedence. In a type 4 or 15 outpost only the lock decides, so the
// select flag and a party being built change nothing. Elsewhere a party being built comes before
// the select flag, the select flag before the plain start, and the lock has no effect on the plain
// start.
TEST(PtFormRules, TheStartRequest) {
    const struct {
        bool type4Or15, locked;
        uint32_t flags;
        bool building;
        PtStartRequest request;
        // The flag PtFormStartFlag derives from the request alone: 1 for choosing a mission, 2 for
        // the other requests in the table.
        unsigned stateBit;
    } cases[] = {
        {true, false, 0, false, PtStartRequest::LOCKED_9F, 2},
        {true, true, 0, true, PtStartRequest::UNLOCK_A0, 2},  // the match's outpost whatever else
        {true, false, SELECT, true, PtStartRequest::LOCKED_9F, 2},
        {false, false, 0, false, PtStartRequest::START_AC, 2},
        {false, true, 0, false, PtStartRequest::START_AC, 2},
        {false, false, 0, true, PtStartRequest::BUILT_AA, 2},
        {false, false, SELECT, true, PtStartRequest::BUILT_AA, 2},
        {false, false, SELECT, false, PtStartRequest::SELECT_A1, 1},  // a mission is chosen first
    };
    for (const auto& c : cases) {
        const PtStartRequest r = PtFormStartRequest(c.type4Or15, c.locked, c.flags, c.building);
        EXPECT_EQ(r, c.request) << c.type4Or15 << c.locked << c.flags << c.building;
        EXPECT_EQ(PtFormStartFlag(r), c.stateBit);
    }
}

// The question needs the asking flag, no forbidding flag and a size strictly below the full party:
// 7 of 8 asks, 8 and 9 do not. With both flags set the forbidding one wins, and a full party of 0
// never asks, since no size is below it.
TEST(PtFormRules, AShortPartyIsAskedOnlyWhereTheMissionSaysSo) {
    const uint32_t ASK = CONST_MISSION_FLAG_FULL_PARTY_ASKED, NOT = CONST_MISSION_FLAG_NO_FULL_PARTY;
    const struct {
        uint32_t flags, fullParty;
        unsigned size;
        bool asks;
    } cases[] = {
        {ASK, 8, 3, true},  {ASK, 8, 7, true},        {ASK, 8, 8, false}, {ASK, 8, 9, false},
        {0, 8, 3, false},   {ASK | NOT, 8, 3, false}, {NOT, 8, 3, false}, {ASK | SELECT, 4, 1, true},
        {ASK, 0, 0, false},
    };
    for (const auto& c : cases)
        EXPECT_EQ(PtFormAsksShortParty(Mission(0, c.flags, c.fullParty), c.size), c.asks)
            << c.flags << " " << c.fullParty << " " << c.size;
}

// In a type 4 or 15 outpost the select flag is looked at before the type, giving 1214 instead of
// 61767. Elsewhere type 9 changes the caption only together with the full-map flag.
TEST(PtFormRules, TheStartButtonsCaption) {
    const uint32_t FULL_MAP = CONST_MISSION_FLAG_FULL_MAP;
    const struct {
        uint32_t type, flags;
        bool type4Or15Outpost;
        unsigned text;
    } cases[] = {
        {0, 0, false, 31437},     {0, FULL_MAP, false, 31436}, {9, FULL_MAP, false, 36701},
        {4, SELECT, true, 1214},  {4, 0, true, 61767},         {15, 0, true, 61768},
        {4, 0, false, 31437},  // the type counts only in an outpost
    };
    for (const auto& c : cases)
        EXPECT_EQ(PtFormStartCaption(Mission(c.type, c.flags), c.type4Or15Outpost), c.text) << c.type << c.flags;
    EXPECT_TRUE(PtFormIsType4Or15(Mission(4, 0)));
    EXPECT_TRUE(PtFormIsType4Or15(Mission(15, 0)));
    EXPECT_FALSE(PtFormIsType4Or15(Mission(9, 0)));
}

// Leadership and an unlocked party are needed even in a type 4 outpost; only the size and player
// limits are lifted there.
TEST(PtFormRules, WhoMayInvite) {
    const struct {
        uint32_t type;
        bool leader, locked;
        unsigned size, players;
        bool may;
    } cases[] = {
        {0, true, false, 3, 3, true},   {0, false, false, 3, 3, false}, {0, true, true, 3, 3, false},
        {0, true, false, 8, 3, false},  // the party is full
        {0, true, false, 5, 4, false},  // as many players as the mission lets in
        {4, true, false, 20, 20, true},  // a match's outpost sets no limits
        {4, true, true, 1, 1, false},
    };
    // The limits here are 8 members and 4 players, so each refusal has one cause: 8 members with 3
    // players fails on size, 5 members with 4 players on players.
    for (const auto& c : cases)
        EXPECT_EQ(PtFormCanInvite(Mission(c.type, 0, 8, 8, 4), c.leader, c.locked, c.size, c.players), c.may)
            << c.type << c.leader << c.locked << c.size << c.players;
}

// Button 0 stands for mode false and button 1 for mode true. The button matching the mode has
// state 1 even for a locked non-leader; the other has 0 when the leader may switch and 2 when not.
TEST(PtFormRules, TheModeButtonsFaces) {
    const struct {
        unsigned button;
        bool mode, leader, locked;
        unsigned state;
    } cases[] = {
        {0, false, true, false, 1}, {1, false, true, false, 0}, {1, false, false, false, 2},
        {1, false, true, true, 2},  {1, true, false, true, 1},  {0, true, true, false, 0},
    };
    for (const auto& c : cases)
        EXPECT_EQ(PtFormModeState(c.button, c.mode, c.leader, c.locked), c.state)
            << c.button << c.mode << c.leader << c.locked;
}

// The result is the ready value to send, 1 or 0, or -1 when the choice already matches the current
// state and nothing is to be sent.
TEST(PtFormRules, TheReadySwitchAsksOnlyForAChange) {
    EXPECT_EQ(PtFormReadyRequest(PT_READY_CHOICE_READY, false), 1);
    EXPECT_EQ(PtFormReadyRequest(PT_READY_CHOICE_READY, true), -1);
    EXPECT_EQ(PtFormReadyRequest(PT_READY_CHOICE_NOT_READY, true), 0);
    EXPECT_EQ(PtFormReadyRequest(PT_READY_CHOICE_NOT_READY, false), -1);
}

// A last time of 0 means no invite yet, so 5 passes although only 5 ms have gone by. Otherwise
// 1000 ms must elapse, by unsigned subtraction: from 0xFFFFFF00 to 0x100 is 0x200, or 512, too
// soon; to 0x300 is 1024, enough.
TEST(PtFormRules, InvitesFollowAtMostOnceASecond) {
    const struct {
        uint32_t last, now;
        bool sends;
    } cases[] = {
        {0, 5, true}, {100, 1099, false}, {100, 1100, true}, {0xFFFFFF00u, 0x100, false},  // across the wrap
        {0xFFFFFF00u, 0x300, true},
    };
    for (const auto& c : cases)
        EXPECT_EQ(PtFormInviteMaySend(c.last, c.now), c.sends) << c.last << " " << c.now;
}
