// The observer's game selection in the program against the stand-ins: the
// window (its key B) asks the game server for the observable games and
// lists them by category, the game of an unknown kind refused; the first is
// selected and shown on the card, the observe button sends its request
// (0x94), and the automatic selection's countdown picks a game by itself.
// The pictures are kept beside this test.
#include <gtest/gtest.h>
#include <windows.h>

#include <string>
#include <vector>

#include "qm/main/tests/qmprogram.h"
#include "qm/main/tests/qmrun.h"
#include "qm/main/tests/qmscreen.h"

namespace {

class QmObserver : public QmProgramTest {};

unsigned Changed(const WindowShot& a, const WindowShot& b) {
    unsigned n = 0;
    for (unsigned y = 0; y < a.height && y < b.height; ++y)
        for (unsigned x = 0; x < a.width && x < b.width; ++x)
            n += a.Pixel(x, y) != b.Pixel(x, y);
    return n;
}

// Light text pixels in a rectangle {x0, y0, x1, y1}.
unsigned Light(const WindowShot& s, const unsigned area[4]) {
    return BoxOf(area, [&](unsigned x, unsigned y) {
               const uint32_t p = s.Pixel(x, y);
               return (p >> 16 & 255) > 150 && (p >> 8 & 255) > 150 && (p & 255) > 150;
           }).count;
}
// The card's first tabard in the lone team's colour 5 (magenta).
const unsigned TABARD_AREA[4] = {36, 870, 68, 920};
unsigned Magenta(const WindowShot& s) {
    return BoxOf(TABARD_AREA, [&](unsigned x, unsigned y) { return Near(s.Pixel(x, y), 0xff00ff); }).count;
}
// The window at the lower left: the automatic selection's check box, the
// skirmishes' header and the line of their game, the observe button.
const float AUTO_CHECK[2] = {42, 569}, SKIRMISH_HEADER[2] = {46, 692}, OBSERVE[2] = {328, 979};
const unsigned SKIRMISH_LINE[4] = {35, 700, 250, 718}, COUNTDOWN_LINE[4] = {35, 580, 250, 600};

// The score summary along the foot of the screen: side A at the left in
// team 1's light blue, side B at the right in team 2's light red, the
// neutral text in the middle.
const unsigned SIDE_A[4] = {0, 985, 300, 1024}, SIDE_B[4] = {980, 985, 1280, 1024}, NEUTRAL[4] = {500, 1005, 800, 1024};
unsigned Bluish(const WindowShot& s, const unsigned area[4]) {
    return BoxOf(area, [&](unsigned x, unsigned y) {
               const uint32_t p = s.Pixel(x, y);
               return (p & 255) > 150 && (p & 255) > (p >> 16 & 255) + 50;
           }).count;
}
unsigned Reddish(const WindowShot& s, const unsigned area[4]) {
    return BoxOf(area, [&](unsigned x, unsigned y) {
               const uint32_t p = s.Pixel(x, y);
               return (p >> 16 & 255) > 200 && (p >> 16 & 255) > (p >> 8 & 255) + 60 && (p >> 16 & 255) > (p & 255) + 60;
           }).count;
}

// The minion roster along the foot of the screen: the Bone Servant's row
// under the first header, the Ash Golem's under the second.
const unsigned SERVANT_LINE[4] = {10, 946, 200, 958}, GOLEM_LINE[4] = {10, 988, 200, 1000};

unsigned Observed(const std::vector<std::string>& steps) {
    unsigned n = 0;
    for (const std::string& step : steps)
        n += step.rfind("world: observe 50", 0) == 0;
    return n;
}

}  // namespace

TEST_F(QmObserver, GamesAreListedByCategoryAndObserved) {
    ASSERT_NO_FATAL_FAILURE(EnterWorld());
    const WindowShot before = Wait("build/observer-0-world-failed.png", [](const WindowShot&) { return true; });
    ASSERT_TRUE(before.width) << m_run.Log();
    m_player->Key('B');
    ASSERT_TRUE(WaitStep("world: observe list")) << m_run.Log();
    ASSERT_TRUE(m_run.WaitLog("MissionCli: observable game 504 refused: kind 12", QM_STEP_MS)) << m_run.Log();
    ASSERT_TRUE(m_run.WaitLog("Observe: 3 games listed", QM_STEP_MS)) << m_run.Log();
    const WindowShot listed = Wait("build/observer-1-list-failed.png", [&](const WindowShot& s) {
        return s.width == before.width && Changed(s, before) > 20000 && Magenta(s) > 500 && Light(s, SKIRMISH_LINE) > 30;
    });
    ASSERT_TRUE(listed.width) << m_run.Log();
    QmSave(listed, "qm/main/tests/observer/observer-1-list.png", true);
    // The first shown category's first game is selected: the event's lone team.
    ASSERT_TRUE(m_run.WaitLog("Observe: 3 games listed, game 503 selected", QM_STEP_MS)) << m_run.Log();

    // Observed by hand.
    m_player->Click(OBSERVE[0], OBSERVE[1]);
    ASSERT_TRUE(WaitStep("world: observe 503")) << m_run.Log();
    ASSERT_TRUE(m_run.WaitLog("MissionCli: observe answer for game 503: 0", QM_STEP_MS)) << m_run.Log();

    // Collapsing the skirmishes (kind 6, whose category keeps a state of its
    // own) hides their game and leaves it out of the rotation.
    m_player->Click(SKIRMISH_HEADER[0], SKIRMISH_HEADER[1]);
    const WindowShot folded = Wait("build/observer-2-folded-failed.png", [&](const WindowShot& s) {
        return s.width == listed.width && Light(s, SKIRMISH_LINE) == 0 && Magenta(s) > 500;
    });
    ASSERT_TRUE(folded.width) << m_run.Log();
    QmSave(folded, "qm/main/tests/observer/observer-2-folded.png", true);

    // Observed by rotation: the countdown shows under the check box and, at
    // its end, a game of the expanded categories is chosen and observed.
    m_player->Click(AUTO_CHECK[0], AUTO_CHECK[1]);
    ASSERT_TRUE(m_run.WaitLog("Observe: automatic selection on", QM_STEP_MS)) << m_run.Log();
    const WindowShot counting = Wait("build/observer-3-auto-failed.png", [&](const WindowShot& s) {
        return s.width == listed.width && Light(s, COUNTDOWN_LINE) > 30;
    });
    ASSERT_TRUE(counting.width) << m_run.Log();
    QmSave(counting, "qm/main/tests/observer/observer-3-auto.png", true);
    ASSERT_TRUE(m_run.WaitLog("chosen by rotation", QM_STEP_MS)) << m_run.Log();
    for (const DWORD start = GetTickCount(); GetTickCount() - start < QM_STEP_MS && Observed(m_servers->Steps()) < 2;)
        Sleep(50);
    ASSERT_EQ(Observed(m_servers->Steps()), 2u) << m_run.Log();
    EXPECT_EQ(m_run.Log().find("game 501 chosen by rotation"), std::string::npos) << m_run.Log();
}

// The score summary: the server's first scores make the strip (the sides in
// their teams' light colours, no pulse), a change of side A's pulses side A
// only, and the neutral form shows its text alone.
TEST_F(QmObserver, TheScoreSummaryShowsBothSidesAndPulsesAChange) {
    ASSERT_NO_FATAL_FAILURE(EnterWorld());
    const WindowShot before = Wait("build/observer-0-world-failed.png", [](const WindowShot&) { return true; });
    ASSERT_TRUE(before.width) << m_run.Log();
    m_servers->ScoreWorld(1);
    ASSERT_TRUE(m_run.WaitLog("CharCli: score summary (colours 1 and 2)", QM_STEP_MS)) << m_run.Log();
    const WindowShot sides = Wait("build/observer-4-score-failed.png", [&](const WindowShot& s) {
        return s.width == before.width && Bluish(s, SIDE_A) > 100 && Reddish(s, SIDE_B) > 100;
    });
    ASSERT_TRUE(sides.width) << m_run.Log();
    QmSave(sides, "qm/main/tests/observer/observer-4-score.png", true);
    EXPECT_EQ(m_run.Log().find("ScoreSummary: side"), std::string::npos);
    const size_t mark = m_run.Log().size();
    m_servers->ScoreWorld(2);
    ASSERT_TRUE(m_run.WaitLog("ScoreSummary: side A pulses", QM_STEP_MS)) << m_run.Log();
    EXPECT_EQ(m_run.Log().find("ScoreSummary: side B", mark), std::string::npos);
    m_servers->ScoreWorld(3);
    ASSERT_TRUE(m_run.WaitLog("CharCli: score summary (colours 0 and 0)", QM_STEP_MS)) << m_run.Log();
    const WindowShot neutral = Wait("build/observer-5-neutral-failed.png", [&](const WindowShot& s) {
        return s.width == before.width && Bluish(s, SIDE_A) < 20 && Reddish(s, SIDE_B) < 20 && Light(s, NEUTRAL) > 10;
    });
    ASSERT_TRUE(neutral.width) << m_run.Log();
    QmSave(neutral, "qm/main/tests/observer/observer-5-neutral.png", true);
}

// The minion roster (its key Y): the party's team agents whose minion display
// the server marked, the Bone Servant under the first header and the Ash
// Golem under the second; the Wisp, no minion, is not listed, and a display
// of agent 0 is refused.
TEST_F(QmObserver, TheMinionRosterListsTheMarkedTeamAgents) {
    ASSERT_NO_FATAL_FAILURE(EnterWorld());
    m_servers->MinionWorld();
    ASSERT_TRUE(m_run.WaitLog("CharCli: the minion display of agent 0: message dropped", QM_STEP_MS)) << m_run.Log();
    ASSERT_TRUE(m_run.WaitLog("CharCli: agent 19 shown as a minion (flags 0x4000)", QM_STEP_MS)) << m_run.Log();
    const WindowShot before = Wait("build/observer-6-party-failed.png", [](const WindowShot&) { return true; });
    ASSERT_TRUE(before.width) << m_run.Log();
    m_player->Key('Y');
    ASSERT_TRUE(m_run.WaitLog("Minion roster: opened", QM_STEP_MS)) << m_run.Log();
    ASSERT_TRUE(m_run.WaitLog("Minion roster: agent 18 listed under header 4", QM_STEP_MS)) << m_run.Log();
    ASSERT_TRUE(m_run.WaitLog("Minion roster: agent 19 listed under header 5", QM_STEP_MS)) << m_run.Log();
    const WindowShot roster = Wait("build/observer-6-minions-failed.png", [&](const WindowShot& s) {
        return s.width == before.width && Light(s, SERVANT_LINE) > 20 && Light(s, GOLEM_LINE) > 20;
    });
    ASSERT_TRUE(roster.width) << m_run.Log();
    QmSave(roster, "qm/main/tests/observer/observer-6-minions.png", true);
    EXPECT_EQ(m_run.Log().find("Minion roster: agent 20"), std::string::npos);
}

// Observing a game: the server takes the player to it as its observer, with
// the game's two team parties; the game view then shows the observer's
// panel and the rosters of the teams in view (a third token the map lacks).
TEST_F(QmObserver, ObservingAGameShowsTheObserversPanels) {
    m_servers->ObservingWorld();
    ASSERT_NO_FATAL_FAILURE(EnterWorld());
    m_player->Key('B');
    ASSERT_TRUE(m_run.WaitLog("Observe: 3 games listed, game 503 selected", QM_STEP_MS)) << m_run.Log();
    const WindowShot listed = Wait("build/observer-7-list-failed.png", [&](const WindowShot& s) { return Magenta(s) > 500; });
    ASSERT_TRUE(listed.width) << m_run.Log();
    m_player->Click(OBSERVE[0], OBSERVE[1]);
    ASSERT_TRUE(WaitStep("world: observe 503")) << m_run.Log();
    ASSERT_TRUE(m_run.WaitLog("MissionCli: observing", QM_STEP_MS)) << m_run.Log();
    ASSERT_TRUE(WaitStep("world: redirected")) << m_run.Log();
    ASSERT_TRUE(m_run.WaitLog("CharCli: 3 teams in view", QM_STEP_MS)) << m_run.Log();
    ASSERT_TRUE(m_run.WaitLog("Observed parties: 2 shown", QM_STEP_MS)) << m_run.Log();
    const WindowShot observing = Wait("build/observer-7-observing-failed.png", [&](const WindowShot& s) {
        // The loading screen has faded out: its blue progress bar along the top is gone.
        for (unsigned x = 200; x < 1080; x += 8)
            if (Tunic(s.Pixel(x, 32)))
                return false;
        return s.width == listed.width;
    });
    ASSERT_TRUE(observing.width) << m_run.Log();
    QmSave(observing, "qm/main/tests/observer/observer-7-observing.png", true);
}
