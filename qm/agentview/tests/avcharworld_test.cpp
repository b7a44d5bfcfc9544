// A character's share of the world extras: its shadow made once it is drawn
// and near the focus, gone beyond the shadows' reach or out of view; in the
// map's water or out of it; the player's own walk marking the
// visited-position grid, and no one else's.
#include <cmath>

#include "engine/map/map.h"
#include "qm/agentview/avghost.h"
#include "qm/agentview/avutil.h"
#include "qm/agentview/tests/avextratest.h"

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

// The focus character entering the water splashes and starts a wake that
// follows it, the files of the map's kind of water (the generated map's is
// 2); the wake rests with a character standing and moves with one walking.
// Others enter the water unseen.
TEST_F(AvCharWorld, EnteringTheWaterSplashesAndLeavesAWake) {
    // The archive's files are in.
    AvSetModelPreloadProc(TestPreload);
    struct Restore {
        ~Restore() { AvSetModelPreloadProc(nullptr); }
    } restore;
    MapFrame();
    ASSERT_EQ(MapGetWaterType(), 2u);
    const unsigned SPLASH_2 = 0x00FFFB41, WAKE_2 = 0x00FFFB49;  // avart.py
    const uint32_t WAKE_KEY = 0xA3;
    const float WAKE_MOVING_AHEAD = 50;
    const auto fileOf = [](HModel model) {
        wchar_t name[FILE_PSEUDO_PATH_CHARS] = L"";
        ModelGetFileName(model, FILE_PSEUDO_PATH_CHARS, name);
        return std::wstring(name);
    };
    const auto pathOf = [](unsigned id) {
        wchar_t path[FILE_PSEUDO_PATH_CHARS];
        ArchiveFileIdToPath(id, path, FILE_PSEUDO_PATH_CHARS);
        return std::wstring(path);
    };
    const float surface = MapGetWaterHeight();
    AvChar* other = MakeChar(2, -500, 0);
    AvChar* c = MakeChar(1, 100, 0);
    AvSetFocusAgent(1);
    Frame();
    other->m_position.z = surface + 10;
    Frame();
    EXPECT_EQ(AvGhostCount(), 0u);

    c->m_position.z = surface + 10;
    Frame();
    ASSERT_EQ(AvGhostCount(), 2u);
    AvGhost* wake = AvGhostFindWater(1);
    ASSERT_TRUE(wake);
    AvGhostState state = {};
    ASSERT_TRUE(AvGhostGetState(wake, &state));
    EXPECT_EQ(fileOf(state.model), pathOf(WAKE_2));
    EXPECT_EQ(state.followed, 1u);
    EXPECT_TRUE(state.flags & GHOST_FLAG_WATER_EFFECT);
    // The splash was made before the wake.
    AvGhostRelease(wake);
    AvGhostState splash = {};
    ASSERT_TRUE(AvGhostGetState(AvGhostGetNewest(), &splash));
    EXPECT_EQ(fileOf(splash.model), pathOf(SPLASH_2));
    EXPECT_EQ(splash.followed, 1u);

    // Out and in again; a walk starts and ends.
    c->m_position.z = surface - 10;
    Frame();
    c->m_position.z = surface + 10;
    Frame();
    ASSERT_TRUE(AvGhostFindWater(1));
    ASSERT_TRUE(AvGhostGetState(AvGhostFindWater(1), &state));
    // How far from the wake's middle its sequence puts its point.
    const auto ahead = [&](HModel model) {
        Coord3f point;
        EXPECT_TRUE(AvGetActionPoint(model, WAKE_KEY, &point));
        return std::hypot(point.x - c->m_position.x, point.y - c->m_position.y);
    };
    EXPECT_NEAR(ahead(state.model), 0, 0.01f);
    const auto settled = [&](bool moving) {
        c->SteerWake(moving);
        for (unsigned i = 0; i < 10; ++i)  // past the fade between the two
            Frame();
        return ahead(state.model);
    };
    EXPECT_NEAR(settled(true), WAKE_MOVING_AHEAD, 0.01f);
    EXPECT_NEAR(settled(false), 0, 0.01f);
    AvGhostRelease(AvGhostFindWater(1));

    // Entering while walking, the wake starts moving.
    c->m_animFlags |= AV_ANIM_MOVING;
    c->EnterWater();
    ASSERT_TRUE(AvGhostFindWater(1));
    ASSERT_TRUE(AvGhostGetState(AvGhostFindWater(1), &state));
    TArray<HGrModel> models;
    AvUpdateVisuals(0.05f, &models, nullptr, nullptr);
    for (HGrModel m : models)
        HandleClose(HandleToRec(m));
    EXPECT_NEAR(ahead(state.model), WAKE_MOVING_AHEAD, 0.01f);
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
