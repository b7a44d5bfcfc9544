// The own party's changes as the UI hears them (removals first, then the
// members that were not there, in order), the records it reads, and the
// parties the UI could not show, refused whole with a log line.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "base/rtl/log.h"
#include "engine/frame/frame.h"
#include "qm/party/cli/partycli.h"

namespace {

// Checks which messages PartyCliSetOwnParty raises and what the getters answer afterwards. The
// fixture starts the frame core and registers one frame for the member messages; its listener
// flattens each message into a Heard, and a log handler collects the log lines. Tests set a party,
// compare the whole list of messages in order and clear it between steps. Parties that must be
// refused are checked three ways: the return value, the logged reason and the silence of the
// listener.
struct Heard {
    unsigned msg;
    uint32_t party, id, owner;
    bool operator==(const Heard&) const = default;
};

std::vector<Heard>& HeardList() {
    static std::vector<Heard> s_heard;
    return s_heard;
}

// The fixture registers its frame for exactly these two lists, so a message missing here would not
// reach the listener and its test could not see it.
const unsigned ADDS[] = {PARTY_MSG_PLAYER_ADD, PARTY_MSG_HERO_ADD, PARTY_MSG_HENCHMAN_ADD, PARTY_MSG_TEAM_AGENT_ADD};
const unsigned REMOVES[] = {PARTY_MSG_PLAYER_REMOVE, PARTY_MSG_HERO_REMOVE, PARTY_MSG_HENCHMAN_REMOVE,
                            PARTY_MSG_TEAM_AGENT_REMOVE};

// Turns each message into plain values at once, since the note and its entry are pointers owned by
// the sender. The type behind entry depends on the message, so every add has its own cast. Members
// without an owner are recorded with owner 0.
int Listener(const FrameMsgHdr* hdr, void* p1, void* p2) {
    if (hdr->msgId == PARTY_MSG_PLAYER_ADD) {
        const PartyCliAddNote* n = (const PartyCliAddNote*)p1;
        HeardList().push_back({hdr->msgId, n->partyId, ((const PartyCliPlayer*)n->entry)->player, 0});
    } else if (hdr->msgId == PARTY_MSG_HERO_ADD) {
        const PartyCliAddNote* n = (const PartyCliAddNote*)p1;
        const PartyCliHeroEntry* h = (const PartyCliHeroEntry*)n->entry;
        HeardList().push_back({hdr->msgId, n->partyId, h->agent, h->owner});
    } else if (hdr->msgId == PARTY_MSG_HENCHMAN_ADD) {
        const PartyCliAddNote* n = (const PartyCliAddNote*)p1;
        HeardList().push_back({hdr->msgId, n->partyId, ((const PartyCliHenchman*)n->entry)->agent, 0});
    } else if (hdr->msgId == PARTY_MSG_TEAM_AGENT_ADD) {
        const PartyCliAddNote* n = (const PartyCliAddNote*)p1;
        HeardList().push_back({hdr->msgId, n->partyId, *(const uint32_t*)n->entry, 0});
    } else if (hdr->msgId >= FRAME_MSG_EX) {
        const PartyCliRemoveNote* n = (const PartyCliRemoveNote*)p1;
        HeardList().push_back({hdr->msgId, n->partyId, n->id, n->owner});
    }
    return FrameDefProc(hdr, p1, p2);
}

std::vector<std::wstring>& Lines() {
    static std::vector<std::wstring> s_lines;
    return s_lines;
}

class PartyCliNotify : public testing::Test {
protected:
    void SetUp() override {
        // The static makes the handler register once for the whole test run; adding it in every
        // SetUp would collect each line several times. The lambda can outlive the fixture because
        // it captures nothing and writes to a static list.
        static const bool s_logging = (LogAddHandler([](int, const wchar_t text[]) { Lines().push_back(text); }), true);
        (void)s_logging;
        Lines().clear();
        HeardList().clear();
        FrameCoreStart(800, 600);
        const FrameId f = FrameCreate(0, 0, 1, Listener, 0);
        ASSERT_TRUE(f);
        for (unsigned m : ADDS)
            FrameRegisterBroadcast(f, m);
        for (unsigned m : REMOVES)
            FrameRegisterBroadcast(f, m);
    }
    // The frame core stops before the party is cleared, so whatever clearing might raise finds no
    // listener.
    void TearDown() override {
        FrameCoreStop();
        PartyCliClear();
    }
    // Searches for a part of a line, so tests need not repeat the prefix or the numbers.
    static bool Logged(const wchar_t part[]) {
        for (const std::wstring& line : Lines())
            if (line.find(part) != std::wstring::npos)
                return true;
        return false;
    }
};

}  // namespace

TEST_F(PartyCliNotify, EachChangeIsHeardRemovalsFirst) {
    // Heroes, owners and ids run in parallel: agent 12 belongs to player 7 with hero id 1, agent
    // 14 to player 8 with hero id 3.
    const uint32_t players[] = {7, 8}, heroes[] = {12, 14}, owners[] = {7, 8}, ids[] = {1, 3}, henchmen[] = {5},
                   pets[] = {15};
    PartyCliParty party = {2, 2, 1, players, heroes, henchmen};
    party.heroOwners = owners;
    party.heroIds = ids;
    party.teamAgentCount = 1;
    party.teamAgents = pets;
    ASSERT_TRUE(PartyCliSetOwnParty(party));
    EXPECT_EQ(HeardList(), (std::vector<Heard>{{PARTY_MSG_PLAYER_ADD, 0, 7, 0},
                                               {PARTY_MSG_PLAYER_ADD, 0, 8, 0},
                                               {PARTY_MSG_HERO_ADD, 0, 12, 7},
                                               {PARTY_MSG_HERO_ADD, 0, 14, 8},
                                               {PARTY_MSG_HENCHMAN_ADD, 0, 5, 0},
                                               {PARTY_MSG_TEAM_AGENT_ADD, 0, 15, 0}}));
    // The records by index, in the party's order.
    ASSERT_EQ(PartyCliGetHeroEntryCount(PARTY_OWN), 2u);
    // Index 1 is agent 14, whose hero id 3 comes from the second place of ids. Index 2 is just
    // past the end.
    EXPECT_EQ(PartyCliGetHeroEntry(PARTY_OWN, 1)->hero, 3u);
    EXPECT_EQ(PartyCliGetHeroEntry(PARTY_OWN, 2), nullptr);
    EXPECT_EQ(PartyCliGetHeroEntry(4, 0), nullptr) << "another party";
    EXPECT_EQ(*PartyCliGetTeamAgent(PARTY_OWN, 0), 15u);

    // Player 8 leaves with its hero, the pet goes, a henchman comes.
    HeardList().clear();
    // Compared with the party before, player 8, hero 14 and team agent 15 are missing and henchman
    // 6 is new. Player 7, hero 12 and henchman 5 stay, so they must not be heard.
    const uint32_t fewer[] = {7}, hero[] = {12}, owner[] = {7}, id[] = {1}, more[] = {5, 6};
    PartyCliParty next = {1, 1, 2, fewer, hero, more};
    next.heroOwners = owner;
    next.heroIds = id;
    ASSERT_TRUE(PartyCliSetOwnParty(next));
    // The three removals come before the one addition, though the henchmen precede the team agents
    // in the party's order. The note for hero 14 still names its owner 8, who has already gone.
    EXPECT_EQ(HeardList(), (std::vector<Heard>{{PARTY_MSG_PLAYER_REMOVE, 0, 8, 0},
                                               {PARTY_MSG_HERO_REMOVE, 0, 14, 8},
                                               {PARTY_MSG_TEAM_AGENT_REMOVE, 0, 15, 0},
                                               {PARTY_MSG_HENCHMAN_ADD, 0, 6, 0}}));
    // The same party again: nothing to hear.
    HeardList().clear();
    ASSERT_TRUE(PartyCliSetOwnParty(next));
    EXPECT_TRUE(HeardList().empty());
}

TEST_F(PartyCliNotify, APartyTheUiCouldNotShowIsRefusedWhole) {
    const uint32_t players[] = {7}, henchmen[] = {5};
    // This valid party is the state that every refusal below must leave untouched. Its own
    // messages are cleared so that the list stays empty unless a refused party raises something.
    ASSERT_TRUE(PartyCliSetOwnParty({1, 0, 1, players, nullptr, henchmen}));
    HeardList().clear();
    // Despite its name, seven has eight entries, all player 7. As owners of the eight heroes in
    // eight they give one player one hero too many.
    const uint32_t seven[] = {7, 7, 7, 7, 7, 7, 7, 7}, eight[] = {20, 21, 22, 23, 24, 25, 26, 27};
    // big is the first value out of range and fine the last one inside it, so the two together pin
    // the limit.
    const uint32_t twice[] = {5, 5}, big[] = {0xFFFF}, fine[] = {0xFFFE}, other[] = {9};
    // The initializers run: counts of players, heroes and henchmen, their three arrays, hero
    // owners, hero ids, then the count and array of team agents. Each party breaks one rule, and
    // why is the text the log must contain.
    const struct {
        PartyCliParty party;
        const wchar_t* why;
    } cases[] = {
        {{1, 0, 2, players, nullptr, twice}, L"a henchman listed twice"},
        {{1, 0, 0, players, nullptr, nullptr, nullptr, nullptr, 2, twice}, L"a team agent listed twice"},
        {{1, 0, 0, big, nullptr, nullptr}, L"a player id out of range"},
        {{1, 1, 0, players, big, nullptr}, L"a hero id out of range"},
        {{1, 1, 0, players, fine, nullptr, big}, L"a hero id out of range"},  // its owner's
        {{1, 8, 0, players, eight, nullptr, seven}, L"more heroes of one player than it holds"},
        {{2, 0, 0, twice, nullptr, nullptr}, L"a player or hero listed twice"},
    };
    for (const auto& c : cases) {
        // Cleared for each case, or a line logged for an earlier party could satisfy the check;
        // two cases expect the same text.
        Lines().clear();
        EXPECT_FALSE(PartyCliSetOwnParty(c.party)) << c.why;
        EXPECT_TRUE(Logged(c.why)) << c.why;
    }
    EXPECT_TRUE(HeardList().empty());
    EXPECT_TRUE(PartyCliFindHenchman(PARTY_OWN, 5, nullptr)) << "the party before stays";
    // Seven heroes of one player, and heroes of 0xFFFE, are the party's.
    uint32_t owners[] = {7, 7, 7, 7, 7, 7, 7, 9};
    EXPECT_TRUE(PartyCliSetOwnParty({1, 8, 0, players, eight, nullptr, owners}));
    EXPECT_TRUE(PartyCliSetOwnParty({1, 1, 0, players, fine, nullptr, other}));
}

// The own message with the heroes' records and team agents: the party's id,
// then each kind's count and room; a count past the room drops it.
TEST_F(PartyCliNotify, TheRecordsMessage) {
    uint32_t f[PARTY_SENT_RECORD_FIELDS] = {};
    // at stands on the count of the current group and then skips its whole room, used or not. With
    // M for PARTY_SENT_MAX the counts lie at 1, 2 + M, 3 + 4M and 4 + 5M, as a hero takes three
    // fields: agent, owner and hero id.
    unsigned at = 0;
    f[at++] = 3;                                        // the party
    f[at] = 1, f[at + 1] = 7, at += 1 + PARTY_SENT_MAX;  // player 7
    f[at] = 1, f[at + 1] = 12, f[at + 2] = 7, f[at + 3] = 1, at += 1 + 3 * PARTY_SENT_MAX;  // hero 12 of 7
    f[at] = 1, f[at + 1] = 5, at += 1 + PARTY_SENT_MAX;  // henchman 5
    f[at] = 1, f[at + 1] = 15;                           // pet 15
    ASSERT_TRUE(PartyCliOnOwnPartyRecords(f));
    EXPECT_EQ(PartyCliGetOwnPartyId(), 3u);
    ASSERT_NE(PartyCliGetHeroEntry(PARTY_OWN, 0), nullptr);
    EXPECT_EQ(PartyCliGetHeroEntry(PARTY_OWN, 0)->owner, 7u);
    EXPECT_EQ(PartyCliGetTeamAgentCount(PARTY_OWN), 1u);
    // at still stands on the team agents' count, so only that count goes bad. The message is
    // refused and the one agent from before remains.
    f[at] = PARTY_SENT_MAX + 1;
    EXPECT_FALSE(PartyCliOnOwnPartyRecords(f));
    EXPECT_EQ(PartyCliGetTeamAgentCount(PARTY_OWN), 1u);
}
