// Selection and targeting: the targets with their marks and broadcasts, the
// cursor agent, the automatic target by facing (its scores, reach and
// hysteresis) and by nearness, suspension, the views' hooks and the cycle of
// the targeting commands.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <numbers>
#include <vector>

#include "engine/gr/grxform.h"
#include "engine/gr/grxformtest.h"
#include "qm/agentview/avghost.h"
#include "qm/agentview/avmap.h"
#include "qm/agentview/avselect.h"
#include "qm/agentview/avselectint.h"
#include "qm/agentview/tests/avchartest.h"

namespace {

using namespace avtest;

const uint32_t TEAM_NONE = AGENT_TEAM_NONE;
const uint32_t FILTER_HOSTILE = 0x2000008;  // hostile characters, not the focus character
const float PI = std::numbers::pi_v<float>;

class AvSelect : public AvCharTest {
protected:
    std::vector<AvSelectionMsg> Selections() {
        std::vector<AvSelectionMsg> out;
        for (const Heard& h : g_heard)
            if (h.msg == AV_MSG_SELECTION_CHANGED)
                out.push_back(h.selection);
        g_heard.clear();
        return out;
    }
    uint32_t Flags(AgentId agent) { return ManagerFindAgent(agent)->m_flags; }
};

TEST_F(AvSelect, ATargetChangeIsBroadcastOnce) {
    MakeChar(1, 0, 0);
    MakeChar(2, 100, 0);
    g_heard.clear();
    AvSelectSetTarget(1);
    std::vector<AvSelectionMsg> heard = Selections();
    ASSERT_EQ(heard.size(), 1u);
    EXPECT_EQ(heard[0].effective, 1u);
    EXPECT_EQ(heard[0].effectiveChanged, 1u);
    EXPECT_EQ(heard[0].automatic, 0u);
    EXPECT_EQ(heard[0].automaticChanged, 0u);
    EXPECT_EQ(heard[0].manual, 1u);
    EXPECT_EQ(heard[0].manualChanged, 1u);
    EXPECT_TRUE(Flags(1) & AV_FLAG_MANUAL);

    AvSelectSetTarget(1);  // the same pair: nothing
    EXPECT_TRUE(Selections().empty());

    AvSelectSetTarget(2);
    EXPECT_FALSE(Flags(1) & AV_FLAG_MANUAL);
    EXPECT_TRUE(Flags(2) & AV_FLAG_MANUAL);
    EXPECT_EQ(AvSelectGetEffective(), 2u);
    AvSelectClear();
    EXPECT_EQ(AvSelectGetTarget(), 0u);
    EXPECT_FALSE(Flags(2) & AV_FLAG_MANUAL);
}

// The automatic target is marked only beside a manual one, never when it is
// the manual one, and never on a hostile character.
TEST_F(AvSelect, TheAutomaticMarkShowsBesideAManualTarget) {
    MakeChar(1, 0, 0, CLASS_PLAIN, 0, TEAM_NONE);
    MakeChar(2, 100, 0, CLASS_PLAIN, 0, TEAM_NONE);
    MakeChar(3, 200, 0);  // hostile
    SelectSet(0, 2);
    EXPECT_TRUE(Flags(2) & AV_FLAG_MANUAL);  // the effective target carries the manual mark
    EXPECT_FALSE(Flags(2) & AV_FLAG_AUTO);
    SelectSet(1, 2);
    EXPECT_TRUE(Flags(1) & AV_FLAG_MANUAL);
    EXPECT_FALSE(Flags(2) & AV_FLAG_MANUAL);
    EXPECT_TRUE(Flags(2) & AV_FLAG_AUTO);
    SelectSet(2, 2);
    EXPECT_FALSE(Flags(2) & AV_FLAG_AUTO);
    SelectSet(1, 3);
    EXPECT_FALSE(Flags(3) & AV_FLAG_AUTO);
    EXPECT_EQ(AvSelectGetSecondary(), 3u);
}

// A click may race the agent's removal: selecting or highlighting an agent
// without a view changes nothing.
TEST_F(AvSelect, AnAgentWithoutAViewIsNotSelected) {
    MakeChar(1, 0, 0);
    AvSelectSetTarget(1);
    AvSelectSetCursorAgent(1);
    g_heard.clear();
    mdltest::CLogLines::Get().Take();
    AvSelectSetTarget(9);
    AvSelectSetCursorAgent(9);
    SelectSet(1, 9);
    EXPECT_EQ(AvSelectGetTarget(), 1u);
    EXPECT_EQ(AvSelectGetSecondary(), 0u);
    EXPECT_EQ(AvSelectGetCursorAgent(), 1u);
    EXPECT_TRUE(Selections().empty());
    EXPECT_EQ(mdltest::CLogLines::Get().Count(L"AgentView: no view to"), 3u);
}

TEST_F(AvSelect, TheCursorHighlightMoves) {
    MakeChar(1, 0, 0);
    MakeChar(2, 100, 0);
    AvSelectSetCursorAgent(1);
    EXPECT_TRUE(Flags(1) & AV_FLAG_TARGET);
    AvSelectSetCursorAgent(2);
    EXPECT_FALSE(Flags(1) & AV_FLAG_TARGET);
    EXPECT_TRUE(Flags(2) & AV_FLAG_TARGET);
    AvCharRemove(2);
    EXPECT_EQ(AvSelectGetCursorAgent(), 0u);
}

// Scores of views straight ahead along the camera (0, 1), to the side and
// behind; worked out by hand from the nearness (168 - h) / 168, the farness
// (12499.997 - h) / 12499.997 and the facing ((c - 0.5) 2)^3.
TEST_F(AvSelect, FacingScores) {
    struct Case {
        float dx, dy, score;
    } cases[] = {
        {0, 1249, 0.750067f},   // far 0.900080 / 1.2
        {0, 1251, 0},           // out of reach
        {0, 500, 0.8f},         // far 0.96 / 1.2
        {0, 100, 0.934282f},    // near 68/168 and far 0.992
        {0, 50, 0.981904f},     // near 118/168 and far 0.996
        {50, 0, 0.737221f},     // beside: only the nearness
        {0, -50, 0.737221f},    // behind likewise
        {264.575f, 300, 0.100834f},  // c = 0.75: facing 1/8 of far 0.968
        {375.877f, 136.808f, 0},     // 70 degrees off beyond the nearness
        {0, 0, 0.2f / 1.2f + 1 / 1.2f},  // on the focus point: nearness 1, facing none
    };
    for (const Case& c : cases)
        EXPECT_NEAR(SelectFacingScore(c.dx, c.dy, {0, 1, 0}), c.score, 2e-6f) << c.dx << ", " << c.dy;
}

TEST_F(AvSelect, TheAutomaticTargetIsWhatThePlayerFacesWithinReach) {
    // The camera looks along +y from the test fixture's eye; the focus point is the origin.
    MakeChar(1, 0, 1251);
    AvSetAutoTargetByFacing(true);
    EXPECT_EQ(AvSelectGetSecondary(), 0u);
    MakeChar(2, 0, 1249);
    AvUpdate(0.05f);
    EXPECT_EQ(AvSelectGetSecondary(), 2u);
    AvSetAutoTargetByFacing(false);
    EXPECT_EQ(AvSelectGetSecondary(), 0u);
}

// The new automatic target keeps its place against a rival 5 % better while
// the bonus (from 1.1 down to 1 over 0.2 s) exceeds 1.05; refreshes come every
// second frame.
TEST_F(AvSelect, TheNewAutomaticTargetIsFavouredForAFifthOfASecond) {
    MakeChar(5, 0, 1000);
    AvSetAutoTargetByFacing(true);
    ASSERT_EQ(AvSelectGetSecondary(), 5u);
    MakeChar(4, 0, 425);  // its score is 1.05 times the first's
    std::vector<AgentId> seen;
    for (unsigned frame = 0; frame < 4; ++frame) {
        AvUpdate(0.05f);
        seen.push_back(AvSelectGetSecondary());
    }
    // Refreshes at 0.05 s (bonus 1.075) and 0.15 s (1.025).
    EXPECT_EQ(seen, (std::vector<AgentId>{5, 5, 4, 4}));
}

TEST_F(AvSelect, TheNearestNeutralWithin200) {
    AvChar* a = MakeChar(1, 150, 0, CLASS_PLAIN, 0, TEAM_NONE);
    MakeChar(2, 0, 190, CLASS_PLAIN, 0, TEAM_NONE);
    MakeChar(3, 20, 0);  // hostile: not for this filter
    ManagerSetFocusPoint({0, 0, a->m_position.z});
    AvSetAutoTargetNearest(true);
    EXPECT_EQ(AvSelectGetSecondary(), 1u);
    ManagerSetFocusPoint({400, 0, a->m_position.z});
    AvUpdate(0.05f);
    EXPECT_EQ(AvSelectGetSecondary(), 0u);
}

TEST_F(AvSelect, SuspensionSavesAndRestoresTheSelection) {
    MakeChar(1, 0, 0);
    MakeChar(2, 100, 0);
    AvSelectSetTarget(1);
    AvSelectSetCursorAgent(2);
    AvLockPop();
    EXPECT_EQ(AvSelectGetTarget(), 0u);
    EXPECT_EQ(AvSelectGetCursorAgent(), 0u);
    AvSelectSetTarget(2);  // refused while suspended
    EXPECT_EQ(AvSelectGetTarget(), 0u);
    AvLockPush();
    EXPECT_EQ(AvSelectGetTarget(), 1u);
    EXPECT_EQ(AvSelectGetCursorAgent(), 2u);

    // Outposts restore nothing.
    MissionCliSetMap(MISSION_MAP_OUTPOST);
    AvMapInit();
    AvLockPop();
    AvLockPush();
    EXPECT_EQ(AvSelectGetTarget(), 0u);
}

// The manual target's character goes and comes back: it is selected again.
TEST_F(AvSelect, ARemovedTargetIsRemembered) {
    MakeChar(1, 0, 0);
    AvSelectSetTarget(1);
    AvCharRemove(1);
    EXPECT_EQ(AvSelectGetTarget(), 0u);
    AvCharCreate(1, CLASS_PLAIN);
    EXPECT_EQ(AvSelectGetTarget(), 1u);
    // Not a character its class keeps out of the selection.
    AvCharRemove(1);
    AvCharCreate(1, CLASS_UNTARGETABLE);
    EXPECT_EQ(AvSelectGetTarget(), 0u);
}

// A clicked point gets the marker ghost, which starts going at once; none
// while the views are suspended.
TEST_F(AvSelect, TheGroundMarker) {
    const unsigned before = AvGhostCount();
    AvSelectSetGroundMarker({120, 80, 0, 0});
    EXPECT_EQ(AvGhostCount(), before + 1);
    AvLockPop();
    AvSelectSetGroundMarker({120, 80, 0, 0});
    EXPECT_EQ(AvGhostCount(), before + 1);
    AvLockPush();
    for (unsigned i = 0; i < 40; ++i) {
        AvUpdate(0.1f);
        TArray<HGrModel> models;
        AvUpdateVisuals(0.1f, &models, nullptr, nullptr);
        for (HGrModel m : models)
            HandleClose(HandleToRec(m));
    }
    EXPECT_EQ(AvGhostCount(), before);  // its closing phase has run
}

class AvCycle : public AvSelect {
protected:
    void SetUp() override {
        AvSelect::SetUp();
        MakeChar(10, 0, 0, CLASS_PLAIN, 0, TEAM_NONE);  // the focus character, facing +x
        AvSetFocusAgent(10);
    }
    std::vector<AgentId> Run(void (*command)(uint32_t), unsigned times) {
        std::vector<AgentId> out;
        for (unsigned i = 0; i < times; ++i) {
            command(FILTER_HOSTILE);
            out.push_back(AvSelectGetTarget());
        }
        return out;
    }
};

// Scores: the angle off the facing times 3.1830988 plus the distance:
// 1 at (100, 0) scores 100, 2 at (0, 200) 205, 3 at (-300, 0) 310; 4, 4610
// units away, is no candidate.
TEST_F(AvCycle, NextVisitsTheCandidatesInScoreOrderAndStartsOver) {
    MakeChar(3, -300, 0);
    MakeChar(1, 100, 0);
    MakeChar(4, 3500, -3000);
    MakeChar(2, 0, 200);
    EXPECT_NEAR(SelectCycleScore(0, 0, 200, 0), 200 + PI / 2 * 3.1830988f, 1e-3f);
    EXPECT_NEAR(SelectCycleScore(0, -300, 0, 0), 300 + PI * 3.1830988f, 1e-3f);
    EXPECT_NEAR(SelectCycleScore(2 * PI - 0.1f, 100, 0, 1), 100 + 0.1f * 3.1830988f + 750, 1e-3f);
    EXPECT_EQ(Run(AvTargetNext, 7), (std::vector<AgentId>{1, 2, 3, 1, 2, 3, 1}));
    EXPECT_EQ(Run(AvTargetNearest, 2), (std::vector<AgentId>{1, 1}));
}

TEST_F(AvCycle, PreviousVisitsThemTheOtherWay) {
    MakeChar(1, 100, 0);
    MakeChar(2, 0, 200);
    MakeChar(3, -300, 0);
    EXPECT_EQ(Run(AvTargetPrevious, 6), (std::vector<AgentId>{3, 2, 1, 3, 2, 1}));
}

// A member that stops being a candidate leaves the cycle; the removed
// current view hands its place to the next member.
TEST_F(AvCycle, MembersThatLeave) {
    MakeChar(1, 100, 0);
    MakeChar(2, 0, 200);
    MakeChar(3, -300, 0);
    EXPECT_EQ(Run(AvTargetNext, 3), (std::vector<AgentId>{1, 2, 3}));
    AvCharRemove(2);
    EXPECT_EQ(Run(AvTargetNext, 3), (std::vector<AgentId>{1, 3, 1}));
    // A command with another filter starts afresh.
    AvTargetNext(FILTER_HOSTILE | 0x100);
    EXPECT_EQ(AvSelectGetTarget(), 1u);
}

TEST_F(AvCycle, NoFocusViewNoTarget) {
    MakeChar(1, 100, 0);
    AvSetFocusAgent(0);
    AvTargetNearest(FILTER_HOSTILE);
    EXPECT_EQ(AvSelectGetTarget(), 0u);
}

// Across the screen: the nearest candidate to the right of the current one,
// and from the rightmost around to the leftmost.
TEST_F(AvCycle, ScreenRightWrapsToTheLeftmost) {
    GrTransformTestReset();
    GrTransformLookAt(GR_TRANSFORM_VIEW, {0, -2000, -600}, {0, 0, 0}, {0, 0, -1});
    GrTransformPerspectiveFov(GR_TRANSFORM_PROJECTION, 1.0f, 100000, 4.0f / 3, 0);
    const float xs[3] = {-400, 150, 500};
    for (unsigned i = 0; i < 3; ++i)
        MakeChar(1 + i, xs[i], 300);
    MakeChar(4, 0, -3000);  // behind the camera: never picked across the screen
    // Their order on screen by the camera's own transforms.
    std::vector<std::pair<float, AgentId>> order;
    for (AgentId id : {1u, 2u, 3u}) {
        Coord3f p = ManagerFindAgent(id)->m_position;
        GrTransformPoints(GR_TRANSFORM_VIEW, false, 1, &p);
        GrTransformPoints(GR_TRANSFORM_PROJECTION, false, 1, &p);
        order.push_back({p.x / p.z, id});
    }
    std::sort(order.begin(), order.end());
    AvTargetNearest(FILTER_HOSTILE);
    std::vector<AgentId> seen = {AvSelectGetTarget()};
    for (unsigned i = 0; i < 4; ++i) {
        AvTargetScreenRight(FILTER_HOSTILE);
        seen.push_back(AvSelectGetTarget());
    }
    // From the start on, rightward, then around.
    std::vector<AgentId> expected;
    unsigned at = 0;
    while (order[at].second != seen[0])
        ++at;
    for (unsigned i = 0; i < 5; ++i)
        expected.push_back(order[(at + i) % 3].second);
    EXPECT_EQ(seen, expected);
    AvTargetScreenLeft(FILTER_HOSTILE);
    EXPECT_EQ(AvSelectGetTarget(), order[(at + 3) % 3].second);
    GrTransformTestReset();
}

}  // namespace
