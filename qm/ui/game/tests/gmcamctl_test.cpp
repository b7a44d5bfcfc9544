// The controllers: the cinematic's hand-over, the revolve, the free camera's
// keys and speeds, which input each one takes, the idle zoom, the observers,
// and what an agent's view at a point of no use does to the follow camera.
#include <gtest/gtest.h>

#include <cmath>
#include <cwchar>
#include <string>
#include <vector>

#include "base/rtl/tests/logcapture.h"
#include "engine/text/text.h"
#include "qm/cinematic/cli/cinematiccli.h"
#include "qm/comm/commcli.h"
#include "qm/ui/game/gmcamint.h"
#include "qm/ui/game/tests/gmcamtest.h"

namespace {

using gmcamtest::CamMapTest;
using gmcamtest::CTestController;
using gmcamtest::DEG;
using gmcamtest::Distance;
using gmcamtest::HERO;
using gmcamtest::PI;

class Controllers : public CamMapTest {
protected:
    void SetUp() override {
        CamMapTest::SetUp();
        m_hero = AddAgent(HERO, 200, 100, 1, 0, 80, true);
        GmCamSetTarget(HERO);
        Frames(2);
    }
    void TearDown() override {
        CinematicCliSetCamera(0, nullptr);
        CamMapTest::TearDown();
    }
    AgentView* m_hero = nullptr;
};

const CinematicCliShot SHOT = {0.1f, {0, -300, -600}, {200, 100, -400}, 0.9f, false};

}  // namespace

// The script's end clears the cinematic mode once the controller's update has
// returned: the frame shows the script's last view, and the follow camera
// takes over from there.
TEST_F(Controllers, TheCinematicEndsAfterItsUpdate) {
    ASSERT_TRUE(CinematicCliSetCamera(1, &SHOT));
    GmCamSetMode(CAM_MODE_CINEMATIC, 1);
    ASSERT_EQ(GmCamGet()->kind, CAM_KIND_CINEMATIC);
    const CamMapTest::View during = Frames(1, 0.05f);
    EXPECT_EQ(during.eye.y, SHOT.eye.y);
    EXPECT_EQ(during.fov, SHOT.fov);
    EXPECT_EQ(GmCamGetModeParam(CAM_MODE_CINEMATIC), 1);
    // Turn and zoom input is ignored.
    const float drag[2] = {300, 40};
    GmCamOnDrag(CAM_INPUT_ROTATE, drag);
    GmCamZoom(2);
    EXPECT_EQ(State().targetDistance, 400.0f);
    const CamMapTest::View last = Frames(1, 0.1f);
    EXPECT_EQ(last.eye.y, SHOT.eye.y);
    EXPECT_EQ(last.target.x, SHOT.target.x);
    EXPECT_EQ(GmCamGetModeParam(CAM_MODE_CINEMATIC), 0);
    EXPECT_EQ(GmCamGet()->kind, CAM_KIND_FOLLOW);
    ASSERT_TRUE(GmCamGet()->m_controller);
    // The points move on from the cinematic's view at 10 a second, the field
    // of view back toward the setting.
    const CamMapTest::View next = Frames(1, 0.05f);
    EXPECT_NE(next.eye.y, SHOT.eye.y);
    EXPECT_GT(std::fabs(next.eye.y - SHOT.eye.y), 0);
    EXPECT_NEAR(next.fov, SHOT.fov + 0.5f * (GmCamGetFov() - SHOT.fov), 1e-4f);
}

// A frame with both flags blends and ends the cinematic.
TEST_F(Controllers, ABlendThatEnds) {
    CinematicCliShot blend = SHOT;
    blend.blend = true;
    blend.eye = {150, 50, -500};
    blend.seconds = 0.05f;
    ASSERT_TRUE(CinematicCliSetCamera(1, &blend));
    const Coord3f before = State().eye.current;
    GmCamSetMode(CAM_MODE_CINEMATIC, 1);
    const CamMapTest::View v = Frames(1, 0.05f);
    EXPECT_EQ(GmCamGetModeParam(CAM_MODE_CINEMATIC), 0);
    EXPECT_NE(v.eye.x, blend.eye.x);  // on its way round the look-at point, not there yet
    EXPECT_NE(v.eye.x, before.x);
    EXPECT_EQ(State().lookAt.goal.x, blend.target.x);
}

// Nothing may replace the controller while its update runs.
void UpdateWithARebuildInside() {
    GmCamReset();
    CTestController* c = new CTestController;
    c->m_onUpdate = [] { GmCamSetMode(CAM_MODE_FREE, 1); };
    GmCamGet()->m_controller = c;
    Coord3f eye;
    Coord3f target;
    float fov;
    GmCamUpdate(0.05f, &eye, &target, &fov);
}

TEST(ControllersDeath, NoRebuildInsideAnUpdate) {
    EXPECT_DEATH(UpdateWithARebuildInside(), "updating");
}

// While the character is dead the camera circles it at 0.04 rad a second on
// the curve of 150..700 units, until the player turns or zooms.
TEST_F(Controllers, Revolve) {
    GmCamSetMode(CAM_MODE_REVOLVE, 1);
    EXPECT_EQ(State().minDistance, 150.0f);
    EXPECT_EQ(State().pitchMode, CAM_PITCH_FROM_DISTANCE);
    EXPECT_EQ(State().targetDistance, 700.0f);
    const float yaw = State().targetYaw;
    Frames(10, 0.1f);
    EXPECT_NEAR(std::fabs(GmCamWrapAngle(State().targetYaw - yaw)), 0.04f, 1e-5f);
    EXPECT_NEAR(State().targetPitch, 45 * DEG, 1e-4f);
    // The look-at point rises to 0.92 of the height, 100 units a second at most.
    EXPECT_NEAR(State().targetHeight, -73.6f, 1e-3f);
    const float drag[2] = {0, 10};
    GmCamOnDrag(CAM_INPUT_ROTATE, drag);
    EXPECT_EQ(State().pitchMode, CAM_PITCH_FREE);
    const float stopped = State().targetYaw;
    Frames(10, 0.1f);
    EXPECT_EQ(State().targetYaw, stopped);
    GmCamSetMode(CAM_MODE_REVOLVE, 0);
    EXPECT_EQ(State().minDistance, 25.0f);
}

// The free camera accelerates from 50 to 5000 units a second at 1750 a
// second (times the scale) and brakes at 3500 back to 50.
TEST_F(Controllers, FreeCameraSpeeds) {
    GmCamSetMode(CAM_MODE_FREE, 1);
    State().targetPitch = State().pitch = 0;  // level: the flight stays clear of the height limit
    Frames(40, 0.1f);
    auto step = [&] {
        const Coord3f before = State().lookAt.goal;
        Frames(1, 0.1f);
        return Distance(State().lookAt.goal, before) / 0.1f;
    };
    bool handled = false;
    GmCamFreeKeyDown('W', &handled);
    EXPECT_TRUE(handled);
    EXPECT_EQ(GmCamFreeGetKeys(), GMCAM_FREE_FORWARD);
    std::vector<float> speeds;
    for (int i = 0; i < 32; ++i)
        speeds.push_back(step());
    const float expected[] = {50, 225, 400, 575};
    for (int i = 0; i < 4; ++i)
        EXPECT_NEAR(speeds[i], expected[i], 0.5f) << i;
    EXPECT_NEAR(speeds.back(), 5000, 1);  // the top after 2.83 s
    GmCamFreeKeyUp('W', &handled);
    EXPECT_EQ(GmCamFreeGetKeys(), 0u);
    EXPECT_NEAR(step(), 0, 1e-3f);  // no key: the point stays while the speed falls
    for (int i = 0; i < 15; ++i)
        step();
    GmCamFreeKeyDown('W', &handled);
    EXPECT_NEAR(step(), 50, 0.5f);  // back at the start
    GmCamFreeKeyUp('W', &handled);
    // Key 7 three times: the scale 0.421875; key 8 undoes it.
    for (int i = 0; i < 3; ++i)
        GmCamFreeKeyDown(7, &handled);
    EXPECT_EQ(GmCamFreeGetSpeedScale(), 0.421875f);
    for (int i = 0; i < 3; ++i)
        GmCamFreeKeyDown(8, &handled);
    EXPECT_EQ(GmCamFreeGetSpeedScale(), 1.0f);
    GmCamSetMode(CAM_MODE_FREE, 0);
}

TEST_F(Controllers, FreeCameraKeys) {
    struct Case {
        unsigned key;
        bool handledDown, handledUp;
        uint32_t down;
    };
    const Case cases[] = {
        {87, true, true, GMCAM_FREE_FORWARD},   {83, true, true, GMCAM_FREE_BACK},
        {65, true, true, GMCAM_FREE_SIDE_POS},  {68, true, true, GMCAM_FREE_SIDE_NEG},
        {27, true, true, GMCAM_FREE_UP},        {26, true, true, GMCAM_FREE_DOWN},
        {81, true, true, GMCAM_FREE_YAW_POS},   {69, true, true, GMCAM_FREE_YAW_NEG},
        {50, true, true, GMCAM_FREE_PITCH_POS}, {90, true, true, GMCAM_FREE_PITCH_NEG},
        {0, false, false, GMCAM_FREE_PRINT},    {91, false, false, 0},
        {'B', false, false, 0},                 {13, false, false, 0},
    };
    for (const Case& c : cases) {
        bool handled = !c.handledDown;
        GmCamFreeKeyDown(c.key, &handled);
        EXPECT_EQ(handled, c.handledDown) << c.key;
        EXPECT_EQ(GmCamFreeGetKeys(), c.down) << c.key;
        handled = !c.handledUp;
        GmCamFreeKeyUp(c.key, &handled);
        EXPECT_EQ(handled, c.handledUp) << c.key;
        EXPECT_EQ(GmCamFreeGetKeys(), 0u) << c.key;
    }
    // Opposite keys clear each other: W after S moves forward only.
    bool handled;
    GmCamFreeKeyDown('S', &handled);
    GmCamFreeKeyDown('W', &handled);
    EXPECT_EQ(GmCamFreeGetKeys(), GMCAM_FREE_FORWARD);
    GmCamFreeKeyUp('W', &handled);
    bool up = true;
    GmCamFreeKeyUp(7, &up);
    EXPECT_FALSE(up);
}

namespace {

std::vector<std::wstring> g_lines;

int ChatProc(const FrameMsgHdr* hdr, void* p1, void* p2) {
    if (hdr->msgId == COMM_MSG_LOCAL_TEXT) {
        const CommCliTextMsg* m = (const CommCliTextMsg*)p1;
        g_lines.push_back(std::to_wstring(m->channel) + L":" + m->text);
    }
    return FrameDefProc(hdr, p1, p2);
}

}  // namespace

// The print key posts the view once a press into the chat, on channel 10.
TEST_F(Controllers, FreeCameraPrintsItsView) {
    g_lines.clear();
    const FrameId listener = FrameCreate(0, FRAME_STYLE_HIDDEN, 0, ChatProc, 0);
    FrameRegisterBroadcast(listener, COMM_MSG_LOCAL_TEXT);
    GmCamSetMode(CAM_MODE_FREE, 1);
    bool handled;
    GmCamFreeKeyDown(0, &handled);
    Frames(3);
    GmCamFreeKeyUp(0, &handled);
    Frames(1);
    ASSERT_EQ(g_lines.size(), 1u);
    EXPECT_EQ(g_lines[0].rfind(L"10:", 0), 0u);
    EXPECT_NE(g_lines[0].find(L"TargetPos: ("), std::wstring::npos);
    EXPECT_NE(g_lines[0].find(L"    ViewDistance: ("), std::wstring::npos);
    EXPECT_NE(g_lines[0].find(L"    Fov: (75)"), std::wstring::npos);
    EXPECT_TRUE(TextValidateCoded(g_lines[0].c_str() + 3));
    GmCamSetMode(CAM_MODE_FREE, 0);
}

// The hold camera ignores the wheel and turns by any drag (smoothly) while no
// focus agent is set; the facing camera and the cinematic take neither.
TEST_F(Controllers, WhichInputEachTakes) {
    const float drag[2] = {100, 0};
    GmCamSetMode(CAM_MODE_FOLLOW_HOLD, 1);
    const float yaw = State().targetYaw;
    GmCamZoom(2);
    EXPECT_EQ(State().targetDistance, 400.0f);
    GmCamOnDrag(CAM_INPUT_ZOOM, drag);
    EXPECT_NEAR(State().targetYaw, GmCamWrapAngle(yaw - 100 * 0.0013962634f), 1e-5f);
    EXPECT_NE(State().yaw, State().targetYaw);
    GmCamSetMode(CAM_MODE_FOLLOW_HOLD, 0);
    GmCamSetMode(CAM_MODE_FOLLOW_FACING, 1);
    const float facing = State().targetYaw;
    GmCamOnDrag(CAM_INPUT_ROTATE, drag);
    GmCamZoom(-2);
    EXPECT_EQ(State().targetYaw, facing);
    EXPECT_EQ(State().targetDistance, 400.0f);
}

// After a minute without selection a follow-steer camera never zoomed creeps
// in from 400 at 5 units a second, down to 275.
TEST_F(Controllers, IdleZoomIn) {
    GmCamSetMode(CAM_MODE_FOLLOW_STEER, 1);
    ASSERT_EQ(State().sinceZoom, GMCAM_UNSET);
    ASSERT_EQ(State().targetDistance, 400.0f);
    State().sinceSelect = State().sinceClickSelect = 60;
    Frames(10, 0.1f);
    EXPECT_NEAR(State().targetDistance, 395, 1e-3f);
    State().targetDistance = 277;
    Frames(10, 0.1f);
    EXPECT_EQ(State().targetDistance, 275.0f);
    // Once the player zoomed, never again.
    GmCamZoom(-1);
    const float zoomed = State().targetDistance;
    Frames(10, 0.1f);
    EXPECT_EQ(State().targetDistance, zoomed);
}

// The overview over a marker with nobody around keeps its point and turns
// toward the point itself.
TEST_F(Controllers, OverviewOfAnEmptyPlace) {
    CharCliMarker marker = {};
    marker.markerId = 5;
    marker.x = -2000;
    marker.y = 2000;
    ASSERT_TRUE(CharCliMarkerSet(marker));
    GmCamSetMarker(5);
    GmCamSetMode(CAM_MODE_OVERVIEW, 1);
    ASSERT_EQ(GmCamGet()->kind, CAM_KIND_OVERVIEW);
    EXPECT_EQ(State().minDistance, 500.0f);
    EXPECT_EQ(State().maxDistance, 2250.0f);
    State().sinceTurn = 10;
    Frames(400, 0.05f);
    // The point comes within reach of the marker and rests there (no fighters
    // pull it further); the yaw points at it, not past it.
    const Coord3f look = State().lookAt.goal;
    EXPECT_LT(std::hypot(look.x + 2000, look.y - 2000), 170.0f);
    EXPECT_LT(look.z, gmcamtest::Ground(-2000, 2000));
    const float toPoint = gmcamtest::Yaw(State().eye.current, {-2000, 2000, 0});
    EXPECT_LT(std::fabs(GmCamWrapAngle(State().targetYaw - toPoint)), 0.2f);
    // The eye stays 100 units above the ground, looking down at the point.
    const Coord3f eye = State().eye.current;
    EXPECT_LE(eye.z, gmcamtest::Ground(eye.x, eye.y) - 100 + 1);
    CharCliMarkerRemove(5);
}

// Positions, heights and facings of the agents' views come from the servers:
// a point of no number, infinite or off the map leaves the view where it was.
TEST_F(Controllers, AgentsAtPointsOfNoUse) {
    float rect[4];
    MapGetRect(rect);
    struct Case {
        const char* what;
        Coord3f position;
        float height;
        float facing[2];
    };
    const Case cases[] = {
        {"no number", {NAN, 100, -300}, 80, {1, 0}},
        {"infinite", {200, INFINITY, -300}, 80, {1, 0}},
        {"below without end", {200, 100, -INFINITY}, 80, {1, 0}},
        {"off the map", {rect[2] + 500, 100, -300}, 80, {1, 0}},
        {"height of no number", {200, 100, -300}, NAN, {1, 0}},
        {"facing of no number", {200, 100, -300}, 80, {NAN, 0}},
        {"huge facing", {200, 100, -300}, 80, {INFINITY, 1}},
    };
    const unsigned kinds[] = {CAM_MODE_FOLLOW_STEER, CAM_MODE_FOLLOW_HOLD, CAM_MODE_FOLLOW_FACING, CAM_MODE_REVOLVE,
                              CAM_MODE_PAIR, CAM_MODE_DRAG};
    const Coord3f position = m_hero->m_position;
    for (unsigned mode : kinds) {
        GmCamSetMode(mode, 1);
        for (const Case& c : cases) {
            SCOPED_TRACE(c.what);
            m_hero->m_position = position;
            m_hero->m_height = 80;
            m_hero->m_dir[0] = 1;
            m_hero->m_dir[1] = 0;
            const CamMapTest::View before = Frames(3);
            m_hero->m_position = c.position;
            m_hero->m_height = c.height;
            m_hero->m_dir[0] = c.facing[0];
            m_hero->m_dir[1] = c.facing[1];
            CLogCapture log;
            const CamMapTest::View kept = Frames(3, 0.05f, before);
            EXPECT_EQ(kept.eye.x, before.eye.x);
            EXPECT_EQ(kept.target.y, before.target.y);
            if (mode == kinds[0]) {  // the same line again within seconds is not repeated
                EXPECT_TRUE(log.Saw(L"Camera: agent 40 at"));
            }
            EXPECT_TRUE(std::isfinite(State().eye.current.x + State().lookAt.current.y + State().fov));
        }
        GmCamSetMode(mode, 0);
    }
    // Back at a good point the camera follows again, with a view to draw.
    m_hero->m_position = position;
    m_hero->m_height = 80;
    m_hero->m_dir[0] = 1;
    m_hero->m_dir[1] = 0;
    State().targetHeight = 0;  // what the revolve of a living character left
    const CamMapTest::View again = Frames(40);
    EXPECT_LT(Distance(again.target, {position.x, position.y, position.z - 73.6f}), 1);
    EXPECT_GT(Distance(again.eye, again.target), 25);
    // The servers' own words on such points never reach the view.
    AgentState s = {};
    s.id = HERO;
    s.point = {NAN, 0, 0, 0};
    s.def = QM_AGENTDEF_CHAR;
    CLogCapture log;
    EXPECT_FALSE(AgentSync(s));
    s.point = {0, 0, 0, 0};
    s.direction[0] = INFINITY;
    EXPECT_FALSE(AgentSync(s));
    EXPECT_FALSE(log.Saw(L"Invalid frustum"));
}
