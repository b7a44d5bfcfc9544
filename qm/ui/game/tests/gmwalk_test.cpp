// The walk controller on a clock the tests move: what the keys, the buttons
// and the mouse look send through the character channel (as the stand-in
// game server reads it), the throttle of the repeated requests, the double
// taps, the about face, the turning rates, the cursor walk, the suspension
// and the camera modes the controller sets.
#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <set>
#include <vector>

#include "engine/gr/grxform.h"
#include "qm/char/cli/charclimove.h"
#include "qm/char/cli/charclimsg.h"
#include "qm/char/cli/tests/charclichannel.h"
#include "qm/ui/game/gmwalk.h"
#include "qm/ui/game/gmwalkint.h"
#include "qm/ui/game/gmwalktest.h"
#include "qm/ui/game/tests/gmcamtest.h"

namespace {

using gmcamtest::CamMapTest;
using gmcamtest::CTestController;
using gmcamtest::HERO;
using gmcamtest::PLAYER;
using Words = std::vector<uint32_t>;

const float X0 = 200, Y0 = 100;  // where the hero stands
const float TURN_RATE = 2.0943952f;

uint32_t F(float v) {
    return std::bit_cast<uint32_t>(v);
}
float Float(uint32_t bits) {
    return std::bit_cast<float>(bits);
}

unsigned s_now = 0;
std::set<unsigned> s_held;

class Walk : public CamMapTest {
protected:
    void SetUp() override {
        CamMapTest::SetUp();
        ASSERT_TRUE(m_channel.Ready());
        m_hero = AddAgent(HERO, X0, Y0, 1, 0, 80, true);
        AgentSetConnection(m_channel.Conn());
        s_now = 100000;
        s_held.clear();
        GmWalkTestSetClock([] { return s_now; });
        GmWalkTestSetHeldProc([](unsigned command) { return s_held.count(command) != 0; });
        // The camera looks east over the hero.
        CTestController* c = InstallTestController();
        c->m_eye = {X0 - 300, Y0, -300};
        c->m_target = {X0, Y0, -80};
        Frames(1);
        // The hero faces north; the keys face it the camera's way.
        const float north[2] = {0, 1};
        CharCliControlledSteer(north);
        GmWalkShutdown();
        GmWalkSetPlayer(PLAYER);
        m_channel.Sent();
    }
    void TearDown() override {
        GmWalkShutdown();
        GmWalkTestSetClock(nullptr);
        GmWalkTestSetHeldProc(nullptr);
        AgentSetConnection(nullptr);
        CamMapTest::TearDown();
    }

    static void Down(unsigned key) {
        bool handled = false;
        GmWalkKeyDown(key, &handled);
        EXPECT_TRUE(handled) << key;
        s_held.insert(key);
    }
    static void Up(unsigned key) {
        bool handled = false;
        s_held.erase(key);
        GmWalkKeyUp(key, &handled);
        EXPECT_TRUE(handled) << key;
    }
    // The clock moves on and the frame ticks.
    static void Tick(unsigned ms) {
        s_now += ms;
        GmWalkTick((float)ms / 1000);
    }
    // The server's word: the hero stands elsewhere now.
    static void Place(float x, float y) { gmcamtest::Move(HERO, x, y, 0, 0); }
    std::vector<Words> Sent() { return m_channel.Sent(); }
    // Only the messages of one id.
    std::vector<Words> Sent(uint32_t id) {
        std::vector<Words> out;
        for (Words& w : m_channel.Sent())
            if (!w.empty() && w[0] == id)
                out.push_back(w);
        return out;
    }
    // A move toward a point: the way is made a unit by the fast inverse
    // square root, good to 0.4%, so the point lies within 3.5 units of the exact one.
    static Words MoveTo(float x, float y, uint32_t kind = CHAR_MOVE_FORWARD) {
        return {CHAR_C_MOVE_TO_POINT, F(x), F(y), 0, kind};
    }
    static bool Near(const std::vector<Words>& got, const std::vector<Words>& want) {
        if (got.size() != want.size())
            return false;
        for (size_t i = 0; i < got.size(); ++i) {
            if (got[i].size() != want[i].size())
                return false;
            for (size_t j = 0; j < got[i].size(); ++j) {
                const bool point = got[i][0] == CHAR_C_MOVE_TO_POINT && (j == 1 || j == 2);
                if (point ? !(std::fabs(Float(got[i][j]) - Float(want[i][j])) <= 3.5f) : got[i][j] != want[i][j])
                    return false;
            }
        }
        return true;
    }
    static Words Stop(float x = X0, float y = Y0) { return {CHAR_C_STOP_ACTION, F(x), F(y), 0}; }
    // The view's projection, from the eye toward the target.
    static void Project(Coord3f eye, Coord3f target) {
        GrTransformIdentity(GR_TRANSFORM_VIEW);
        GrTransformIdentity(GR_TRANSFORM_PROJECTION);
        GrTransformLookAt(GR_TRANSFORM_VIEW, eye, target, {0, 0, -1});
        GrTransformPerspectiveFov(GR_TRANSFORM_PROJECTION, 1.2f, 48000, 4.0f / 3, GR_PERSPECTIVE_VERTICAL);
    }
    // Onto the hero from above and behind.
    static void ProjectOntoHero() {
        const float ground = gmcamtest::Ground(X0, Y0);
        Project({X0 - 400, Y0 - 400, ground - 400}, {X0, Y0, ground});
    }
    static bool Steering() { return GmCamGetModeParam(CAM_MODE_FOLLOW_STEER) != 0; }
    static float Heading() {
        float dir[2];
        CharCliControlledGetSteerDir(dir);
        return std::atan2(dir[1], dir[0]);
    }

    CCharChannel m_channel;
    AgentView* m_hero = nullptr;
};

}  // namespace

// The forward key walks the way the camera looks; release stops where the
// hero stands. The camera follows steering while the keys move the hero.
TEST_F(Walk, ForwardWalksTheCamerasWayAndReleaseStops) {
    Down(GMWALK_KEY_FORWARD);
    Tick(16);
    EXPECT_PRED2(Near, Sent(), std::vector<Words>{MoveTo(X0 + 768, Y0)});
    EXPECT_TRUE(Steering());
    EXPECT_NEAR(Heading(), 0, 1e-3);
    Tick(16);
    EXPECT_TRUE(Sent().empty());
    Up(GMWALK_KEY_FORWARD);
    Tick(16);
    EXPECT_EQ(Sent(), std::vector<Words>{Stop()});
    EXPECT_FALSE(Steering());
    Tick(16);
    EXPECT_TRUE(Sent().empty());
}

// While a key walks, the request is repeated only when the last target comes
// within 256 units or the way drifts from it, and never within 250 ms.
TEST_F(Walk, TheRepeatIsThrottled) {
    Down(GMWALK_KEY_FORWARD);
    Tick(10);
    ASSERT_PRED2(Near, Sent(), std::vector<Words>{MoveTo(X0 + 768, Y0)});
    // Within 256 units of the target: at 250 ms, not before.
    Place(X0 + 768 - 255, Y0);
    Tick(249);
    EXPECT_TRUE(Sent().empty());
    Tick(1);
    EXPECT_PRED2(Near, Sent(), std::vector<Words>{MoveTo(X0 + 768 - 255 + 768, Y0)});
    // Far from the target and straight at it: never again.
    Place(X0 + 100, Y0);
    for (unsigned i = 0; i < 20; ++i)
        Tick(100);
    EXPECT_TRUE(Sent().empty());
}

// A way that drifts from the last target is asked again: by a large angle
// from 250 ms, by a small one only from 500 ms.
TEST_F(Walk, DriftIsAskedAgain) {
    struct Case {
        float angle;
        unsigned firstMs;  // the age at which it is sent
    };
    const Case cases[] = {{0.6f, 250}, {0.1f, 500}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.angle);
        GmWalkReset();
        Place(X0, Y0);
        Tick(1000);
        Down(GMWALK_KEY_FORWARD);
        Tick(10);
        ASSERT_EQ(Sent().size(), 1u);
        const float way[2] = {std::cos(c.angle), std::sin(c.angle)};
        CharCliControlledSteer(way);
        Tick(c.firstMs - 1);
        EXPECT_TRUE(Sent(CHAR_C_MOVE_TO_POINT).empty());
        Tick(1);
        const std::vector<Words> sent = Sent();
        ASSERT_EQ(sent.size(), 1u);
        EXPECT_NEAR(Float(sent[0][1]), X0 + 768 * way[0], 3.5f);
        EXPECT_NEAR(Float(sent[0][2]), Y0 + 768 * way[1], 3.5f);
        Up(GMWALK_KEY_FORWARD);
        Tick(10);
        EXPECT_EQ(Sent(), std::vector<Words>{Stop()});
    }
}

// With the option on, forward twice within 0.2 s runs on; backward twice
// within 0.2 s turns about; slower taps do neither. Off, taps are plain presses.
TEST_F(Walk, DoubleTaps) {
    GmWalkSetDoubleTap(true);
    Down(GMWALK_KEY_FORWARD);
    Tick(50);
    Up(GMWALK_KEY_FORWARD);
    Tick(50);
    Down(GMWALK_KEY_FORWARD);  // 100 ms after the first: auto-run, the key itself off
    Up(GMWALK_KEY_FORWARD);
    Tick(16);
    Tick(1000);
    EXPECT_TRUE(Steering());  // still running with no key held
    Sent();
    bool handled = false;
    GmWalkKeyDown(GMWALK_KEY_AUTO_RUN, &handled);  // the auto-run key toggles it off
    Tick(16);
    EXPECT_EQ(Sent(), std::vector<Words>{Stop()});
    EXPECT_FALSE(Steering());

    // Taps 200 ms apart are two presses.
    Down(GMWALK_KEY_FORWARD);
    Up(GMWALK_KEY_FORWARD);
    Tick(200);
    Down(GMWALK_KEY_FORWARD);
    Up(GMWALK_KEY_FORWARD);
    Tick(16);
    EXPECT_FALSE(Steering());

    // Backward twice: an about face toward the camera, a step of 2.
    Down(GMWALK_KEY_BACKWARD);
    Up(GMWALK_KEY_BACKWARD);
    Tick(16);
    Sent();
    Down(GMWALK_KEY_BACKWARD);
    Up(GMWALK_KEY_BACKWARD);
    Tick(16);
    EXPECT_PRED2(Near, Sent(), std::vector<Words>{MoveTo(X0 - 2, Y0)});
    EXPECT_NEAR(std::fabs(Heading()), 3.14159265f, 1e-3);

    // Off: the second tap is a press like the first.
    GmWalkSetDoubleTap(false);
    Tick(1000);
    Down(GMWALK_KEY_FORWARD);
    Up(GMWALK_KEY_FORWARD);
    Down(GMWALK_KEY_FORWARD);
    Up(GMWALK_KEY_FORWARD);
    Tick(16);
    EXPECT_FALSE(Steering());
}

// The about face keeps the camera steering 500 ms; a held mouse button refuses it.
TEST_F(Walk, AboutFace) {
    Down(GMWALK_KEY_ABOUT_FACE);
    Up(GMWALK_KEY_ABOUT_FACE);
    Tick(16);
    EXPECT_PRED2(Near, Sent(), std::vector<Words>{MoveTo(X0 - 2, Y0)});
    EXPECT_TRUE(Steering());
    Tick(483);  // 499 ms after the ask
    EXPECT_TRUE(Steering());
    Tick(1);
    EXPECT_FALSE(Steering());

    GmWalkButtonsChanged(GMWALK_BUTTON_RIGHT, true);
    Down(GMWALK_KEY_ABOUT_FACE);
    Tick(16);
    EXPECT_TRUE(Sent(CHAR_C_MOVE_TO_POINT).empty());
    EXPECT_FALSE(Steering());
}

// Turning while walking starts at 0.425 of the full rate and steps up to it
// after a second; turning in place is always at the full rate of 120 degrees
// a second.
TEST_F(Walk, TurningRates) {
    Down(GMWALK_KEY_FORWARD);
    Down(GMWALK_KEY_TURN_PLUS);
    std::vector<float> rates;
    for (unsigned i = 0; i < 10; ++i) {
        Tick(125);
        for (const Words& w : Sent(CHAR_C_ROTATE))
            rates.push_back(Float(w[1]));
    }
    EXPECT_EQ(rates, (std::vector<float>{0.425f, 0.565f, 0.752f, 1.0f}));
    // 0.125 s a frame: four at 0.425, two at 0.565, two at 0.752, then the full rate.
    EXPECT_NEAR(Heading(), 0.125f * TURN_RATE * (4 * 0.425f + 2 * 0.565f + 2 * 0.752f + 2 * 1.0f), 1e-3);

    Up(GMWALK_KEY_FORWARD);
    Up(GMWALK_KEY_TURN_PLUS);
    Tick(16);
    const std::vector<Words> stop = Sent();
    ASSERT_EQ(stop.size(), 2u);
    EXPECT_EQ(stop[0], (Words{CHAR_C_ROTATE, F(0)}));
    EXPECT_EQ(stop[1][0], CHAR_C_STOP_ACTION);

    // In place: the full rate at once, the other way with the other key.
    const float start = Heading();
    Down(GMWALK_KEY_TURN_MINUS);
    Tick(250);
    EXPECT_EQ(Sent(), std::vector<Words>{(Words{CHAR_C_ROTATE, F(-1)})});
    Tick(250);
    EXPECT_NEAR(Heading(), start - 0.5f * TURN_RATE, 1e-3);
    EXPECT_TRUE(Steering());
    Up(GMWALK_KEY_TURN_MINUS);
    Tick(16);
    EXPECT_FALSE(Steering());
}

// The left button held 750 ms walks after the cursor, re-aimed every 100 ms;
// its release ends it with the hero facing the camera's way, stopped.
TEST_F(Walk, HoldingTheLeftButtonWalksAfterTheCursor) {
    ProjectOntoHero();
    const float centre[2] = {0, 0};
    GmWalkClickGround(centre);
    std::vector<Words> sent = Sent();
    ASSERT_EQ(sent.size(), 1u);
    ASSERT_EQ(sent[0][0], CHAR_C_MOVE_TO_GROUND_POINT);
    EXPECT_NEAR(Float(sent[0][1]), X0, 2);
    EXPECT_NEAR(Float(sent[0][2]), Y0, 2);

    Tick(749);
    EXPECT_TRUE(Sent().empty());
    EXPECT_EQ(GmCamGetModeParam(CAM_MODE_FOLLOW_FACING), 0);
    const float aside[2] = {0.5f, 0};  // right of the centre: the ground there
    GmWalkCursorMoved(aside);
    Place(X0 - 300, Y0 - 300);
    Tick(1);
    sent = Sent();
    ASSERT_EQ(sent.size(), 1u);
    EXPECT_EQ(sent[0][0], CHAR_C_MOVE_TO_POINT);
    EXPECT_NE(GmCamGetModeParam(CAM_MODE_FOLLOW_FACING), 0);
    Place(X0 - 310, Y0 - 300);
    Tick(99);
    EXPECT_TRUE(Sent().empty());
    Tick(1);
    EXPECT_EQ(Sent(CHAR_C_MOVE_TO_POINT).size(), 1u);

    GmWalkLeftButtonUp();
    EXPECT_EQ(Sent(), std::vector<Words>{Stop(X0 - 310, Y0 - 300)});
    EXPECT_EQ(GmCamGetModeParam(CAM_MODE_FOLLOW_FACING), 0);
    EXPECT_NEAR(Heading(), 0, 1e-3);  // the camera looks east
}

// Suspended, the held keys neither turn nor steer the hero; a key press, a
// button press or mouse look takes the keys back.
TEST_F(Walk, Suspension) {
    Down(GMWALK_KEY_TURN_PLUS);
    Tick(100);
    EXPECT_EQ(Sent(), std::vector<Words>{(Words{CHAR_C_ROTATE, F(1)})});
    const float before = Heading();
    GmWalkMoveToPoint({500, 600, 0, 0});
    EXPECT_EQ(Sent(), std::vector<Words>{(Words{CHAR_C_MOVE_TO_GROUND_POINT, F(500), F(600), 0, 0})});
    GmWalkMoveToPoint({500, 600, 0, 0});  // the same point is asked once
    Tick(100);
    Tick(100);
    EXPECT_TRUE(Sent().empty());
    EXPECT_NEAR(Heading(), before, 1e-6);

    GmWalkButtonsChanged(GMWALK_BUTTON_MIDDLE, true);
    Tick(100);
    EXPECT_NEAR(Heading(), before + 0.1f * TURN_RATE, 1e-3);
}

// Forward and backward, and the two side steps, each release gives the way
// back to the other key of the pair when it is still held.
TEST_F(Walk, ReleasingOneWayGoesTheOtherAtOnce) {
    Down(GMWALK_KEY_FORWARD);
    Tick(16);
    Down(GMWALK_KEY_BACKWARD);
    Tick(16);
    Up(GMWALK_KEY_BACKWARD);
    Tick(16);
    EXPECT_PRED2(Near, Sent(),
                 (std::vector<Words>{MoveTo(X0 + 768, Y0), MoveTo(X0 - 768, Y0, CHAR_MOVE_BACKWARD),
                                     MoveTo(X0 + 768, Y0)}));
    Up(GMWALK_KEY_FORWARD);
    Down(GMWALK_KEY_LATERAL_MINUS);
    Tick(16);
    Down(GMWALK_KEY_LATERAL_PLUS);
    Tick(16);
    Up(GMWALK_KEY_LATERAL_PLUS);
    Tick(16);
    EXPECT_PRED2(Near, Sent(),
                 (std::vector<Words>{MoveTo(X0, Y0 + 768, CHAR_MOVE_LATERAL_MINUS),
                                     MoveTo(X0, Y0 - 768, CHAR_MOVE_LATERAL_PLUS),
                                     MoveTo(X0, Y0 + 768, CHAR_MOVE_LATERAL_MINUS)}));
}

// A forward diagonal weighs forward twice, a backward one both alike; the
// camera looks east, the plus side is south (-y).
TEST_F(Walk, Diagonals) {
    const float r5 = std::sqrt(5.0f), r2 = std::sqrt(2.0f);
    const struct Case {
        unsigned a, b;
        float x, y;
        uint32_t kind;
    } cases[] = {
        {GMWALK_KEY_FORWARD, GMWALK_KEY_LATERAL_PLUS, 2 / r5, -1 / r5, CHAR_MOVE_FORWARD_PLUS},
        {GMWALK_KEY_FORWARD, GMWALK_KEY_LATERAL_MINUS, 2 / r5, 1 / r5, CHAR_MOVE_FORWARD_MINUS},
        {GMWALK_KEY_BACKWARD, GMWALK_KEY_LATERAL_PLUS, -1 / r2, -1 / r2, CHAR_MOVE_BACKWARD_PLUS},
        {GMWALK_KEY_BACKWARD, GMWALK_KEY_LATERAL_MINUS, -1 / r2, 1 / r2, CHAR_MOVE_BACKWARD_MINUS},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.kind);
        Down(c.a);
        Down(c.b);
        Tick(16);
        EXPECT_PRED2(Near, Sent(), std::vector<Words>{MoveTo(X0 + 768 * c.x, Y0 + 768 * c.y, c.kind)});
        Up(c.a);
        Up(c.b);
        Tick(16);
        EXPECT_EQ(Sent(), std::vector<Words>{Stop()});
    }
}

// Both buttons walk forward with no key; with the right button held the turn
// keys step sideways instead of turning.
TEST_F(Walk, TheButtonsWalkAndTheTurnKeysStrafe) {
    GmWalkButtonsChanged(GMWALK_BUTTON_RIGHT, true);
    Down(GMWALK_KEY_TURN_PLUS);
    Tick(16);
    EXPECT_PRED2(Near, Sent(), std::vector<Words>{MoveTo(X0, Y0 + 768, CHAR_MOVE_LATERAL_MINUS)});
    Up(GMWALK_KEY_TURN_PLUS);
    Tick(16);
    EXPECT_EQ(Sent(), std::vector<Words>{Stop()});
    EXPECT_NEAR(Heading(), 0, 1e-3);  // no turn

    GmWalkBeginCursorWalk();  // the left button as well
    GmWalkButtonsChanged(GMWALK_BUTTON_LEFT | GMWALK_BUTTON_RIGHT, true);
    Tick(16);
    EXPECT_PRED2(Near, Sent(), std::vector<Words>{MoveTo(X0 + 768, Y0)});
    Down(GMWALK_KEY_TURN_MINUS);
    Tick(16);
    const float r5 = std::sqrt(5.0f);
    EXPECT_PRED2(Near, Sent(),
                 std::vector<Words>{MoveTo(X0 + 768 * 2 / r5, Y0 - 768 / r5, CHAR_MOVE_FORWARD_PLUS)});
    GmWalkButtonsChanged(0, false);
    GmWalkLeftButtonUp();
    Up(GMWALK_KEY_TURN_MINUS);
    Tick(16);
    EXPECT_EQ(Sent(), std::vector<Words>{Stop()});
}

// Mouse look steers the hero by the vector about the camera's way, at most
// once in 16 ms; a zero vector ends it with a stop.
TEST_F(Walk, MouseLookTurns) {
    const float ahead[2] = {0, 1}, right[2] = {1, 0}, none[2] = {0, 0};
    GmWalkSuspend();
    GmWalkSetMouseLook(ahead);  // takes the keys back from the suspension as well
    Tick(16);
    EXPECT_PRED2(Near, Sent(), std::vector<Words>{MoveTo(X0 + 768, Y0)});
    EXPECT_NE(GmCamGetModeParam(CAM_MODE_FOLLOW_HOLD), 0);
    GmWalkSetMouseLook(right);
    Tick(15);
    EXPECT_TRUE(Sent().empty());
    Tick(1);
    EXPECT_PRED2(Near, Sent(), std::vector<Words>{MoveTo(X0, Y0 - 768)});
    GmWalkSetMouseLook(none);
    Tick(16);
    EXPECT_EQ(Sent(), std::vector<Words>{Stop()});
    EXPECT_EQ(GmCamGetModeParam(CAM_MODE_FOLLOW_HOLD), 0);
    EXPECT_NEAR(Heading(), 0, 1e-3);

    // A vector of no number is no vector.
    const float bad[2] = {std::nanf(""), 1};
    GmWalkSetMouseLook(bad);
    Tick(16);
    EXPECT_TRUE(Sent().empty());
    EXPECT_EQ(GmCamGetModeParam(CAM_MODE_FOLLOW_HOLD), 0);
}

// The cursor walk waits for the cursor to move with the left button down; a
// move of under half a pixel is none.
TEST_F(Walk, CursorWalkStartsWithTheCursor) {
    ProjectOntoHero();
    GmWalkBeginCursorWalk();
    const float still[2] = {0.0005f, 0}, moved[2] = {0.01f, 0};
    GmWalkCursorMoved(still);
    Tick(1000);
    EXPECT_TRUE(Sent().empty());
    GmWalkCursorMoved(moved);
    Tick(749);
    EXPECT_TRUE(Sent().empty());
    Tick(1);
    const std::vector<Words> sent = Sent();
    ASSERT_EQ(sent.size(), 1u);
    EXPECT_EQ(sent[0][0], CHAR_C_MOVE_TO_POINT);
    // Another button ends it, the hero stopped.
    GmWalkButtonsChanged(GMWALK_BUTTON_MIDDLE, true);
    EXPECT_EQ(Sent(), std::vector<Words>{Stop()});
    EXPECT_EQ(GmCamGetModeParam(CAM_MODE_FOLLOW_FACING), 0);
}

// Clicks that meet no ground send nothing; the game master's keys send map points.
TEST_F(Walk, GroundPointsAndTheGameMastersKeys) {
    const float ground = gmcamtest::Ground(X0, Y0);
    Project({X0, Y0, ground - 100}, {X0 + 100, Y0, ground - 10000});  // at the sky
    const float centre[2] = {0, 0};
    GmWalkClickGround(centre);
    GmWalkGmMoveToCursor(centre);
    EXPECT_TRUE(Sent().empty());

    ProjectOntoHero();
    GmWalkGmMoveToCursor(centre);
    std::vector<Words> sent = Sent();
    ASSERT_EQ(sent.size(), 1u);
    EXPECT_EQ(sent[0][0], CHAR_C_MOVE_TO_MAP_POINT);
    EXPECT_NEAR(Float(sent[0][1]), X0, 2);
    GmWalkGmMoveToStart(1000);  // no such start
    EXPECT_TRUE(Sent().empty());
}

TEST_F(Walk, NothingWithoutAPlayerOrOtherKeys) {
    bool handled = true;
    GmWalkKeyDown(GMWALK_KEY_CAMERA_HOLD, &handled);
    EXPECT_FALSE(handled);
    GmWalkKeyUp(300, &handled);
    EXPECT_FALSE(handled);

    GmWalkSetPlayer(0);
    Down(GMWALK_KEY_FORWARD);
    Tick(16);
    const float centre[2] = {0, 0};
    GmWalkClickGround(centre);
    GmWalkMoveToPoint({0, 0, 0, 0});
    EXPECT_TRUE(Sent().empty());
    EXPECT_FALSE(Steering());

    // A player whose character has no view yet.
    CharCliPlayerSetAgent(PLAYER, 77);
    GmWalkSetPlayer(PLAYER);
    Down(GMWALK_KEY_FORWARD);
    Tick(16);
    EXPECT_TRUE(Sent().empty());
}

// The turn keys turn a character that moves by something else only while
// the keys move it too.
TEST_F(Walk, TurningInPlaceWaitsForTheCharacterToStand) {
    m_hero->m_velocity = {50, 0, 0};
    Down(GMWALK_KEY_TURN_PLUS);
    Tick(100);
    EXPECT_TRUE(Sent().empty());
    EXPECT_NEAR(Heading(), gmcamtest::PI / 2, 1e-6);
    EXPECT_FALSE(Steering());
    Down(GMWALK_KEY_FORWARD);
    Tick(100);
    EXPECT_EQ(Sent(CHAR_C_ROTATE), std::vector<Words>{(Words{CHAR_C_ROTATE, F(0.425f)})});
    m_hero->m_velocity = {0, 0, 0};
}
