// A character's share of the world extras: its shadow made once it is drawn
// and near the focus, gone beyond the shadows' reach or out of view; in the
// map's water or out of it; the player's own walk marking the
// visited-position grid, and no one else's.
#include "engine/map/map.h"
#include "qm/agentview/avghost.h"
#include "qm/agentview/tests/avchartest.h"

namespace {

using namespace avtest;

const uint32_t WAKE_RESTING = 0xc45a93e0;

class AvCharWorld : public AvCharTest {
protected:
    void Frame(float seconds = 0.05f) {
        AvUpdate(seconds);
        TArray<HGrModel> models;
        AvUpdateVisuals(seconds, &models, nullptr, nullptr);
        for (HGrModel m : models)
            HandleClose(HandleToRec(m));
    }
    static unsigned Marks() {
        unsigned dims[2];
        const uint16_t* grid = AvMapGetGrid(dims);
        unsigned n = 0;
        for (unsigned i = 0; i < dims[0] * dims[1]; ++i)
            n += grid[i] != 0;
        return n;
    }
};

TEST_F(AvCharWorld, TheShadowFollowsTheViewsReach) {
    ManagerSetFocusPoint({0, 0, 0});
    AvChar* c = MakeChar(1, 100, 0);
    Frame();
    EXPECT_FALSE(c->m_shadow);  // not drawn yet
    Frame();
    ASSERT_TRUE(c->m_shadow);
    ManagerSetFocusPoint({1600, 0, 0});  // 1500 away: at the reach itself there is none
    Frame();
    EXPECT_FALSE(c->m_shadow);
    ManagerSetFocusPoint({0, 0, 0});
    Frame();
    EXPECT_TRUE(c->m_shadow);
    AvSetCamera({0, -9000, -1000}, {0, -8000, 0});  // the view leaves the frame
    Frame();
    Frame();
    EXPECT_FALSE(c->m_shadow);
}

// The map's water by the character's height (z grows downward): in it below
// the surface, deep more than 24 units below; at the surface itself it is
// out. Leaving the water ends its wake on the water at once.
TEST_F(AvCharWorld, InTheWaterByTheMapsSurface) {
    const float surface = MapGetWaterHeight();
    AvChar* c = MakeChar(1, 100, 0);
    Frame();
    const struct {
        float below;
        bool in, deep;
    } cases[] = {{-10, false, false}, {0, false, false}, {10, true, false},
                 {24, true, false},   {30, true, true},  {-5, false, false}};
    for (const auto& k : cases) {
        c->m_position.z = surface + k.below;
        Frame();
        EXPECT_EQ((c->m_viewFlags & AV_CHAR_IN_WATER) != 0, k.in) << k.below;
        EXPECT_EQ((c->m_viewFlags & AV_CHAR_DEEP_WATER) != 0, k.deep) << k.below;
    }

    c->m_position.z = surface + 10;
    Frame();
    AvGhost* wake = AvGhostCreateOnAgent(Model("ghost.mdl"), WAKE_RESTING, GHOST_FOREVER, 1, GHOST_FLAG_WATER_EFFECT);
    AvGhostFollowAgent(wake, 1);
    Frame();
    EXPECT_EQ(AvGhostFindWater(1), wake);  // it stays while the character wades
    const unsigned ghosts = AvGhostCount();
    c->m_position.z = surface - 10;
    Frame();
    EXPECT_EQ(AvGhostFindWater(1), nullptr);
    EXPECT_EQ(AvGhostCount(), ghosts - 1);
}

TEST_F(AvCharWorld, OnlyThePlayersOwnWalkMarksTheGrid) {
    MissionCliSetPlayerId(7);
    AvChar* other = MakeChar(2, -1000, -1000, CLASS_PLAIN, 8);
    AvChar* own = MakeChar(1, 500, 500, CLASS_PLAIN, 7);
    ASSERT_TRUE(own->m_viewFlags & AV_CHAR_OWN);
    ASSERT_FALSE(other->m_viewFlags & AV_CHAR_OWN);
    for (AgentId id : {1u, 2u}) {
        AgentState s = {};
        s.id = id;
        s.point = id == 1 ? AgentPoint{500, 500, 0, 0} : AgentPoint{-1000, -1000, 0, 0};
        s.velocity[0] = 200;
        s.direction[0] = 1;
        s.def = QM_AGENTDEF_CHAR;
        s.defObject = CLASS_PLAIN;
        s.teamToken = 0x656E656D;
        ASSERT_TRUE(AgentSync(s));
    }
    EXPECT_EQ(Marks(), 0u);
    for (unsigned i = 0; i < 20; ++i)
        Frame();
    EXPECT_EQ(Marks(), 1u);
    unsigned dims[2];
    // (500, 500) lies in cell (3, 3) of the 1152-unit cells from (-3072, -3072).
    EXPECT_NE(AvMapGetGrid(dims)[3 * dims[0] + 3], 0);
}

}  // namespace
