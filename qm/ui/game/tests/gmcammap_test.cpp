// The camera on the generated map with its mesa and its wall: the lift that
// keeps a sphere round the eye out of the ground, the sight line that pulls
// the eye in before the wall, and a follow camera behind a walking agent.
#include <gtest/gtest.h>

#include <cmath>

#include "base/rtl/tests/logcapture.h"
#include "qm/ui/game/gmcamint.h"
#include "qm/ui/game/tests/gmcamtest.h"

namespace {

using gmcamtest::CamMapTest;
using gmcamtest::Distance;
using gmcamtest::Ground;
using gmcamtest::HERO;

const float RADIUS = 50;  // of the lift's sphere

class CamMap : public CamMapTest {
protected:
    // The map's terrain built around a camera, so that its profiles are the ground's.
    static void MakeResident(Coord3f eye, Coord3f target) {
        const float e[3] = {eye.x, eye.y, eye.z}, t[3] = {target.x, target.y, target.z};
        maptest::Settle(e, t);
    }
};

}  // namespace

// The lift raises an eye until the sphere round it rests on the ground; it
// never lowers one, and does nothing off the map.
TEST_F(CamMap, TheLiftNeverLowersTheEye) {
    struct Case {
        const char* what;
        float x, y, depth;  // depth: how far below the ground the eye starts (negative: above)
        bool lifted;
    };
    const Case cases[] = {
        {"deep in the ground", -1000, 0, 100, true},
        {"just under the surface", -1000, 0, 0.5f, true},
        {"too close above", 2000, -300, -30, true},
        {"on the mesa", gmcamtest::HILL_X, gmcamtest::HILL_Y, 20, true},
        {"in the corner tile", -3072 + 10, 3072 - 10, 40, true},
        {"high enough", -1000, 0, -51, false},
        {"far above", -1000, 0, -2000, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const float ground = Ground(c.x, c.y);
        const Coord3f eye = {c.x, c.y, ground + c.depth};
        const Coord3f out = GmCamLiftAboveTerrain(eye, RADIUS);
        EXPECT_EQ(out.x, eye.x);
        EXPECT_EQ(out.y, eye.y);
        if (c.lifted) {
            // On these gentle slopes the sphere's lowest point is within a unit
            // of the ground under its centre.
            EXPECT_NEAR(out.z, ground - RADIUS, 1.0f);
        } else {
            EXPECT_EQ(out.z, eye.z);
        }
        EXPECT_LE(out.z, eye.z);
    }
    const Coord3f off = {3100, 0, 0};
    EXPECT_EQ(GmCamLiftAboveTerrain(off, RADIUS).z, 0.0f);
}

// Behind an agent at the foot of the mesa, facing away from it: the eye
// would stand inside the mesa; the terrain pitch and the lift keep it above.
TEST_F(CamMap, TheEyeStaysOutOfTheGround) {
    const float x = gmcamtest::HILL_X - gmcamtest::HILL_RADIUS - 150, y = gmcamtest::HILL_Y;
    AddAgent(HERO, x, y, -1, 0, 80, true);
    GmCamSetTarget(HERO);
    View v = Frames(2);
    MakeResident(v.eye, v.target);
    ASSERT_FALSE(HasFailure());
    v = Frames(60);
    EXPECT_GT(v.eye.x, x + 100);  // over the mesa
    EXPECT_LE(v.eye.z, Ground(v.eye.x, v.eye.y) - RADIUS + 0.5f);
    EXPECT_GT(Distance(v.eye, v.target), 100);
    // Without the terrain's say the same eye lies inside the mesa.
    State().flags |= CAM_FLAG_NO_SIGHT_PULL | CAM_FLAG_NO_TERRAIN_PITCH;
    v = Frames(60);
    EXPECT_GT(v.eye.z, Ground(v.eye.x, v.eye.y));
}

// Behind an agent that faces away from the wall the eye would stand beyond
// it: the sight line pulls it in to the wall's face.
TEST_F(CamMap, TheEyeComesInBeforeTheWall) {
    const float face = gmcamtest::WALL_X + gmcamtest::WALL_HALF_X;
    const float x = face + 180, y = gmcamtest::WALL_Y;
    AddAgent(HERO, x, y, 1, 0, 80, true);
    GmCamSetTarget(HERO);
    View v = Frames(60);
    EXPECT_GT(v.eye.x, face - 1);
    EXPECT_LT(v.eye.x, face + 10);
    EXPECT_LT(Distance(v.eye, v.target), 200);
    EXPECT_EQ(State().distance, 400.0f);  // the distance itself is kept
    // Turned away from the wall the whole distance comes back.
    const float half[2] = {-2250, 0};
    GmCamOnDrag(CAM_INPUT_ROTATE, half);
    v = Frames(60);
    EXPECT_GT(v.eye.x, x + 350);
    EXPECT_NEAR(Distance(v.eye, v.target), 400, 2);
}

// At 55 units or nearer there is no pull-in and no lift.
TEST_F(CamMap, NoPullInAtCloseRange) {
    const float face = gmcamtest::WALL_X + gmcamtest::WALL_HALF_X;
    AddAgent(HERO, face + 40, gmcamtest::WALL_Y, 1, 0, 80, true);
    GmCamSetTarget(HERO);
    State().targetDistance = State().distance = 55;
    State().targetPitch = State().pitch = 0;
    View v = Frames(30);
    EXPECT_NEAR(v.eye.x, face + 40 - 55, 0.5f);  // inside the wall
    State().targetDistance = State().distance = 60;
    v = Frames(30);
    EXPECT_NEAR(v.eye.x, face, 1);
}

// The follow camera stays behind an agent of the agent views as it walks.
TEST_F(CamMap, TheFollowCameraTracksAWalkingAgent) {
    const AgentView* hero = AddAgent(HERO, -2500, -500, 1, 0, 80, true);
    GmCamSetTarget(HERO);
    Frames(20);
    Move(HERO, -2500, -500, 200, 0);
    float lastX = -1e9f;
    for (int frame = 0; frame < 60; ++frame) {
        AvUpdate(0.05f);
        const View v = Frames(1);
        EXPECT_GT(v.target.x, lastX);
        lastX = v.target.x;
        if (frame >= 20) {
            // The look-at point trails the agent by its smoothing, the eye behind it.
            EXPECT_LT(std::hypot(v.target.x - hero->m_position.x, v.target.y - hero->m_position.y), 30.0f);
            EXPECT_LT(v.eye.x, hero->m_position.x - 300);
            EXPECT_NEAR(v.eye.y, hero->m_position.y, 1);
        }
    }
    EXPECT_NEAR(hero->m_position.x, -2500 + 200 * 3.0f, 5);
}

// The agents' world holds agents up to 1024 units beyond the map: a view
// there is not followed, and the camera keeps its view.
TEST_F(CamMap, AnAgentBeyondTheMap) {
    float rect[4];
    MapGetRect(rect);
    const AgentView* hero = AddAgent(HERO, rect[2] - 100, 0, 1, 0, 80, true);
    GmCamSetTarget(HERO);
    const View before = Frames(20);
    Move(HERO, rect[2] + 300, 0, 0, 0);
    AvUpdate(0.05f);
    ASSERT_EQ(hero->m_position.x, rect[2] + 300);
    CLogCapture log;
    const View kept = Frames(5, 0.05f, before);
    EXPECT_EQ(kept.eye.x, before.eye.x);
    EXPECT_EQ(kept.target.x, before.target.x);
    EXPECT_TRUE(log.Saw(L"Camera: agent 40 at (3372, 0,"));
}
