// The tournament window in the program against the stand-ins: the standing
// figure offers the tournaments and the window opens under its name with
// the list (a record of a type no tournament has is skipped), the first
// tournament selected and its details shown. Viewing its parties shows the
// brackets of the player's own instance as pairs, a party naming an
// opponent past the parties as a single row; the window asks the stand-in
// for the parties again every 5 seconds; the arrangement button switches
// between the standings and the pairs. In a battle outpost the party battle
// guide lets the leader join a battle, cancel, or see the tournament's
// brackets. The pictures are kept beside this test.
#include <gtest/gtest.h>
#include <windows.h>

#include <optional>
#include <string>

#include "qm/main/tests/qmprogram.h"
#include "qm/main/tests/qmrun.h"
#include "qm/main/tests/qmscreen.h"

namespace {

unsigned Changed(const WindowShot& a, const WindowShot& b) {
    unsigned changed = 0;
    for (unsigned y = 0; y < a.height && y < b.height; y += 2)
        for (unsigned x = 0; x < a.width && x < b.width; x += 2)
            changed += a.Pixel(x, y) != b.Pixel(x, y);
    return changed;
}

struct Area {
    unsigned x0, y0, x1, y1;
};
// The window lies at the view's bottom left: its list of tournaments, and the
// party rows below the parties view's column header.
const Area LIST = {20, 660, 450, 740}, ROWS = {20, 700, 430, 1000};
const float VIEW_BUTTON[2] = {388, 527}, ARRANGE_BUTTON[2] = {264, 611};
// The party battle guide at the view's bottom left: its battles from the top
// (the tournament's first), its buttons along the bottom.
const float GUIDE_TOURNAMENT[2] = {146, 984}, GUIDE_JOIN[2] = {260, 984}, GUIDE_CANCEL[2] = {373, 984};
const float GUIDE_SECOND_BATTLE[2] = {63, 658};
const Area GUIDE_LIST = {20, 580, 420, 740};

bool Gold(uint32_t c) {
    return (c >> 16 & 255) > 200 && (c >> 8 & 255) > 180 && (c & 255) > 120 && (c & 255) < 200;
}
bool Text(uint32_t c) {
    return (c >> 16 & 255) > 150 && (c >> 8 & 255) > 150 && (c & 255) > 150;
}
// A band's grey over the list's black.
bool Band(uint32_t c) {
    const unsigned r = c >> 16 & 255, g = c >> 8 & 255, b = c & 255;
    return r > 24 && r < 90 && g > 24 && g < 90 && b > 24 && b < 90;
}
unsigned Count(const WindowShot& shot, const Area& a, bool (*kind)(uint32_t)) {
    unsigned count = 0;
    for (unsigned y = a.y0; y < a.y1 && y < shot.height; ++y)
        for (unsigned x = a.x0; x < a.x1 && x < shot.width; ++x)
            count += kind(shot.Pixel(x, y));
    return count;
}

using QmTourney = QmProgramTest;

}  // namespace

TEST_F(QmTourney, TheListThenTheBracketsRefreshedEveryFiveSeconds) {
    ASSERT_NO_FATAL_FAILURE(EnterWorld());
    const WindowShot before = QmCapture(m_window);
    m_servers->TournamentWorld();
    ASSERT_TRUE(WaitStep("world: tournaments")) << m_run.Log();
    ASSERT_TRUE(m_run.WaitLog("MissionCli: tournament 6 (type 7, state 0) skipped: a type outside the cases", QM_STEP_MS))
        << m_run.Log();
    ASSERT_TRUE(m_run.WaitLog("AutoTourn: opened, 2 tournaments", QM_STEP_MS)) << m_run.Log();
    ASSERT_TRUE(m_run.WaitLog("AtnTournamentList: 2 tournaments", QM_STEP_MS)) << m_run.Log();
    ASSERT_TRUE(m_run.WaitLog("AtnTournamentList: tournament 2046820353 selected", QM_STEP_MS)) << m_run.Log();
    const WindowShot list = Wait("build/tourney-1-list-failed.png",
                                 [&](const WindowShot& s) { return Changed(s, before) > 5000; });
    ASSERT_TRUE(list.width) << m_run.Log();
    QmSave(list, "qm/main/tests/tourney/tourney-1-list.png", true);
    // The selected tournament's title in the list reads in the selection's gold.
    EXPECT_GT(Count(list, LIST, Gold), 20u);

    m_player->Click(VIEW_BUTTON[0], VIEW_BUTTON[1]);
    ASSERT_TRUE(m_run.WaitLog("AutoTourn: tournament 2046820353 instance 1", QM_STEP_MS)) << m_run.Log();
    ASSERT_TRUE(WaitStep("world: tournament refresh 2046820353 1 full")) << m_run.Log();
    // The account's arrangement starts at the standings: those in play, then every party.
    ASSERT_TRUE(m_run.WaitLog("AtnPartyList: tournament 2046820353 instance 1 phase 2, standings, 15 rows", QM_STEP_MS))
        << m_run.Log();
    const WindowShot standings = Wait("build/tourney-2-standings-failed.png", [&](const WindowShot& s) {
        return Changed(s, list) > 3000 && Count(s, ROWS, Text) > 400;
    });
    ASSERT_TRUE(standings.width) << m_run.Log();
    QmSave(standings, "qm/main/tests/tourney/tourney-2-standings.png", true);

    m_player->Click(ARRANGE_BUTTON[0], ARRANGE_BUTTON[1]);
    ASSERT_TRUE(m_run.WaitLog("AtnPartyList: party 4 names opponent 40 past the parties; shown single", QM_STEP_MS))
        << m_run.Log();
    // Two pairs and three singles in play, then every party.
    ASSERT_TRUE(m_run.WaitLog("AtnPartyList: tournament 2046820353 instance 1 phase 2, pairs, 15 rows", QM_STEP_MS))
        << m_run.Log();
    // The pairs' bands lighten the rows of the first two pairs.
    const WindowShot pairs = Wait("build/tourney-3-pairs-failed.png", [&](const WindowShot& s) {
        return Count(s, ROWS, Band) > Count(standings, ROWS, Band) + 2000;
    });
    ASSERT_TRUE(pairs.width) << m_run.Log();
    QmSave(pairs, "qm/main/tests/tourney/tourney-3-pairs.png", true);

    // Every 5 seconds the window asks again; the answers since the first are changes only.
    ASSERT_TRUE(WaitStep("world: tournament refresh 2046820353 1 changes")) << m_run.Log();
}



// In the battle outpost the leader of the locked party is offered the party
// battles, the tournament's sorted first and selected; another is picked and
// joined (0xab), which closes the guide.
TEST_F(QmTourney, TheLeaderPicksAndJoinsAPartyBattle) {
    m_servers->BattleWorld();
    ASSERT_NO_FATAL_FAILURE(EnterWorld());
    ASSERT_TRUE(WaitStep("world: party battles")) << m_run.Log();
    ASSERT_TRUE(m_run.WaitLog("PartyBattle: 3 battles listed", QM_STEP_MS)) << m_run.Log();
    const WindowShot guide = Wait("build/tourney-4-guide-failed.png", [&](const WindowShot& s) {
        return Count(s, GUIDE_LIST, Gold) > 20 && Count(s, GUIDE_LIST, Text) > 150;
    });
    ASSERT_TRUE(guide.width) << m_run.Log();
    QmSave(guide, "qm/main/tests/tourney/tourney-4-guide.png", true);
    m_player->Click(GUIDE_SECOND_BATTLE[0], GUIDE_SECOND_BATTLE[1]);
    const WindowShot picked = Wait("build/tourney-5-picked-failed.png", [&](const WindowShot& s) {
        return Changed(s, guide) > 50;
    });
    ASSERT_TRUE(picked.width) << m_run.Log();
    m_player->Click(GUIDE_JOIN[0], GUIDE_JOIN[1]);
    ASSERT_TRUE(m_run.WaitLog("PartyBattle: joining battle 65 of type 0", QM_STEP_MS)) << m_run.Log();
    ASSERT_TRUE(WaitStep("world: party battle join 65 ")) << m_run.Log();
}

// The tournament's battle hands the leader to the tournament window, which
// shows that tournament's brackets without a way back to the list.
TEST_F(QmTourney, TheTournamentsBattleOpensItsBrackets) {
    m_servers->BattleWorld();
    ASSERT_NO_FATAL_FAILURE(EnterWorld());
    ASSERT_TRUE(m_run.WaitLog("PartyBattle: 3 battles listed", QM_STEP_MS)) << m_run.Log();
    const WindowShot guide = Wait("build/tourney-6-guide-failed.png", [&](const WindowShot& s) {
        return Count(s, GUIDE_LIST, Gold) > 20;
    });
    ASSERT_TRUE(guide.width) << m_run.Log();
    m_player->Click(GUIDE_TOURNAMENT[0], GUIDE_TOURNAMENT[1]);
    ASSERT_TRUE(m_run.WaitLog("PartyBattle: tournament 2046820353 shown", QM_STEP_MS)) << m_run.Log();
    ASSERT_TRUE(m_run.WaitLog("AutoTourn: tournament 2046820353 instance 1", QM_STEP_MS)) << m_run.Log();
    ASSERT_TRUE(WaitStep("world: tournament refresh 2046820353 1 full")) << m_run.Log();
    ASSERT_TRUE(m_run.WaitLog("AtnPartyList: tournament 2046820353 instance 1 phase 2", QM_STEP_MS)) << m_run.Log();
    const WindowShot brackets = Wait("build/tourney-6-brackets-failed.png", [&](const WindowShot& s) {
        return Changed(s, guide) > 3000 && Count(s, ROWS, Text) > 400;
    });
    ASSERT_TRUE(brackets.width) << m_run.Log();
    QmSave(brackets, "qm/main/tests/tourney/tourney-6-handed.png", true);
}

// Cancelling the guide sends the party's unlock (0xa0).
TEST_F(QmTourney, TheLeaderCancelsTheGuide) {
    m_servers->BattleWorld();
    ASSERT_NO_FATAL_FAILURE(EnterWorld());
    ASSERT_TRUE(m_run.WaitLog("PartyBattle: 3 battles listed", QM_STEP_MS)) << m_run.Log();
    ASSERT_TRUE(Wait("build/tourney-7-guide-failed.png", [&](const WindowShot& s) {
                    return Count(s, GUIDE_LIST, Gold) > 20;
                }).width)
        << m_run.Log();
    m_player->Click(GUIDE_CANCEL[0], GUIDE_CANCEL[1]);
    ASSERT_TRUE(m_run.WaitLog("PartyBattle: cancelled", QM_STEP_MS)) << m_run.Log();
    ASSERT_TRUE(WaitStep("world: party battle cancel")) << m_run.Log();
}
