// The camera object: the kind the modes select, when the controller is
// rebuilt, input without a controller, the proximity fade, the effects on
// the player's character, shake and the settings.
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "base/rtl/rtlmath.h"
#include "base/rtl/tests/logcapture.h"
#include "qm/ui/game/gmcamint.h"
#include "qm/ui/game/tests/gmcamtest.h"

namespace {

using gmcamtest::CamMapTest;
using gmcamtest::CTestController;
using gmcamtest::Distance;
using gmcamtest::HERO;
using gmcamtest::PI;

const AgentId OTHER = 41;

class Camera : public CamMapTest {
protected:
    void SetUp() override {
        CamMapTest::SetUp();
        m_hero = AddAgent(HERO, 200, 100, 1, 0, 80, true);
        AddAgent(OTHER, 500, 400, 1, 0, 80, false, AGENT_TEAM_NONE);
    }
    AgentView* m_hero = nullptr;
};

}  // namespace

TEST_F(Camera, TheModesSelectTheKindByPriority) {
    struct Case {
        std::vector<unsigned> modes;
        uint32_t kind;
    };
    const Case cases[] = {
        {{}, CAM_KIND_FOLLOW},
        {{CAM_MODE_CINEMATIC, CAM_MODE_FREE}, CAM_KIND_FREE},
        {{CAM_MODE_OBSERVE, CAM_MODE_OVERVIEW}, CAM_KIND_OVERVIEW},
        {{CAM_MODE_CINEMATIC, CAM_MODE_OBSERVE}, CAM_KIND_OBSERVE},
        {{CAM_MODE_REVOLVE, CAM_MODE_CINEMATIC}, CAM_KIND_CINEMATIC},
        {{CAM_MODE_PAIR, CAM_MODE_REVOLVE}, CAM_KIND_REVOLVE},
        {{CAM_MODE_FOLLOW_FACING, CAM_MODE_PAIR}, CAM_KIND_PAIR},
        {{CAM_MODE_FOLLOW_HOLD, CAM_MODE_FOLLOW_FACING}, CAM_KIND_FOLLOW_FACING},
        {{CAM_MODE_FOLLOW_STEER, CAM_MODE_FOLLOW_HOLD}, CAM_KIND_FOLLOW_HOLD},
        {{CAM_MODE_FOLLOW_STEER}, CAM_KIND_FOLLOW_STEER},
        {{CAM_MODE_DRAG, CAM_MODE_OUTPOST}, CAM_KIND_FOLLOW},
    };
    for (const Case& c : cases) {
        GmCamReset();
        GmCamSetTarget(HERO);
        for (unsigned mode : c.modes)
            GmCamSetMode(mode, 1);
        EXPECT_EQ(GmCamGet()->kind, c.kind) << c.modes.size() << " modes, first " << (c.modes.empty() ? 99 : c.modes[0]);
        EXPECT_TRUE(GmCamGet()->m_controller);
        for (unsigned mode : c.modes)
            EXPECT_EQ(GmCamGetModeParam(mode), 1);
    }
}

TEST_F(Camera, OnlyAChangeOfKindRebuilds) {
    GmCamSetTarget(HERO);
    const CTestController* c = InstallTestController();
    const unsigned deleted = CTestController::s_deleted;
    GmCamSetMode(CAM_MODE_DRAG, 1);
    GmCamSetMode(CAM_MODE_OUTPOST, 1);
    EXPECT_EQ(GmCamGet()->m_controller, c);
    EXPECT_EQ(CTestController::s_deleted, deleted);
    GmCamSetMode(CAM_MODE_FOLLOW_STEER, 1);
    EXPECT_EQ(CTestController::s_deleted, deleted + 1);
    EXPECT_EQ(GmCamGet()->kind, CAM_KIND_FOLLOW_STEER);
    c = InstallTestController();
    GmCamSetMode(CAM_MODE_FOLLOW_STEER, 5);  // another value, the same kind
    GmCamSetMode(CAM_MODE_FOLLOW_HOLD, 0);
    EXPECT_EQ(GmCamGet()->m_controller, c);
    EXPECT_EQ(CTestController::s_deleted, deleted + 1);
    EXPECT_EQ(GmCamGetModeFlag(CAM_MODE_FOLLOW_STEER), 5);
}

// After a reset, and for observers with neither agent nor marker, there is no
// controller: nothing is written, input only restarts the turn timer, and
// effects wait for the next follow controller.
TEST_F(Camera, WithoutAController) {
    ASSERT_FALSE(GmCamGet()->m_controller);
    const float delta[2] = {100, 0}, rate[2] = {0.5f, 0};
    State().sinceTurn = 9;
    GmCamOnDrag(CAM_INPUT_ROTATE, delta);
    EXPECT_EQ(State().sinceTurn, 0.0f);
    State().sinceTurn = 9;
    GmCamZoom(2);
    EXPECT_EQ(State().sinceTurn, 0.0f);
    EXPECT_EQ(State().targetDistance, 400.0f);
    GmCamSetTurnRate(rate);
    const GmCamEffectRecord raised = {GMCAM_SKILL_RAISED, 0, 77};
    GmCamOnEffectAdd(&raised);
    Coord3f eye = {1, 2, 3}, target = {4, 5, 6};
    float fov = 7;
    GmCamUpdate(0.05f, &eye, &target, &fov);
    EXPECT_EQ(eye.x, 1.0f);
    EXPECT_EQ(fov, 7.0f);
    GmCamSetMode(CAM_MODE_OBSERVE, 1);
    EXPECT_FALSE(GmCamGet()->m_controller);
    GmCamUpdate(0.05f, &eye, &target, &fov);
    EXPECT_EQ(target.z, 6.0f);
    // The follow controller takes the effect (80 up, not 0.92 of the height)
    // and the stored turn rate.
    GmCamSetMode(CAM_MODE_OBSERVE, 0);
    GmCamSetTarget(HERO);
    Frames(1);  // the first frame takes its yaw from the facing, east
    EXPECT_FLOAT_EQ(State().lookAt.goal.z, MathMin(m_hero->m_position.z - 80, -20));
    EXPECT_EQ(State().targetYaw, 0.0f);
    Frames(1);
    EXPECT_NEAR(State().targetYaw, -0.5f * 0.05f * 1600 * 0.0013962634f, 1e-6f);
}

TEST_F(Camera, ReverseAndFocus) {
    GmCamSetTarget(HERO);
    Frames(3);
    GmCamSetMode(CAM_MODE_FREE, 1);
    GmCamSetReverse(true);
    EXPECT_FALSE(GmCamGet()->reverse);
    GmCamSetMode(CAM_MODE_FREE, 0);
    GmCamSetReverse(true);
    EXPECT_TRUE(GmCamGet()->reverse);
    Coord3f eye, target;
    float fov;
    GmCamGetView(&eye, &target, &fov);
    EXPECT_EQ(eye.x, State().reverseEye.current.x);
    GmCamSetMode(CAM_MODE_FREE, 1);
    GmCamSetReverse(false);  // off always applies
    EXPECT_FALSE(GmCamGet()->reverse);
    GmCamSetMode(CAM_MODE_FREE, 0);
    // The focus: the followed agent and 0 clear it, another agent sets it.
    const CCamController* before = GmCamGet()->m_controller;
    GmCamToggleFocus(HERO);
    GmCamToggleFocus(0);
    EXPECT_EQ(GmCamGet()->m_controller, before);
    GmCamToggleFocus(OTHER);
    EXPECT_EQ(GmCamGet()->focusAgent, OTHER);
    // The follow camera turns toward the focus agent.
    Frames(40);
    EXPECT_NEAR(State().targetYaw, gmcamtest::Yaw(m_hero->m_position, {500, 400, 0}), 1e-4f);
    GmCamToggleFocus(OTHER);
    EXPECT_EQ(GmCamGet()->focusAgent, 0u);
    GmCamToggleFocus(OTHER);
    GmCamToggleFocus(HERO);
    EXPECT_EQ(GmCamGet()->focusAgent, 0u);
}

// A notch is 93.75 units within 25..900; zooming in to exactly 25 locks the
// first person (1..2), more than two quick steps out release it.
TEST_F(Camera, ZoomStepsAndTheFirstPersonLock) {
    GmCamSetTarget(HERO);
    Frames(1);
    GmCamZoom(1);
    EXPECT_FLOAT_EQ(State().targetDistance, 306.25f);
    EXPECT_FLOAT_EQ(State().distance, 306.25f);
    EXPECT_EQ(State().sinceZoom, 0.0f);
    GmCamZoom(-10);
    EXPECT_EQ(State().targetDistance, 900.0f);
    GmCamZoom(20);
    EXPECT_EQ(State().targetDistance, 25.0f);
    EXPECT_TRUE(GmCamGet()->firstPerson);
    Frames(1);
    EXPECT_EQ(State().minDistance, 1.0f);
    EXPECT_EQ(State().maxDistance, 2.0f);
    GmCamZoom(3);
    Frames(1);
    EXPECT_EQ(State().targetDistance, 1.0f);
    // Two steps out, gathered and decaying by half a step a second.
    GmCamZoom(-2);
    EXPECT_EQ(State().targetDistance, 1.0f);
    Frames(50, 0.1f);
    EXPECT_EQ(GmCamGet()->unlockSteps, 0.0f);
    EXPECT_TRUE(GmCamGet()->firstPerson);
    // Three quick ones: released at the next frame, back to the minimum of 25.
    GmCamZoom(-1);
    GmCamZoom(-1);
    GmCamZoom(-1);
    Frames(1);
    EXPECT_FALSE(GmCamGet()->firstPerson);
    EXPECT_EQ(State().minDistance, 25.0f);
    EXPECT_EQ(State().targetDistance, 25.0f);
}

// A unit of drag turns 0.0013962634 rad times the rotation speed; the mouse
// look's rate 1600 units a second.
TEST_F(Camera, DragTurning) {
    GmCamSetTarget(HERO);
    Frames(1);
    struct Case {
        float speed, dx, dy;
        bool invert;
    };
    const Case cases[] = {{1, 100, 0, false}, {1.5f, -40, 0, false}, {1, 0, 50, false}, {1, 0, 50, true},
                          {0.25f, 30, -20, false}};
    for (const Case& c : cases) {
        GmCamSetRotSpeed(c.speed);
        GmCamSetInvertY(c.invert);
        State().targetPitch = State().pitch = 0;
        const float yaw = State().targetYaw;
        const float delta[2] = {c.dx, c.dy};
        GmCamOnDrag(CAM_INPUT_ROTATE, delta);
        EXPECT_NEAR(State().targetYaw, GmCamWrapAngle(yaw - c.dx * 0.0013962634f * c.speed), 1e-5f);
        EXPECT_EQ(State().yaw, State().targetYaw);
        EXPECT_NEAR(State().targetPitch, (c.invert ? 1 : -1) * c.dy * 0.0013962634f * c.speed, 1e-6f);
        EXPECT_EQ(State().pitch, State().targetPitch);
        EXPECT_EQ(State().sinceTurn, 0.0f);
    }
    GmCamSetInvertY(false);
    GmCamSetRotSpeed(0);
    EXPECT_EQ(GmCamGetRotSpeed(), 0.001f);
    // At a rate of 1 the mouse look turns 2.234 rad a second.
    GmCamSetRotSpeed(1);
    const float yaw = State().targetYaw;
    const float rate[2] = {1, 0};
    GmCamSetTurnRate(rate);
    Frames(10, 0.1f);
    EXPECT_NEAR(GmCamWrapAngle(yaw - State().targetYaw), GmCamWrapAngle(1600 * 0.0013962634f), 1e-4f);
    const float still[2] = {0, 0};
    GmCamSetTurnRate(still);
}

// Dragging to zoom: 750 units a unit, slower when zooming in near the minimum.
TEST_F(Camera, DragZooming) {
    GmCamSetTarget(HERO);
    struct Case {
        float from, dy, to;
    };
    const Case cases[] = {{400, 0.1f, 325}, {100, 0.1f, 85}, {100, -0.1f, 175}, {250, 0.2f, 160}};
    for (const Case& c : cases) {
        State().targetDistance = c.from;
        State().sinceZoom = GMCAM_UNSET;
        const float delta[2] = {0, c.dy};
        GmCamOnDrag(CAM_INPUT_ZOOM, delta);
        EXPECT_FLOAT_EQ(State().targetDistance, c.to) << c.from << " " << c.dy;
        EXPECT_EQ(State().distance, State().targetDistance);
        EXPECT_EQ(State().sinceZoom, 0.0f);
    }
}

// The player's character fades from 65 units down to 55, where it is hidden.
TEST_F(Camera, ProximityFade) {
    CTestController* c = InstallTestController();
    struct Case {
        float distance;
        unsigned alpha;
        AgentId fadeAgent;
        bool hidden;
    };
    const Case cases[] = {
        {200, 255, 0, false},   {64.9f, 252, HERO, false}, {59, 102, HERO, false}, {55, 0, HERO, true},
        {50, 0, HERO, true},    {61, 153, HERO, false},    {65, 255, 0, false},    {300, 255, 0, false},
    };
    for (const Case& k : cases) {
        c->m_target = {200, 100, -300};
        c->m_eye = {200 - k.distance, 100, -300};
        Frames(1);
        EXPECT_EQ(m_hero->m_alpha, k.alpha) << k.distance;
        EXPECT_EQ(GmCamGet()->fadeAgent, k.fadeAgent) << k.distance;
        EXPECT_EQ((CharCliControlledGetFlags() & CHAR_CONTROLLED_HIDDEN_BY_CAMERA) != 0, k.hidden) << k.distance;
    }
    // While the high view's effect is on, the fade is left as it was.
    const GmCamEffectRecord high = {GMCAM_SKILL_HIGH_VIEW, 0, 5};
    GmCamOnEffectAdd(&high);
    c->m_eye = {200 - 55, 100, -300};
    Frames(1);
    EXPECT_EQ(m_hero->m_alpha, 255u);
    EXPECT_EQ(GmCamGet()->fadeAgent, 0u);
    GmCamOnEffectRemove(5);
    Frames(1);
    EXPECT_EQ(m_hero->m_alpha, 0u);
}

// Pair effects set the pair mode on the three pair missions only; removing any
// of them clears it.
TEST_F(Camera, PairEffects) {
    GmCamSetTarget(HERO);
    const GmCamEffectRecord a = {2310, 0, 1}, b = {2401, 0, 2}, c = {2410, 0, 3}, other = {2409, 0, 4};
    GmCamOnEffectAdd(&a);
    EXPECT_EQ(GmCamGetModeParam(CAM_MODE_PAIR), 0);  // no pair mission
    GmCamOnEffectRemove(1);
    MissionCliSetMission(687);
    GmCamOnEffectAdd(&other);
    EXPECT_EQ(GmCamGetModeParam(CAM_MODE_PAIR), 0);
    GmCamOnEffectAdd(&a);
    GmCamOnEffectAdd(&b);
    GmCamOnEffectAdd(&c);
    EXPECT_EQ(GmCamGetModeParam(CAM_MODE_PAIR), 1);
    EXPECT_EQ(GmCamGet()->kind, CAM_KIND_PAIR);
    GmCamOnEffectRemove(99);  // not held: nothing
    EXPECT_EQ(GmCamGetModeParam(CAM_MODE_PAIR), 1);
    GmCamOnEffectRemove(2);
    EXPECT_EQ(GmCamGetModeParam(CAM_MODE_PAIR), 0);  // a flag, not a count
    EXPECT_EQ(GmCamGet()->kind, CAM_KIND_FOLLOW);
    EXPECT_TRUE(GmCamHasEffect(2310));
    GmCamReset();
    EXPECT_FALSE(GmCamHasEffect(2310));
}

// The pair frames the followed character and its partner from 600..800 units,
// turned 11.5 degrees off their line.
TEST_F(Camera, PairFramesThePartner) {
    GmCamSetTarget(HERO);
    GmCamSetMode(CAM_MODE_PAIR, 1);
    GmCamNoteMove();
    State().sinceTurn = 5;
    State().sinceSelect = 5;
    State().sinceReset = 5;
    Frames(60);
    EXPECT_EQ(State().minDistance, 600.0f);
    EXPECT_EQ(State().maxDistance, 800.0f);
    const float line = gmcamtest::Yaw(m_hero->m_position, {500, 400, 0});
    EXPECT_NEAR(State().targetYaw, line - 0.2007129f, 1e-3f);
    EXPECT_NEAR(State().lookAt.goal.x, 350, 1e-2f);
}

TEST_F(Camera, Shake) {
    CTestController* c = InstallTestController();
    const Coord3f eye0 = c->m_eye, target0 = c->m_target;
    GmCamShake(10, 0.5f);
    for (int i = 0; i < 5; ++i) {
        const CamMapTest::View v = Frames(1, 0.08f);
        const Coord3f offset = v.eye - eye0;
        EXPECT_LE(std::fabs(offset.x), 5.0f);
        EXPECT_LE(std::fabs(offset.z), 5.0f);
        EXPECT_NEAR((v.target - target0).y, offset.y, 1e-4f);  // eye and target move together
    }
    const CamMapTest::View still = Frames(2, 0.1f);
    EXPECT_EQ(still.eye.x, eye0.x);
    // A smooth shake runs through its noise points; once over, they are cleared.
    GmCamShakeSmooth(20, 0.25f, 0.3f);
    EXPECT_EQ(GmCamGet()->smoothMark, 0.25f);
    const Coord3f p1 = GmCamGet()->noise[1];
    const CamMapTest::View smooth = Frames(1, 0.0f);
    EXPECT_NEAR(smooth.eye.x - eye0.x, p1.x, 1e-4f);  // at phase 0 the offset is the middle point
    Frames(4, 0.1f);
    EXPECT_EQ(GmCamGet()->shakeTime, 0.0f);
    Frames(1, 0.1f);
    EXPECT_EQ(GmCamGet()->smoothMark, 0.0f);
    EXPECT_EQ(GmCamGet()->noise[2].x, 0.0f);
    // Shakes come from the servers: ones of no number or no period are refused.
    CLogCapture log;
    GmCamShake(NAN, 1);
    GmCamShakeSmooth(5, 0, 1);
    GmCamShakeSmooth(5, 0.1f, INFINITY);
    EXPECT_EQ(GmCamGet()->shakeTime, 0.0f);
    EXPECT_EQ(log.Count(L"Camera: shake of amplitude"), 3u);
    // A long frame of a fast shake draws a few points, not one a period.
    GmCamShakeSmooth(5, 1e-6f, 10);
    Frames(1, 600);
    EXPECT_LT(GmCamGet()->smoothPhase, 1.0f);
}

// An eye straight above or below its target has no direction: the last view stands.
TEST_F(Camera, AViewStraightDownRepeatsTheLastOne) {
    CTestController* c = InstallTestController();
    const CamMapTest::View good = Frames(1);
    c->m_eye = {c->m_target.x, c->m_target.y, c->m_target.z - 500};
    const CamMapTest::View v = Frames(1);
    EXPECT_EQ(v.eye.x, good.eye.x);
    EXPECT_EQ(v.eye.y, good.eye.y);
    EXPECT_EQ(v.target.z, good.target.z);
    // A controller that produced nothing leaves the outputs alone.
    c->m_produce = false;
    Coord3f eye = {9, 9, 9}, target = {8, 8, 8};
    float fov = 1;
    GmCamUpdate(0.05f, &eye, &target, &fov);
    EXPECT_EQ(eye.x, 9.0f);
}

TEST_F(Camera, Settings) {
    GmCamSetFov(90);
    EXPECT_FLOAT_EQ(GmCamGetFov(), PI / 2);
    GmCamSetTarget(HERO);
    const CamMapTest::View v = Frames(60);
    EXPECT_NEAR(v.fov, PI / 2, 1e-4f);  // approached at 10 a second
    GmCamSetFov(75);
    GmCamSetRotSpeed(1.75f);
    EXPECT_EQ(GmCamGetRotSpeed(), 1.75f);
    GmCamSetUserHold(true);
    EXPECT_TRUE(GmCamIsUserHold());
    GmCamReset();
    EXPECT_FALSE(GmCamIsUserHold());  // the reset clears the hold, keeps the settings
    EXPECT_EQ(GmCamGetRotSpeed(), 1.75f);
}

TEST_F(Camera, DefaultView) {
    Coord3f eye, target;
    GmCamComputeDefaultView({200, 100, 0}, PI / 2, &eye, &target);
    EXPECT_NEAR(target.z, gmcamtest::Ground(200, 100) - 80, 0.1f);
    EXPECT_NEAR(Distance(eye, target), 400, 1e-2f);
    EXPECT_NEAR(eye.y, 100 - 400 * std::cos(0.224f), 1e-2f);
    EXPECT_NEAR(target.z - eye.z, 400 * std::sin(0.224f), 1e-2f);
}
