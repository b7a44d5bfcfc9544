// Ghosts on their triggers: a duration of 0 as long as the sequence, with a
// closing phase for what its model has not played of it yet, release
// cancelling the pending triggers, following a view (and a beam without its
// target's), facing, water ghosts found until they are scheduled to go, and
// the records reused from the next update on.
#include <gtest/gtest.h>

#include <limits>

#include "qm/agentview/avghost.h"
#include "qm/agentview/avtrigger.h"
#include "qm/agentview/tests/avtest.h"

namespace {

using namespace avtest;

const uint32_t SEQ_GHOST = 0x6110;
const float GHOST_SECONDS = 0.4f;

class AvGhostTest : public AvTest {
protected:
    AvGhostState State(const AvGhost* g) {
        AvGhostState state = {};
        EXPECT_TRUE(AvGhostGetState(g, &state));
        return state;
    }
};

TEST_F(AvGhostTest, DurationZeroLastsAsLongAsItsSequence) {
    AvGhost* g = AvGhostCreateAt(Model("ghost.mdl"), SEQ_GHOST, 0, {10, 20, 30}, 0);
    ASSERT_TRUE(g);
    EXPECT_EQ(State(g).triggers, 1u);
    EXPECT_EQ(AvTriggerCount(), 1u);
    Frame(GHOST_SECONDS - 0.05f);
    EXPECT_EQ(AvGhostCount(), 1u);
    EXPECT_FALSE(State(g).flags & GHOST_FLAG_CLOSING);
    // Its end comes before its model's step: the closing phase waits out
    // the 0.05 s its sequence has left.
    Frame(0.1f);
    EXPECT_TRUE(State(g).flags & GHOST_FLAG_CLOSING);
    EXPECT_EQ(AvTriggerCount(), 1u);
    Frame(0.04f);
    EXPECT_EQ(AvGhostCount(), 1u);
    Frame(0.02f);
    EXPECT_EQ(AvGhostCount(), 0u);
    EXPECT_EQ(AvTriggerCount(), 0u);

    // At half pace its model has played 0.125 s of it when its end comes at
    // 0.5 s: (0.4 - 0.125) / 0.5 = 0.55 s more.
    g = AvGhostCreateAt(Model("ghost.mdl"), SEQ_GHOST, 0, {10, 20, 30}, 0);
    ModelSetRate(State(g).model, 0.5f);
    Frame(0.25f);
    Frame(0.25f);
    EXPECT_TRUE(State(g).flags & GHOST_FLAG_CLOSING);
    Frame(0.5f);
    EXPECT_EQ(AvGhostCount(), 1u);
    Frame(0.1f);
    EXPECT_EQ(AvGhostCount(), 0u);
}

TEST_F(AvGhostTest, ForeverUntilReleasedAndReleaseCancelsTriggers) {
    AvGhost* forever = AvGhostCreateAt(Model("ghost.mdl"), SEQ_GHOST, GHOST_FOREVER, {0, 0, 0}, 0);
    EXPECT_EQ(State(forever).triggers, 0u);
    AvGhost* g = AvGhostCreateFromFile(Models().Path("ghost.mdl").c_str(), SEQ_GHOST, 5, {0, 0, 0}, 0);
    ASSERT_TRUE(g);
    EXPECT_EQ(ModelGetRenderFlags(State(g).model), 2u);  // what drawers know ghosts by
    AvGhostDestroyAfter(g, 3);
    AvGhostDestroyAfter(g, 4);
    EXPECT_EQ(State(g).triggers, 3u);
    EXPECT_EQ(AvTriggerCount(), 3u);
    AvGhostRelease(g);
    EXPECT_EQ(AvTriggerCount(), 0u);  // none of them reaches the ghost afterwards
    Frame(10);
    EXPECT_EQ(AvGhostCount(), 1u);
    // The released record serves again, from the update after its release.
    AvGhost* again = AvGhostCreateAt(Model("ghost.mdl"), SEQ_GHOST, 1, {0, 0, 0}, 0);
    EXPECT_EQ(again, g);
    AvGhostRelease(forever);
}

TEST_F(AvGhostTest, TheFirstDestroyTriggerWins) {
    AvGhost* g = AvGhostCreateAt(Model("ghost.mdl"), SEQ_GHOST, 5, {0, 0, 0}, 0);
    AvGhostDestroyAfter(g, 1);
    Frame(1.5f);
    EXPECT_EQ(AvGhostCount(), 0u);
    EXPECT_EQ(AvTriggerCount(), 0u);
}

TEST_F(AvGhostTest, FollowsAndFacesViews) {
    CTestView* carrier = AddView(3, 500, 700);
    carrier->SetModel(Model());
    CTestView* other = AddView(4, 900, 700);
    AvGhost* g = AvGhostCreateOnAgent(Model("ghost.mdl"), SEQ_GHOST, 5, 3, GHOST_FLAG_CENTER_ON_BODY);
    EXPECT_FLOAT_EQ(State(g).position.z, carrier->m_position.z - carrier->m_height / 2);
    AvGhostFollowAgent(g, 3);
    EXPECT_EQ(State(g).attachKey, HEAD_KEY);  // the ghost model's link key
    AvGhostFaceAgent(g, 4);
    Frame(0.02f);
    Frame(0.02f);  // the carrier was animated the frame before
    // Animated: at the carrier's head point; facing the other.
    EXPECT_NEAR(State(g).position.z, carrier->m_position.z - 70, 0.5f);
    EXPECT_NEAR(State(g).facing[0], 1, 0.01f);
    EXPECT_NEAR(State(g).facing[1], 0, 0.01f);
    // Facing a view at the ghost's own place: (1, 0).
    const float none[2] = {0, 0};
    AvGhostSetFacing(g, none);
    Frame(0.02f);
    EXPECT_EQ(State(g).facing[0], 1);
    EXPECT_EQ(State(g).facing[1], 0);
    EXPECT_EQ(State(g).flags & GHOST_FLAG_FACE_AGENT, 0u);
    // A beam whose target has no view behaves like a plain following ghost.
    AvGhostSetBeamTarget(g, 99);
    Frame(0.02f);
    EXPECT_NEAR(State(g).position.z, carrier->m_position.z - 70, 0.5f);
    (void)other;
}

TEST_F(AvGhostTest, WaterGhostsFoundUntilScheduledToGo) {
    MapFrame();
    AddView(6, 500, 700);
    AvGhost* splash = AvGhostCreateOnAgent(Model("ghost.mdl"), SEQ_GHOST, GHOST_FOREVER, 6, GHOST_FLAG_WATER_EFFECT);
    AvGhostFollowAgent(splash, 6);
    EXPECT_EQ(AvGhostFindWater(6), splash);
    EXPECT_EQ(AvGhostFindWater(7), nullptr);
    Frame(0.02f);
    // Half a unit below the map's water surface, which lies well below the ground.
    const float surface = MapGetWaterHeight();
    EXPECT_LT(surface, -100);
    EXPECT_FLOAT_EQ(State(splash).position.z, surface - 0.5f);
    AvGhostDestroyAfter(splash, 1);
    EXPECT_EQ(AvGhostFindWater(6), nullptr);
    Frame(2);
    EXPECT_EQ(AvGhostCount(), 0u);
}

// Scales come from the servers.
TEST_F(AvGhostTest, RefusesScalesTheModelCannotTake) {
    AvGhost* g = AvGhostCreateAt(Model("ghost.mdl"), SEQ_GHOST, 5, {0, 0, 0}, 0);
    mdltest::CLogLines::Get().Take();
    for (float scale : {-1.0f, 1e6f, std::numeric_limits<float>::quiet_NaN()})
        AvGhostSetScale(g, scale);
    EXPECT_EQ(mdltest::CLogLines::Get().Count(L"refused ghost scale"), 3u);
    AvGhostSetScale(g, 2);
    EXPECT_EQ(ModelGetScale(State(g).model), 2);
}

}  // namespace
