// The scene's camera: the modes' targets, the wheel and drag limits, the slow
// turn of the login view and the framing without a focused character.
#include "qm/ui/pregame/tests/pgtest.h"

using namespace pgtest;

namespace {

const float PI = 3.1415927f;

// Builds a message with all other fields zero. The wheel test passes its delta in button, while
// the drag test passes a button mask in buttonState and the movement in x and y.
FrameMsgMouse Mouse(unsigned button, unsigned buttonState, float x = 0, float y = 0) {
    FrameMsgMouse m = {};
    m.button = button;
    m.buttonState = buttonState;
    m.x = x;
    m.y = y;
    return m;
}

}  // namespace

// Checks where each mode sends the camera, not where it is: no update runs here, so only the
// targets are compared. The cases run in order, because the select view keeps the distance of the
// mode before it, 85 after the close view and 100 after the login view.
TEST_F(Scene, ModeTargets) {
    PregameScene* s = Create(true);
    ASSERT_NE(s, nullptr);
    EXPECT_EQ(s->m_cameraMode, PREGAME_CAMERA_LOGIN);
    EXPECT_EQ(s->m_offset.m_target[0], -50.0f);
    EXPECT_EQ(s->m_offset.m_target[1], 75.0f);
    struct Case {
        unsigned mode;
        float pitch, distance, fov, yaw;
    } cases[] = {
        {PREGAME_CAMERA_WIDE, 0.0190058f, 120.0000076f, 1.3089970f, 0.5f},  // the yaw stays
        {PREGAME_CAMERA_CLOSE, 0.0190058f, 85, 0.87266469f, 0},
        {PREGAME_CAMERA_SELECT, 0.0190058f, 85, 1.3089970f, 0.5f},  // from another mode: only the angle
        {PREGAME_CAMERA_LOGIN, 0, 100, 1.3089970f, 0.5f},
        {PREGAME_CAMERA_SELECT, 0.0190058f, 100, 1.3089970f, 0},  // from the login view
    };
    for (const Case& c : cases) {
        // Set again before each case, so a mode that leaves the yaw alone reads 0.5 and one that
        // resets it reads 0.
        s->m_yaw.m_target = 0.5f;
        FrameSendMsg(m_frame, PREGAME_MSG_SET_CAMERA, (void*)(uintptr_t)c.mode, nullptr);
        EXPECT_EQ(s->m_cameraMode, c.mode);
        EXPECT_EQ(s->m_pitch.m_target, c.pitch) << c.mode;
        EXPECT_EQ(s->m_distance.m_target, c.distance) << c.mode;
        EXPECT_EQ(s->m_fov.m_target, c.fov) << c.mode;
        EXPECT_EQ(s->m_yaw.m_target, c.yaw) << c.mode;
    }
    // 120.0000076 is the float one step above 120.
    uint32_t bits;
    // Floats between 64 and 128 are 2^-17 apart, about 0.0000076. As 120 is 0x42f00000, the next
    // float up ends in 1.
    memcpy(&bits, &cases[0].distance, 4);
    EXPECT_EQ(bits, 0x42f00001u);
}

// A wheel delta of 120 moves the camera by 13.75. From 100 the first step gives 86.25, the second
// would give 72.5 and stops at 85, -240 adds 27.5 for 112.5, and -1200 adds 137.5 to land on 250.
TEST_F(Scene, WheelZoomsOutsideTheLoginView) {
    PregameScene* s = Create(false);  // character select: mode 3, distance 100
    struct Step {
        unsigned state;
        int delta;
        float distance;
    } steps[] = {
        {UI_STATE_PREGAME, 120, 86.25f},
        {UI_STATE_PREGAME, 120, 85},   // at 85 it stays 85
        {UI_STATE_PREGAME, -240, 112.5f},
        {UI_STATE_LOADING, -120, 112.5f},  // ignored while loading
        {UI_STATE_PREGAME, 0, 112.5f},
        {UI_STATE_PREGAME, -1200, 250},  // the far limit
    };
    for (const Step& step : steps) {
        s_uiState = step.state;
        // The message field is unsigned, so a negative delta travels as its wrapped value and is
        // read back as signed.
        FrameMsgMouse m = Mouse((unsigned)step.delta, 0);
        Deliver(FRAME_MSG_MOUSE_WHEEL, &m);
        // Current and target are both compared because the wheel moves them together, with no
        // easing in between.
        EXPECT_FLOAT_EQ(s->m_distance.m_current, step.distance) << step.delta;
        EXPECT_FLOAT_EQ(s->m_distance.m_target, step.distance) << step.delta;
    }
    FrameSendMsg(m_frame, PREGAME_MSG_SET_CAMERA, (void*)(uintptr_t)PREGAME_CAMERA_LOGIN, nullptr);
    s_uiState = UI_STATE_PREGAME;
    FrameMsgMouse m = Mouse(120, 0);
    Deliver(FRAME_MSG_MOUSE_WHEEL, &m);
    // The login view has only changed the target, and no update has run since, so the current
    // distance is still the 250 left by the last step.
    EXPECT_FLOAT_EQ(s->m_distance.m_current, 250);  // in mode 0 the wheel does nothing
}

// The steps build on each other: each expected value includes the drags before it. The distance is
// set first so that the zoom step starts from a known 100.
TEST_F(Scene, DragRotatesAndZooms) {
    PregameScene* s = Create(false);
    s->m_distance.m_current = 100;
    // This is 0.08 degrees in radians, the turn for one unit of mouse movement.
    const float perUnit = 0.0013962634f;
    struct Step {
        unsigned buttons;
        float dx, dy;
        float yaw, pitch, distance;
    } steps[] = {
        {4, 100, 0, 100 * perUnit, 0, 100},
        {4, 0, -1000, 100 * perUnit, 0.9424779f, 100},  // pitch stops high
        {4, 0, 2000, 100 * perUnit, -0.24504423f, 100},  // and low
        {4, 2250, 0, 2350 * perUnit - 2 * PI, -0.24504423f, 100},  // past pi: continues from -pi
        {2, 0, -0.01f, 2350 * perUnit - 2 * PI, -0.24504423f, 107.5f},  // button 1: zoom
        {6, 0, -10, 2350 * perUnit - 2 * PI, -0.24504423f + 10 * perUnit, 107.5f},  // both: button 2 wins
    };
    // A drag starts from the present angles, so current and target are both cleared to make the
    // sums below start at zero.
    s->m_pitch.m_current = s->m_pitch.m_target = 0;
    s->m_yaw.m_current = s->m_yaw.m_target = 0;
    for (const Step& step : steps) {
        // The masks are bits: 4 is button 2, 2 is button 1 and 6 is both. Upward movement is
        // negative, so -1000 would raise the pitch by 1.396 and is held at 0.942, while -0.01 with
        // button 1 adds 7.5 to the distance.
        FrameMsgMouse m = Mouse(0, step.buttons, step.dx, step.dy);
        s_uiState = UI_STATE_LOADING;  // drags still rotate while loading
        Deliver(FRAME_MSG_MOUSE_DELTA, &m);
        EXPECT_NEAR(s->m_yaw.m_current, step.yaw, 1e-5);
        EXPECT_NEAR(s->m_pitch.m_current, step.pitch, 1e-5);
        EXPECT_NEAR(s->m_pitch.m_target, step.pitch, 1e-5);
        EXPECT_NEAR(s->m_distance.m_current, step.distance, 1e-4);
    }
    // The login view takes no input; the wide view only yaw.
    FrameSendMsg(m_frame, PREGAME_MSG_SET_CAMERA, (void*)(uintptr_t)PREGAME_CAMERA_WIDE, nullptr);
    // The pitch now lies ten units above its lower limit, so a downward drag of 10 would show if
    // the wide view let it through.
    const float pitch = s->m_pitch.m_current;
    FrameMsgMouse m = Mouse(0, 4, 10, 10);
    Deliver(FRAME_MSG_MOUSE_DELTA, &m);
    EXPECT_EQ(s->m_pitch.m_current, pitch);
    m = Mouse(0, 2, 0, -1);
    const float distance = s->m_distance.m_current;
    Deliver(FRAME_MSG_MOUSE_DELTA, &m);
    EXPECT_EQ(s->m_distance.m_current, distance);
}

// The turn runs at 0.01 radians a second, so two seconds give 0.02. Current and target move
// together and the view never lags behind the turn.
TEST_F(Scene, TheLoginViewTurnsAndWraps) {
    PregameScene* s = Create(true);
    s->m_yaw.m_current = s->m_yaw.m_target = 0;
    PregameCamTurn(s, 2);
    EXPECT_FLOAT_EQ(s->m_yaw.m_current, 0.02f);
    EXPECT_FLOAT_EQ(s->m_yaw.m_target, 0.02f);
    // One more second takes 3.14 to 3.15, just past pi, so a full circle is taken off and the yaw
    // goes on from about -3.133.
    s->m_yaw.m_current = 3.14f;
    PregameCamTurn(s, 1);
    EXPECT_NEAR(s->m_yaw.m_current, 3.15f - 6.2831855f, 1e-6);
    // Other modes do not turn.
    FrameSendMsg(m_frame, PREGAME_MSG_SET_CAMERA, (void*)(uintptr_t)PREGAME_CAMERA_SELECT, nullptr);
    const float yaw = s->m_yaw.m_current;
    PregameCamTurn(s, 1);
    EXPECT_EQ(s->m_yaw.m_current, yaw);
}

// No character is added, so there is no height to aim at and both offset targets must be zero in
// each of the three modes.
TEST_F(Scene, FramingWithoutAFocusedModelAimsAtTheAnchor) {
    PregameScene* s = Create(false);
    for (unsigned mode : {PREGAME_CAMERA_WIDE, PREGAME_CAMERA_CLOSE, PREGAME_CAMERA_SELECT}) {
        FrameSendMsg(m_frame, PREGAME_MSG_SET_CAMERA, (void*)(uintptr_t)mode, nullptr);
        EXPECT_EQ(s->m_offset.m_target[0], 0.0f) << mode;
        EXPECT_EQ(s->m_offset.m_target[1], 0.0f) << mode;
    }
}

// Works out target and eye by hand from an anchor of (10, 20, 30). In the second case the yaw
// points along x, so f of -50 moves the target to x -40, h of 75 takes z from 30 to -45, and the
// eye stands 100 further along x at 60.
TEST_F(Scene, ViewPoints) {
    PregameScene* s = Create(false);
    s->m_anchor = {10, 20, 30};
    struct Case {
        float pitch, yaw, distance, f, h;
        Coord3f target, eye;
    } cases[] = {
        {0, 0, 100, 0, 0, {10, 20, 30}, {10, 120, 30}},
        {0, PI / 2, 100, -50, 75, {-40, 20, -45}, {60, 20, -45}},
        {PI / 2, 0, 10, 0, 35, {10, 20, -5}, {10, 20, -15}},
    };
    for (const Case& c : cases) {
        // The view is built from the current values and not the targets, so writing these is
        // enough and no update is needed.
        s->m_pitch.m_current = c.pitch;
        s->m_yaw.m_current = c.yaw;
        s->m_distance.m_current = c.distance;
        s->m_offset.m_current[0] = c.f;
        s->m_offset.m_current[1] = c.h;
        Coord3f eye, target;
        PregameCamGetView(s, false, &eye, &target);
        EXPECT_NEAR(target.x, c.target.x, 1e-3);
        EXPECT_NEAR(target.y, c.target.y, 1e-3);
        EXPECT_NEAR(target.z, c.target.z, 1e-3);
        EXPECT_NEAR(eye.x, c.eye.x, 1e-3);
        EXPECT_NEAR(eye.y, c.eye.y, 1e-3);
        EXPECT_NEAR(eye.z, c.eye.z, 1e-3);
    }
}
