// The party requests as they go on the connection, and the party's state,
// ready flags, invitations and notices as the server reports them: each
// change raised once, bad reports dropped with a log line.
#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "base/rtl/log.h"
#include "engine/frame/frame.h"
#include "qm/party/cli/partycli.h"

namespace {

using Words = std::vector<uint32_t>;

// Checks both directions of the party client: requests are caught as words by a send hook, while
// the server's reports are fed in directly and the resulting broadcasts are recorded by a listener
// frame. The fixture empties the lists of sent messages, heard messages and log lines before each
// test. Most tests make a run of calls and then compare a whole list, so an extra, missing or
// reordered message fails them too.
std::vector<Words>& ReqSentList() {
    static std::vector<Words> s_sent;
    return s_sent;
}

// Rounds the size up to whole words, so 5 bytes make 2 words. The vector starts as zeros, which
// keeps the unused bytes of a last partial word comparable.
void ReqCapture(const void* msg, unsigned bytes) {
    Words words((bytes + 3) / 4);
    memcpy(words.data(), msg, bytes);
    ReqSentList().push_back(words);
}

// Holds a message as plain words so that records of different types can be compared in one list.
struct ReqHeard {
    unsigned msg;
    Words payload;
    bool operator==(const ReqHeard&) const = default;
};

std::vector<ReqHeard>& ReqHeardList() {
    static std::vector<ReqHeard> s_heard;
    return s_heard;
}

// A message must be listed here to be heard; the fixture registers its frame for these alone.
const unsigned REQ_HEARD[] = {PARTY_MSG_MODE,          PARTY_MSG_LOCK_STATE,     PARTY_MSG_LEADER,
                          PARTY_MSG_PLAYER_READY,  PARTY_MSG_MEMBERSHIP_LOCK, PARTY_MSG_INVITE_IN_ADD,
                          PARTY_MSG_INVITE_OUT_ADD, PARTY_MSG_INVITE_REMOVE,  PARTY_MSG_NOTICE,
                          PARTY_MSG_MISSION_SELECT, PARTY_MSG_CALLED_TARGET};

// Copies what the tests compare out of each record while the broadcast still runs. Messages whose
// record is a structure, or that have none, need a branch of their own before the general one.
int ReqListener(const FrameMsgHdr* hdr, void* p1, void* p2) {
    if (hdr->msgId == PARTY_MSG_PLAYER_READY) {
        const PartyCliAddNote* n = (const PartyCliAddNote*)p1;
        const PartyCliPlayer* p = (const PartyCliPlayer*)n->entry;
        ReqHeardList().push_back({hdr->msgId, {n->partyId, p->player, p->flags}});
    } else if (hdr->msgId == PARTY_MSG_NOTICE) {
        const PartyCliNotice* n = (const PartyCliNotice*)p1;
        // A notice is recorded by the length of its text up to the terminator, since the words
        // cannot hold the text itself.
        ReqHeardList().push_back({hdr->msgId, {n->word, n->kind, (uint32_t)std::wstring(n->coded).size()}});
    } else if (hdr->msgId == PARTY_MSG_CALLED_TARGET) {
        const PartyCliCalledTarget* c = (const PartyCliCalledTarget*)p1;
        ReqHeardList().push_back({hdr->msgId, {c->player, c->target, c->cleared}});
    } else if (hdr->msgId == PARTY_MSG_LEADER) {
        ReqHeardList().push_back({hdr->msgId, {}});
    } else if (hdr->msgId >= FRAME_MSG_EX) {
        const uint32_t* w = (const uint32_t*)p1;
        // Only the end of an invitation sends two words, the party id and the kind. For the other
        // messages here just the first word is read, because some records are a single word long.
        const bool two = hdr->msgId == PARTY_MSG_INVITE_REMOVE;
        ReqHeardList().push_back({hdr->msgId, two ? Words{w[0], w[1]} : Words{w[0]}});
    }
    return FrameDefProc(hdr, p1, p2);
}

std::vector<std::wstring>& ReqLines() {
    static std::vector<std::wstring> s_lines;
    return s_lines;
}

class PartyCliReq : public testing::Test {
protected:
    void SetUp() override {
        // Registered once for the whole run, as every further handler would collect each line
        // again.
        static const bool s_logging = (LogAddHandler([](int, const wchar_t text[]) { ReqLines().push_back(text); }), true);
        (void)s_logging;
        ReqLines().clear();
        ReqHeardList().clear();
        ReqSentList().clear();
        // From here on requests land in ReqSentList; TearDown takes the hook out again, so that it
        // does not stay behind after the test.
        PartyCliSetSendHook(ReqCapture);
        FrameCoreStart(800, 600);
        const FrameId f = FrameCreate(0, 0, 1, ReqListener, 0);
        ASSERT_TRUE(f);
        for (unsigned m : REQ_HEARD)
            FrameRegisterBroadcast(f, m);
    }
    void TearDown() override {
        FrameCoreStop();
        PartyCliSetSendHook(nullptr);
        PartyCliClear();
    }
    static bool Logged(const wchar_t part[]) {
        for (const std::wstring& line : ReqLines())
            if (line.find(part) != std::wstring::npos)
                return true;
        return false;
    }
};

// The name's room: the characters, then zeros to its end, packed two a word.
Words ReqNameMessage(const std::wstring& name) {
    // One word for the message number and half a word for each character of the room. "Brannoc
    // Hale" has 12 characters and fills six words, and the rest stay zero. The name must not be
    // longer than PARTY_NAME_ROOM.
    Words words(1 + PARTY_NAME_ROOM / 2, 0);
    words[0] = PARTY_C_INVITE_NAME;
    std::vector<uint16_t> room(PARTY_NAME_ROOM, 0);
    for (size_t i = 0; i < name.size(); ++i)
        room[i] = (uint16_t)name[i];
    memcpy(&words[1], room.data(), room.size() * 2);
    return words;
}

}  // namespace

TEST_F(PartyCliReq, EachRequestGoesOutAsOneMessage) {
    // Each entry pairs a call with the exact words expected: the message number first, then its
    // argument if it has one. A bool goes out as a full word, 1 or 0.
    const struct {
        std::function<void()> request;
        Words sent;
    } cases[] = {
        {[] { PartyCliRequestA2(1); }, {0xa2, 1}},
        {[] { PartyCliRequestA3(41); }, {0xa3, 41}},
        {[] { PartyCliRequestA4(42); }, {0xa4, 42}},
        {[] { PartyCliRequestA5(43); }, {0xa5, 43}},
        {[] { PartyCliRequestA6(5); }, {0xa6, 5}},
        {[] { PartyCliRequestA7(8); }, {0xa7, 8}},
        {[] { PartyCliRequestKickHenchman(5); }, {0xaf, 5}},
        {[] { PartyCliRequestKickPlayer(8); }, {0xb0, 8}},
        {[] { PartyCliRequestB6(true); }, {0xb6, 1}},
        {[] { PartyCliRequestB6(false); }, {0xb6, 0}},
        {[] { PartyCliRequestAE(); }, {0xae}},
        {[] { EXPECT_TRUE(PartyCliInviteByName(L"Brannoc Hale")); }, ReqNameMessage(L"Brannoc Hale")},
        {[] { EXPECT_TRUE(PartyCliInviteByName(std::wstring(20, L'n').c_str())); }, ReqNameMessage(std::wstring(20, L'n'))},
    };
    for (const auto& c : cases) {
        ReqSentList().clear();
        c.request();
        // Compared with a list of one message, so a request that sends twice or not at all fails
        // as well.
        EXPECT_EQ(ReqSentList(), std::vector<Words>{c.sent}) << std::hex << c.sent[0];
    }
}

TEST_F(PartyCliReq, WhatIsNotSent) {
    // A name the message has no room for, or none, is never cut or sent.
    EXPECT_FALSE(PartyCliInviteByName(std::wstring(21, L'n').c_str()));
    EXPECT_FALSE(PartyCliInviteByName(L""));
    EXPECT_FALSE(PartyCliInviteByName(nullptr));
    // Leaving takes a party of two or more, heroes and henchmen counted.
    EXPECT_FALSE(PartyCliLeave());
    const uint32_t players[] = {7}, heroes[] = {12};
    // A single player is still too few to leave. The check on the sent list below covers every
    // refusal so far, the names included.
    ASSERT_TRUE(PartyCliSetOwnParty({1, 0, 0, players, nullptr, nullptr}));
    EXPECT_FALSE(PartyCliLeave());
    EXPECT_TRUE(ReqSentList().empty());
    // One player and one hero make two members, so now the request goes out, as a message number
    // alone.
    ASSERT_TRUE(PartyCliSetOwnParty({1, 1, 0, players, heroes, nullptr}));
    EXPECT_TRUE(PartyCliLeave());
    EXPECT_EQ(ReqSentList(), std::vector<Words>{{0xa9}});
}

TEST_F(PartyCliReq, InvitationsComeAndEnd) {
    // Parties 41 and 43 are incoming and 42 is outgoing, which lets the checks below tell the two
    // lists apart.
    ASSERT_TRUE(PartyCliOnInvite(41, PARTY_INVITE_IN, 3, L"Mira Vale"));
    ASSERT_TRUE(PartyCliOnInvite(42, PARTY_INVITE_OUT, 1, L"Brannoc Hale"));
    ASSERT_TRUE(PartyCliOnInvite(43, PARTY_INVITE_IN, 2, L"<c=@x>Odo</c>"));
    // A second report updates the invitation and is not raised again.
    ASSERT_TRUE(PartyCliOnInvite(41, PARTY_INVITE_IN, 4, L"Mira Vale"));
    ASSERT_EQ(PartyCliGetInviteCount(PARTY_INVITE_IN), 2u);
    EXPECT_EQ(PartyCliGetInviteAt(PARTY_INVITE_IN, 0)->size, 4u);
    // A name is kept as it came, markup and all: it is shown as literal text.
    EXPECT_STREQ(PartyCliFindInvite(PARTY_INVITE_IN, 43)->leader, L"<c=@x>Odo</c>");
    // Party 41 is held, but as an incoming invitation, so looking it up among the outgoing ones
    // finds nothing.
    EXPECT_EQ(PartyCliFindInvite(PARTY_INVITE_OUT, 41), nullptr);
    EXPECT_EQ(PartyCliGetInviteAt(PARTY_INVITE_IN, 2), nullptr);
    EXPECT_EQ(PartyCliGetInviteAt(2, 0), nullptr);

    // Kinds 0 and 2 end an incoming invitation, 1 and 3 an outgoing one.
    EXPECT_FALSE(PartyCliOnInviteEnd(42, 0));
    EXPECT_TRUE(PartyCliOnInviteEnd(42, 3));
    EXPECT_TRUE(PartyCliOnInviteEnd(41, 2));
    // 43 is held, so here it is the kind alone, one past the last valid one, that causes the
    // refusal.
    EXPECT_FALSE(PartyCliOnInviteEnd(43, PARTY_INVITE_END_KINDS));
    EXPECT_TRUE(Logged(L"not held"));
    EXPECT_EQ(PartyCliGetInviteCount(PARTY_INVITE_OUT), 0u);
    // With 41 gone, 43 has moved up to index 0.
    EXPECT_EQ(PartyCliGetInviteAt(PARTY_INVITE_IN, 0)->partyId, 43u);
    // Five messages for eight reports: the update of 41 and the two refused ends are absent.
    EXPECT_EQ(ReqHeardList(), (std::vector<ReqHeard>{{PARTY_MSG_INVITE_IN_ADD, {41}},
                                               {PARTY_MSG_INVITE_OUT_ADD, {42}},
                                               {PARTY_MSG_INVITE_IN_ADD, {43}},
                                               {PARTY_MSG_INVITE_REMOVE, {42, 3}},
                                               {PARTY_MSG_INVITE_REMOVE, {41, 2}}}));
}

TEST_F(PartyCliReq, BadInvitationsAreDropped) {
    // Each case has one fault: party 0, a direction past PARTY_INVITE_OUT, one member too many, an
    // empty name, a null name and a name of 21 characters.
    const struct {
        uint32_t party, direction, size;
        const wchar_t* name;
    } cases[] = {
        {0, PARTY_INVITE_IN, 1, L"Mira"},
        {41, 2, 1, L"Mira"},
        {41, PARTY_INVITE_OUT, PARTY_MEMBERS_MAX + 1, L"Mira"},
        {41, PARTY_INVITE_IN, 1, L""},
        {41, PARTY_INVITE_IN, 1, nullptr},
        {41, PARTY_INVITE_IN, 1, L"Twentyone characters!"},
    };
    for (const auto& c : cases)
        EXPECT_FALSE(PartyCliOnInvite(c.party, c.direction, c.size, c.name)) << c.party << " " << c.direction;
    EXPECT_TRUE(Logged(L"without a name"));
    EXPECT_EQ(PartyCliGetInviteCount(PARTY_INVITE_IN) + PartyCliGetInviteCount(PARTY_INVITE_OUT), 0u);
    EXPECT_TRUE(ReqHeardList().empty());
}

// A server that invites without end fills a list, not the memory; an update
// of a held invitation still passes.
TEST_F(PartyCliReq, InvitationsStopAtTheirLimit) {
    // Starts at 1 because party 0 is refused, so the loop adds exactly PARTY_INVITES_MAX
    // invitations.
    for (uint32_t party = 1; party <= PARTY_INVITES_MAX; ++party)
        ASSERT_TRUE(PartyCliOnInvite(party, PARTY_INVITE_IN, 1, L"Mira"));
    EXPECT_FALSE(PartyCliOnInvite(PARTY_INVITES_MAX + 1, PARTY_INVITE_IN, 1, L"Mira"));
    EXPECT_TRUE(Logged(L"held in direction 0 already"));
    EXPECT_TRUE(PartyCliOnInvite(PARTY_INVITES_MAX, PARTY_INVITE_IN, 5, L"Mira"));
    // The limit counts each direction on its own: the incoming list is full, yet an outgoing
    // invitation is taken.
    EXPECT_TRUE(PartyCliOnInvite(1, PARTY_INVITE_OUT, 1, L"Odo"));
    EXPECT_EQ(PartyCliGetInviteCount(PARTY_INVITE_IN), PARTY_INVITES_MAX);
    // One message for each incoming invitation that was added, plus one for the outgoing. Neither
    // the refused invitation nor the update is heard.
    EXPECT_EQ(ReqHeardList().size(), PARTY_INVITES_MAX + 1);
}

TEST_F(PartyCliReq, StateReadyLockAndNotices) {
    // Three reports change four watched bits: LEADER comes, MODE comes, then LOCKED comes while
    // LEADER goes. In the third report MODE is set as before and so is not raised again.
    PartyCliOnState(PARTY_STATE_LEADER);
    PartyCliOnState(PARTY_STATE_LEADER | PARTY_STATE_MODE);
    PartyCliOnState(PARTY_STATE_MODE | PARTY_STATE_LOCKED);
    EXPECT_FALSE(PartyCliIsLeader());
    EXPECT_TRUE(PartyCliIsFlag4());
    EXPECT_TRUE(PartyCliIsFlag6());

    const uint32_t players[] = {7, 8};
    ASSERT_TRUE(PartyCliSetOwnParty({2, 0, 0, players, nullptr, nullptr}));
    // Setting the party leaves its players not ready, so the report that follows is a real change.
    EXPECT_FALSE(PartyCliGetPlayerReady(PARTY_OWN, 8));
    EXPECT_TRUE(PartyCliOnPlayerReady(8, true));
    EXPECT_TRUE(PartyCliOnPlayerReady(8, true));  // no change, no raise
    EXPECT_FALSE(PartyCliOnPlayerReady(9, true));
    EXPECT_TRUE(PartyCliGetPlayerReady(PARTY_OWN, 8));
    EXPECT_TRUE(PartyCliGetPlayerReady(3, 9));  // another party: ready

    // Two holders: the first unlock leaves one, so the membership stays locked. Only the first
    // lock and the last unlock are heard.
    PartyCliLockMembership();
    PartyCliLockMembership();
    PartyCliUnlockMembership();
    EXPECT_TRUE(PartyCliIsMembershipLocked());
    PartyCliUnlockMembership();
    EXPECT_FALSE(PartyCliIsMembershipLocked());

    // The text is two code units, the four letters of the name and a closing unit, which gives the
    // length 7 in the expected list.
    EXPECT_TRUE(PartyCliOnNotice(2, 1, L"\x108\x107Mira\x1"));
    EXPECT_FALSE(PartyCliOnNotice(2, 1, L""));
    EXPECT_TRUE(Logged(L"without text"));
    // The leader message appears twice without a value, once for gaining and once for losing the
    // bit. The third report gives the lock state before the leader, the order in which
    // PartyCliOnState checks its bits.
    EXPECT_EQ(ReqHeardList(), (std::vector<ReqHeard>{{PARTY_MSG_LEADER, {}},
                                               {PARTY_MSG_MODE, {1}},
                                               {PARTY_MSG_LOCK_STATE, {1}},
                                               {PARTY_MSG_LEADER, {}},
                                               {PARTY_MSG_PLAYER_READY, {PARTY_OWN, 8, PARTY_PLAYER_READY}},
                                               {PARTY_MSG_MEMBERSHIP_LOCK, {1}},
                                               {PARTY_MSG_MEMBERSHIP_LOCK, {0}},
                                               {PARTY_MSG_NOTICE, {2, 1, 7}}}));
}

// The missions the server names are held until the leader travels: asking
// to choose again meanwhile raises them again, unsent.
TEST_F(PartyCliReq, TheMissionChoiceIsHeldUntilTheLeaderTravels) {
    // Two missions, 5 and 876, and one option whose first value is 7. The travel request below
    // picks mission 5 and option 7 from them.
    PartyCliMissionChoice choice = {2, {5, 876}, 1, {{7, 31437, 31436}}};
    ASSERT_TRUE(PartyCliOnMissionChoice(choice));
    ASSERT_NE(PartyCliGetMissionChoice(), nullptr);
    EXPECT_EQ(PartyCliGetMissionChoice()->missions[1], 876u);
    // While a choice is held this request is answered locally by raising the choice again, so
    // nothing reaches the hook.
    PartyCliRequestA1();
    EXPECT_TRUE(ReqSentList().empty());
    // Travelling drops the held choice, and therefore the same request right after it is really
    // sent.
    PartyCliRequestTravel(5, 7, false);
    EXPECT_EQ(PartyCliGetMissionChoice(), nullptr);
    PartyCliRequestA1();
    EXPECT_EQ(ReqSentList(), (std::vector<Words>{{0xad, 5, 7, 0}, {0xa1}}));
    // The first message comes from the server's report and the second from the request made while
    // the choice was held. The payload 2 is the number of missions.
    EXPECT_EQ(ReqHeardList(),
              (std::vector<ReqHeard>{{PARTY_MSG_MISSION_SELECT, {2}}, {PARTY_MSG_MISSION_SELECT, {2}}}));
}

TEST_F(PartyCliReq, BadMissionChoicesAreDropped) {
    // Each choice has one fault, and logged is the part of the line that names it. Mission 877 is
    // refused where the test above accepts 876, which marks the end of the table; in the last case
    // mission 5 returns in third place.
    const struct {
        PartyCliMissionChoice choice;
        const wchar_t* logged;
    } cases[] = {
        {{0, {}, 1, {{7, 1, 2}}}, L"mission count"},
        {{PARTY_CHOICE_MISSIONS_MAX + 1, {}, 1, {{7, 1, 2}}}, L"mission count"},
        {{1, {5}, 0, {}}, L"option count"},
        {{1, {5}, PARTY_CHOICE_FOES_MAX + 1, {}}, L"option count"},
        {{2, {5, 877}, 1, {{7, 1, 2}}}, L"past the table"},
        {{2, {5, 0}, 1, {{7, 1, 2}}}, L"mission 0"},
        {{3, {5, 6, 5}, 1, {{7, 1, 2}}}, L"named twice"},
    };
    for (const auto& c : cases) {
        // Two pairs of cases expect the same text, so lines from the case before must not remain.
        ReqLines().clear();
        EXPECT_FALSE(PartyCliOnMissionChoice(c.choice)) << c.choice.missionCount;
        EXPECT_TRUE(Logged(c.logged)) << c.choice.missionCount;
    }
    EXPECT_EQ(PartyCliGetMissionChoice(), nullptr);
    EXPECT_TRUE(ReqHeardList().empty());
}

// Calls of targets: the latest caller first; a withdrawn call names the
// caller now latest, with its target; a player not in the party is dropped.
TEST_F(PartyCliReq, CalledTargetsKeepTheOrderOfTheCalls) {
    const uint32_t players[] = {7, 8, 9};
    ASSERT_TRUE(PartyCliSetOwnParty({3, 0, 0, players, nullptr, nullptr}));
    ASSERT_TRUE(PartyCliOnCalledTarget(8, 100));
    ASSERT_TRUE(PartyCliOnCalledTarget(9, 101));
    // Index 0 is the latest caller, so 9 stands before 8. Player 7 is in the party but has called
    // nothing, and index 2 is empty.
    EXPECT_EQ(PartyCliGetTargetCaller(0)->player, 9u);
    EXPECT_EQ(PartyCliGetTargetCaller(1)->player, 8u);
    EXPECT_EQ(PartyCliGetTargetCaller(2), nullptr);
    // A new call moves player 8 back to the front and replaces its target; it does not add a
    // second entry.
    ASSERT_TRUE(PartyCliOnCalledTarget(8, 102));  // calls again: the latest
    EXPECT_EQ(PartyCliGetTargetCaller(0)->calledTarget, 102u);
    // Target 0 withdraws the call. Player 9 comes to the front again, and the message names 9 with
    // target 101 and, as its third value, 8 as the one who withdrew.
    ASSERT_TRUE(PartyCliOnCalledTarget(8, 0));
    EXPECT_EQ(PartyCliGetTargetCaller(0)->player, 9u);
    EXPECT_FALSE(PartyCliOnCalledTarget(12, 100));
    EXPECT_TRUE(Logged(L"not in the party"));
    // A caller who left calls no more.
    ASSERT_TRUE(PartyCliSetOwnParty({2, 0, 0, players, nullptr, nullptr}));
    EXPECT_EQ(PartyCliGetTargetCaller(0), nullptr);
    // Neither the refused call of player 12 nor the leaving of player 9 raised this message.
    EXPECT_EQ(ReqHeardList(), (std::vector<ReqHeard>{{PARTY_MSG_CALLED_TARGET, {8, 100, 0}},
                                                     {PARTY_MSG_CALLED_TARGET, {9, 101, 0}},
                                                     {PARTY_MSG_CALLED_TARGET, {8, 102, 0}},
                                                     {PARTY_MSG_CALLED_TARGET, {9, 101, 8}}}));
}
