// The tournaments the mission client keeps (bad records and party lists
// refused, refreshes paced), the tournament window's rules (phases, how
// parties are placed as pairs, the texts by state and month), and the
// window's refresh every 5 seconds of frame time while the parties are shown;
// and which party battles the party client lists by their tournaments.
#include "qm/ui/tests/uitest.h"

#include <vector>

#include "engine/frame/frame.h"
#include "qm/mission/cli/missiontourn.h"
#include "qm/party/cli/partyclibattle.h"
#include "qm/ui/game/autotourn/atnint.h"

namespace {

std::vector<std::vector<uint32_t>> g_sent;
unsigned g_now = 0;

MissionCliTournament Tourn(uint32_t id, uint32_t type = 0, uint32_t period = 2) {
    MissionCliTournament t = {};
    t.tournamentId = id;
    t.type = type;
    t.period = period;
    t.stageCount = 4;
    t.currentStage = 2;
    t.instanceCount = 2;
    t.descText = ATN_TEXT_NONE;
    return t;
}

MissionCliTournParty Party(int32_t opponent, uint32_t state = 7, uint32_t standing = 1) {
    MissionCliTournParty p = {};
    p.opponent = opponent;
    p.state = state;
    p.standing = standing;
    return p;
}

class AtnTest : public UiTest {
protected:
    void SetUp() override {
        UiTest::SetUp();
        g_sent.clear();
        g_now = 100000;
        MissionCliTournSetSendHook([](const uint32_t* w, unsigned n) { g_sent.emplace_back(w, w + n); });
        MissionCliTournSetClock([] { return g_now; });
        MissionCliClearTournaments();
    }
    void TearDown() override {
        MissionCliClearTournaments();
        MissionCliTournSetSendHook(nullptr);
        MissionCliTournSetClock(nullptr);
        UiTest::TearDown();
    }
    static void Parties(uint32_t id, const std::vector<MissionCliTournParty>& parties) {
        ASSERT_TRUE(MissionCliBeginTournamentParties(id, 1, (unsigned)parties.size()));
        for (unsigned i = 0; i < parties.size(); ++i)
            ASSERT_TRUE(MissionCliStoreTournamentParty(id, 1, i, parties[i]));
        MissionCliEndTournamentParties(id, 1);
    }
};

}  // namespace

TEST_F(AtnTest, RecordsOutsideTheCasesAreSkippedAndIdsAreKeysNotIndexes) {
    EXPECT_FALSE(MissionCliStoreTournament(Tourn(0)));
    EXPECT_FALSE(MissionCliStoreTournament(Tourn(3, 2)));     // a type past 0 and 1
    EXPECT_FALSE(MissionCliStoreTournament(Tourn(3, 0, 6)));  // a state past 0..5
    MissionCliTournament ticket = Tourn(3);
    ticket.ticketType = MISSION_TOURN_TICKET_TYPES;
    EXPECT_FALSE(MissionCliStoreTournament(ticket));
    EXPECT_EQ(MissionCliGetConfigCount(), 0u);
    // The largest id costs one entry.
    EXPECT_TRUE(MissionCliStoreTournament(Tourn(0xFFFFFFFF)));
    EXPECT_TRUE(MissionCliStoreTournament(Tourn(7, 1, 5)));
    EXPECT_EQ(MissionCliGetConfigCount(), 2u);
    ASSERT_TRUE(MissionCliFindTournament(0xFFFFFFFF));
    unsigned iterator = 0, seen = 0;
    while (MissionCliFindTournamentEx(&iterator))
        ++seen;
    EXPECT_EQ(seen, 2u);
    MissionCliRemoveTournament(7);
    EXPECT_FALSE(MissionCliFindTournament(7));
}

TEST_F(AtnTest, PartyListsAreCheckedWhereTheyEnter) {
    ASSERT_TRUE(MissionCliStoreTournament(Tourn(9)));
    EXPECT_FALSE(MissionCliBeginTournamentParties(9, 0, 1));  // instances count from 1
    EXPECT_FALSE(MissionCliBeginTournamentParties(9, 3, 1));  // past the instance count
    EXPECT_FALSE(MissionCliBeginTournamentParties(10, 1, 1));
    EXPECT_FALSE(MissionCliBeginTournamentParties(9, 1, MISSION_TOURN_PARTIES_MAX + 1));
    ASSERT_TRUE(MissionCliBeginTournamentParties(9, 1, 2));
    EXPECT_FALSE(MissionCliStoreTournamentParty(9, 1, 2, Party(-1)));
    EXPECT_EQ(MissionCliGetTournamentValue(9, 1), 0u);  // until the list ends
    MissionCliEndTournamentParties(9, 1);
    EXPECT_NE(MissionCliGetTournamentValue(9, 1), 0u);
    EXPECT_TRUE(MissionCliGetTournamentEntry(9, 1, 1));
    EXPECT_FALSE(MissionCliGetTournamentEntry(9, 1, 2));
    MissionCliSetOwnTournamentInstance(9, 3);  // past the instances: dropped
    EXPECT_EQ(MissionCliGetOwnTournamentInstance(9), 0u);
}

TEST_F(AtnTest, RefreshesArePacedAndFullWhenTheAnswerIsOld) {
    ASSERT_TRUE(MissionCliStoreTournament(Tourn(9)));
    MissionCliSetTournamentValue(9, 1);
    g_now += MISSION_TOURN_REQUEST_MS - 1;
    MissionCliSetTournamentValue(9, 1);
    ASSERT_EQ(g_sent.size(), 1u);
    EXPECT_EQ(g_sent[0], (std::vector<uint32_t>{0x31f, 9, 1, 1}));  // nothing answered yet: full
    Parties(9, {Party(-1)});
    g_now += 1;
    MissionCliSetTournamentValue(9, 1);
    ASSERT_EQ(g_sent.size(), 2u);
    EXPECT_EQ(g_sent[1][3], 0u);  // changes since the answer
    g_now += MISSION_TOURN_FULL_MS + 1;
    MissionCliSetTournamentValue(9, 1);
    ASSERT_EQ(g_sent.size(), 3u);
    EXPECT_EQ(g_sent[2][3], 1u);
    MissionCliSetTournamentValue(9, 0);  // no instance 0
    MissionCliSetTournamentValue(4, 1);  // no such tournament
    EXPECT_EQ(g_sent.size(), 3u);
}

TEST_F(AtnTest, Phases) {
    const struct {
        uint32_t period, stage, stages;
        unsigned phase;
    } cases[] = {{1, 2, 4, 0}, {0, 0, 4, 1}, {2, 0, 4, 1}, {2, 1, 4, 2}, {2, 4, 4, 3}, {5, 5, 4, 3}};
    for (const auto& c : cases) {
        MissionCliTournament t = Tourn(1, 0, c.period);
        t.currentStage = c.stage;
        t.stageCount = c.stages;
        EXPECT_EQ(AtnTournamentGetPhase(t), c.phase) << c.period << " " << c.stage;
    }
}

TEST_F(AtnTest, PairsMeetEachOtherAndBadOpponentsAreSingles) {
    ASSERT_TRUE(MissionCliStoreTournament(Tourn(9)));
    Parties(9, {
                   Party(1),         // 0 and 1 meet
                   Party(0),
                   Party(40),        // past the parties
                   Party(-1),        // none
                   Party(0),         // names 0, which names 1
                   Party(6, 5),      // 5 and 6 both lost: singles
                   Party(5, 5),
                   Party(8),         // 7 and 8 meet
                   Party(7, 7, 0),   // out: not walked in category 1, still found as an opponent
               });
    std::vector<AtnRow> rows;
    AtnPlacePairs(9, 1, 1, &rows);
    const std::vector<std::pair<unsigned, unsigned>> expected = {{0, 0}, {1, 1}, {2, 7}, {3, 8},
                                                                 {4, 2}, {4, 3}, {4, 4}, {4, 5}, {4, 6}};
    ASSERT_EQ(rows.size(), expected.size());
    for (unsigned i = 0; i < rows.size(); ++i) {
        EXPECT_EQ(rows[i].kind, expected[i].first) << i;
        EXPECT_EQ(rows[i].index, expected[i].second) << i;
    }
    rows.clear();
    AtnPlaceAll(9, 1, 1, &rows);
    EXPECT_EQ(rows.size(), 8u);  // the party that is out is left out of category 1
    rows.clear();
    AtnPlaceAll(9, 1, 2, &rows);
    EXPECT_EQ(rows.size(), 9u);
}

TEST_F(AtnTest, TextsByStateCategoryAndMonth) {
    EXPECT_EQ(AtnPartyStateText(1), 61760u);
    EXPECT_EQ(AtnPartyStateText(5), 63121u);
    EXPECT_EQ(AtnPartyStateText(11), ATN_TEXT_NONE);
    EXPECT_EQ(AtnPartyStateText(13), 63247u);
    EXPECT_EQ(AtnPartyStateText(14), ATN_TEXT_NONE);
    EXPECT_EQ(AtnPartyStateText(0), ATN_TEXT_NONE);
    EXPECT_EQ(AtnPartyCategoryTitle(1, 1), 73507u);
    EXPECT_EQ(AtnPartyCategoryTitle(2, 2), 73509u);
    EXPECT_EQ(AtnPartyCategoryTitle(2, 3), 73508u);
    unsigned texts[5];
    AtnDescriptionMonthTexts(3, texts);
    EXPECT_EQ(std::vector<unsigned>(texts, texts + 5), (std::vector<unsigned>{10660, 10666, 41564, 39732, 10690}));
    AtnDescriptionMonthTexts(13, texts);
    EXPECT_EQ(std::vector<unsigned>(texts, texts + 5), (std::vector<unsigned>(5, 10666)));
}

// The window asks for the shown instance's parties once when it shows
// them and again every 5 seconds of frame time; the selection page asks for none.
TEST_F(AtnTest, TheWindowRefreshesEveryFiveSecondsWhileThePartiesAreShown) {
    AtnContextCreate();
    ASSERT_TRUE(MissionCliStoreTournament(Tourn(9)));
    const FrameId parent = FrameCreate(0, 0, 6, FrameDefProc, 0);
    FrameSetRect(parent, {0, 0}, {800, 600});
    const FrameId window = FrameCreate(parent, 0, 0, GmAutoTournProc, 0);
    ASSERT_TRUE(window);
    FrameTimersAdvance(6);
    EXPECT_EQ(g_sent.size(), 0u);
    FrameSendMsg(window, ATN_MSG_SHOW_TOURNAMENT, (void*)(uintptr_t)9, nullptr);
    ASSERT_EQ(g_sent.size(), 1u);
    EXPECT_EQ(g_sent[0], (std::vector<uint32_t>{0x31f, 9, 1, 1}));  // no own entry: instance 1
    EXPECT_EQ(AtnContextGetInstance(9), 1u);
    g_now += 5000;
    FrameTimersAdvance(4.9f);
    EXPECT_EQ(g_sent.size(), 1u);
    FrameTimersAdvance(0.2f);
    EXPECT_EQ(g_sent.size(), 2u);
    g_now += 5000;
    FrameTimersAdvance(5);
    EXPECT_EQ(g_sent.size(), 3u);
    FrameDestroy(parent);
    AtnContextDestroy();
}

// The party battles the guide lists: a tournament's battle only while the
// mission client holds a tournament of the matching type; bad records dropped.
TEST_F(AtnTest, PartyBattlesFollowTheirTournaments) {
    PartyCliClearBattles();
    ASSERT_TRUE(MissionCliStoreTournament(Tourn(9, 0)));
    ASSERT_TRUE(MissionCliStoreTournament(Tourn(10, 1)));
    const struct {
        uint32_t id, type, key;
        bool stored, listed;
    } cases[] = {
        {1, 0, 0, true, true},   {2, 6, 9, true, true},    {3, 6, 10, true, false},  // type 6: tournament type 0 only
        {4, 7, 10, true, true},  {5, 7, 9, true, false},   {6, 8, 9, true, false},   // types 7 and 8: type 1 only
        {7, 6, 77, true, false},                                                      // a tournament not held
        {0, 0, 0, false, false}, {8, PARTY_BATTLE_TYPES, 0, false, false},
    };
    for (const auto& c : cases) {
        PartyCliBattle b = {};
        b.battleId = c.id;
        b.type = c.type;
        b.tournamentKey = c.key;
        EXPECT_EQ(PartyCliOnBattle(b), c.stored) << c.id;
    }
    std::vector<uint32_t> listed;
    unsigned cursor = 0;
    while (const PartyCliBattle* b = PartyCliFindBattle(&cursor))
        listed.push_back(b->battleId);
    EXPECT_EQ(listed, (std::vector<uint32_t>{1, 2, 4}));
    EXPECT_TRUE(PartyCliGetBattleAt(3));
    PartyCliClearBattles();
    EXPECT_FALSE(PartyCliGetBattleAt(1));
}
