// The camera state on its own (no map loaded): the pitch curve, the limits,
// the smoothing of values and points, and the frame's placing of the eyes.
#include <gtest/gtest.h>

#include <cmath>

#include "base/rtl/prop.h"
#include "qm/char/cli/charcliagent.h"
#include "qm/mission/cli/missioncli.h"
#include "qm/param/param.h"
#include "qm/pref/pref.h"
#include "qm/ui/game/gmcamint.h"
#include "qm/ui/game/tests/gmcamtest.h"

namespace {

using gmcamtest::DEG;
using gmcamtest::PI;

class CamState : public testing::Test {
protected:
    void SetUp() override {
        ASSERT_FALSE(MapIsCreated());
        ParamSetFlag(PARAM_FLAG_PREFRESETLOCAL, 1);  // the defaults: no local file here
        PrefInit();
        GmCamSetFov(75);
        GmCamStateReset(&s);
    }
    // Frames that leave the terrain alone.
    void Frames(unsigned count, float seconds, Coord3f lookAt, const float direction[2], float rate = 6) {
        for (unsigned i = 0; i < count; ++i)
            GmCamStateUpdate(&s, seconds, rate, lookAt, direction, GmCamGetFov());
    }
    GmCamState s;
};

const float EAST[2] = {1, 0}, NORTH[2] = {0, 1};

}  // namespace

TEST_F(CamState, PitchCurve) {
    struct Case {
        float distance, degrees;
    };
    const Case cases[] = {
        {0, -22.5f},  // before the curve starts
        {25, -22.5f}, {100, -3.29f}, {400, 15.16f}, {900, 30}, {2000, 30},
    };
    for (const Case& c : cases)
        EXPECT_NEAR(GmCamStatePitchForDistance(&s, c.distance) / DEG, c.degrees, 0.01f) << c.distance;
    // The revolve's and the observer's curve from 150: a distance before it
    // gives the curve's start.
    s.minPitch = 0.2617994f;
    s.maxPitch = 0.7853982f;
    s.curveMinDist = 150;
    s.curveMaxDist = 700;
    EXPECT_NEAR(GmCamStatePitchForDistance(&s, 25) / DEG, 15, 1e-4f);
    EXPECT_NEAR(GmCamStatePitchForDistance(&s, 700) / DEG, 45, 1e-4f);
}

TEST_F(CamState, AnglesTheShorterWay) {
    struct Case {
        float angle, wrapped;
    };
    const Case wraps[] = {{0, 0}, {PI, PI}, {-PI, -PI}, {4, 4 - 2 * PI}, {-4, 2 * PI - 4}, {10, 10 - 4 * PI}};
    for (const Case& c : wraps)
        EXPECT_NEAR(GmCamWrapAngle(c.angle), c.wrapped, 1e-5f) << c.angle;
    // From 170 degrees to -170 the way lies through 180, not through 0.
    float delta = 0;
    const float halfway = GmCamApproachAngle(170 * DEG, -170 * DEG, 1, 0.5f, &delta);
    EXPECT_NEAR(halfway, 180 * DEG, 1e-5f);
    EXPECT_NEAR(delta, 10 * DEG, 1e-5f);
    EXPECT_NEAR(GmCamApproachAngle(-170 * DEG, 170 * DEG, 1, 0.5f), 180 * DEG, 1e-5f);
    // The fraction is rate x seconds, at most the whole way.
    EXPECT_FLOAT_EQ(GmCamApproach(10, 20, 6, 0.05f), 13);
    EXPECT_FLOAT_EQ(GmCamApproach(10, 20, 6, 1), 20);
    EXPECT_FLOAT_EQ(GmCamApproach(10, 20, 6, -1), 10);
}

TEST_F(CamState, TurnsAndZoomsWithinTheirLimits) {
    s.targetYaw = s.yaw = 3;
    GmCamStateTurnYaw(&s, 0.5f, false);
    EXPECT_NEAR(s.targetYaw, 3.5f - 2 * PI, 1e-5f);
    EXPECT_NEAR(s.yaw, 3 - 2 * PI, 1e-5f);  // unwrapped next to its target
    GmCamStateTurnYaw(&s, -0.25f, true);
    EXPECT_EQ(s.yaw, s.targetYaw);
    // The free pitch stops at 54 degrees either way.
    s.pitchMode = CAM_PITCH_FROM_DISTANCE;
    GmCamStateTurnPitch(&s, 2, false);
    EXPECT_EQ(s.pitchMode, CAM_PITCH_FREE);
    EXPECT_FLOAT_EQ(s.targetPitch, 0.9424779f);
    EXPECT_NE(s.pitch, s.targetPitch);
    GmCamStateTurnPitch(&s, -5, true);
    EXPECT_FLOAT_EQ(s.targetPitch, -0.9424779f);
    EXPECT_EQ(s.pitch, s.targetPitch);
    // Zoom within 25..900.
    GmCamStateZoomBy(&s, 1000, false);
    EXPECT_EQ(s.targetDistance, 900.0f);
    EXPECT_EQ(s.distance, 400.0f);
    GmCamStateZoomBy(&s, -5000, true);
    EXPECT_EQ(s.targetDistance, 25.0f);
    EXPECT_EQ(s.distance, 25.0f);
    // Only a persisting state keeps its targets.
    EXPECT_EQ(s.persistDistance, 400.0f);
    s.flags |= CAM_FLAG_PERSIST;
    GmCamStateZoomBy(&s, 100, false);
    GmCamStateFaceDirection(&s, NORTH);
    EXPECT_EQ(s.persistDistance, 125.0f);
    EXPECT_FLOAT_EQ(s.m_persistentAngle, PI / 2);
    EXPECT_FLOAT_EQ(s.persistPitch, -0.9424779f);
}

// A goal that jumps 500 units or more is taken at once; nearer ones are followed.
TEST_F(CamState, DampedPointsSnapOnTeleports) {
    GmCamDampedPoint p = {GMCAM_UNSET_POINT, GMCAM_UNSET_POINT};
    GmCamDampedPointUpdate(&p, 0.05f, GMCAM_UNSET, 10, {100, 0, 0}, true);
    EXPECT_EQ(p.current.x, 100.0f);  // from unset: a jump
    GmCamDampedPointUpdate(&p, 0.05f, GMCAM_UNSET, 10, {599.9f, 0, 0}, true);
    EXPECT_NEAR(p.current.x, 100 + 499.9f * 0.5f, 1e-3f);
    EXPECT_EQ(p.goal.x, 599.9f);
    GmCamDampedPointUpdate(&p, 0.05f, GMCAM_UNSET, 10, {599.9f, 500, 0}, true);
    EXPECT_EQ(p.current.x, 599.9f);
    EXPECT_EQ(p.current.y, 500.0f);
    // Without the snap the point follows, at most maxSpeed a second.
    GmCamDampedPointUpdate(&p, 0.1f, 100, 10, {599.9f, 2500, 0}, false);
    EXPECT_NEAR(p.current.y, 510, 0.1f);
    EXPECT_EQ(p.goal.y, 2500.0f);
}

TEST_F(CamState, TheFirstFrameTakesItsYawFromTheDirection) {
    Frames(1, 0.05f, {0, 0, -500}, NORTH);
    EXPECT_FLOAT_EQ(s.targetYaw, PI / 2);
    EXPECT_FLOAT_EQ(s.yaw, PI / 2);
    EXPECT_FLOAT_EQ(s.m_persistentAngle, PI / 2);
    // The eye 400 back along the yaw, its pitch on the way from 0 to 0.224 rad
    // (0.3 of it in the frame); the points start where they are.
    EXPECT_NEAR(s.eye.current.x, 0, 1e-3f);
    EXPECT_NEAR(s.eye.current.y, -400 * std::cos(0.224f * 0.3f), 0.01f);
    EXPECT_LT(s.eye.current.z, -500);
    EXPECT_EQ(s.lookAt.current.z, -500.0f);
    EXPECT_FLOAT_EQ(s.sinceReset, 0.05f);
    // A later reset forgets the yaw, and the next frame takes it anew.
    GmCamStateReset(&s);
    Frames(1, 0.05f, {0, 0, -500}, EAST);
    EXPECT_FLOAT_EQ(s.targetYaw, PI / 2);  // the target yaw is kept
    EXPECT_FLOAT_EQ(s.m_persistentAngle, PI / 2);
}

// A rate of 6 after another is regained by the fraction of each frame's
// seconds; any other rate applies at once.
TEST_F(CamState, Rates) {
    Frames(1, 0.1f, {0, 0, -500}, EAST, 0.2f);
    EXPECT_FLOAT_EQ(s.rate, 0.2f);
    Frames(1, 0.1f, {0, 0, -500}, EAST, 6);
    EXPECT_FLOAT_EQ(s.rate, 0.2f + 0.1f * 5.8f);
    Frames(1, 0.1f, {0, 0, -500}, EAST, 6);
    EXPECT_FLOAT_EQ(s.rate, 0.78f + 0.1f * 5.22f);
    Frames(1, 0.1f, {0, 0, -500}, EAST, 8);
    EXPECT_FLOAT_EQ(s.rate, 8);
}

// The look-at point stays 20 units above the zero level, and an eye that
// would be lower lifts all three points together.
TEST_F(CamState, LookAtAndEyesAboveTheZeroLevel) {
    Frames(1, 0.05f, {0, 0, 0}, EAST);
    EXPECT_EQ(s.lookAt.current.z, -20.0f);
    // Looking up from below: both eyes under -20, lifted by the lower one's depth.
    GmCamStateReset(&s);
    s.targetPitch = s.pitch = -0.3f;
    s.targetDistance = s.distance = 100;
    s.flags |= CAM_FLAG_NO_SIGHT_PULL;
    Frames(1, 0.05f, {0, 0, -30}, EAST);
    const float drop = 100 * std::sin(0.3f);  // the eyes' depth below the look-at point
    EXPECT_NEAR(s.eye.current.z, -20, 1e-3f);
    EXPECT_NEAR(s.reverseEye.current.z, -20, 1e-3f);
    EXPECT_NEAR(s.lookAt.current.z, -20 - drop, 1e-3f);
}

// Looking up at -10 degrees from 400 units the eye may sit at most 60 units
// below the look-at point: 60 / sin 10 degrees, but never nearer than the minimum.
TEST_F(CamState, FreePitchBelowTheLookAtPoint) {
    s.targetPitch = s.pitch = -10 * DEG;
    Frames(1, 0.05f, {0, 0, -5000}, EAST);
    EXPECT_NEAR(s.distance, 345.5f, 0.1f);
    EXPECT_NEAR(s.lookAt.current.z - s.eye.current.z, -60, 0.01f);
    s.minDistance = 380;
    Frames(1, 0.05f, {0, 0, -5000}, EAST);
    EXPECT_EQ(s.distance, 380.0f);
}

TEST_F(CamState, AutomaticTurningWaitsASecondAfterTurnsAndResets) {
    s.sinceTurn = 5;
    s.sinceReset = 0.5f;
    EXPECT_TRUE(GmCamStateAutoTurnBlocked(&s));
    s.sinceReset = 1;
    EXPECT_FALSE(GmCamStateAutoTurnBlocked(&s));
    s.sinceTurn = 0.99f;
    EXPECT_TRUE(GmCamStateAutoTurnBlocked(&s));
}

// Within a degree of the controlled character's steering, the difference
// taken the shorter way; exactly a degree counts as within.
TEST_F(CamState, YawOnTheCharacter) {
    MissionCliSetPlayerId(gmcamtest::PLAYER);
    CharCliPlayerSetAgent(gmcamtest::PLAYER, gmcamtest::HERO);
    const float steer[2] = {std::cos(PI - 0.002f), std::sin(PI - 0.002f)};
    CharCliControlledSteer(steer);
    struct Case {
        float targetYaw;
        bool on;
    };
    const Case cases[] = {{PI - 0.002f, true},
                          {PI - 0.002f - 0.017453292f, true},
                          {PI - 0.002f - 0.0175f, false},
                          {-PI + 0.01f, true},  // across the half turn
                          {-PI + 0.02f, false}};
    for (const Case& c : cases) {
        s.targetYaw = c.targetYaw;
        EXPECT_EQ(GmCamStateYawOnCharacter(&s), c.on) << c.targetYaw;
    }
    CharCliPlayerClearAll();
    MissionCliSetPlayerId(0);
}
