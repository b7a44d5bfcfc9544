// The equipment doll's rules without a model: the camera's turn and zoom
// limits, the views asked before the model is there, the fixed equipment
// and the eye and lights as the camera places them.
#include <gtest/gtest.h>

#include <cmath>

#include "qm/ui/game/gmdoll.h"
#include "qm/ui/game/gmdollint.h"

namespace {

const float HALF_PI = 1.5707964f;

struct Doll : ::testing::Test {
    GmDoll* doll = nullptr;
    void Make(unsigned style) { doll = GmDollCreate(style); }
    void TearDown() override { GmDollDestroy(doll); }
    void Send(unsigned msg, const void* param) { ASSERT_TRUE(GmDollMessage(doll, msg, param)); }
};

void ExpectNear(Coord3f got, Coord3f expected, float within) {
    EXPECT_NEAR(got.x, expected.x, within);
    EXPECT_NEAR(got.y, expected.y, within);
    EXPECT_NEAR(got.z, expected.z, within);
}

TEST_F(Doll, ADragOf500PixelsTurnsByARadianAndTheWheelZoomsOnlyWithAZoomPreset) {
    Make(0);
    GmDollDrag(doll, 500, 0);
    EXPECT_NEAR(GmDollGetCamera(doll).yaw, HALF_PI - 1, 1e-5f);
    GmDollWheel(doll, 400);
    EXPECT_EQ(GmDollGetCamera(doll).zoomBlend, 0);

    const uint32_t mouse[3] = {1, 0, 0};
    Send(DOLL_MSG_MOUSE, mouse);
    // Past either end the blend stays within 0..1.
    for (int delta : {100000, 200, -100000, 300}) {
        const float before = GmDollGetCamera(doll).zoomBlend;
        GmDollWheel(doll, delta);
        const float expected = std::fmin(std::fmax(before + 2 * (float)delta * 0.001f, 0.0f), 1.0f);
        EXPECT_NEAR(GmDollGetCamera(doll).zoomBlend, expected, 1e-6f) << delta;
    }
    // The vertical part of a drag zooms too.
    const float before = GmDollGetCamera(doll).zoomBlend;
    GmDollDrag(doll, 0, -100);
    EXPECT_NEAR(GmDollGetCamera(doll).zoomBlend, before - 0.2f, 1e-6f);
}

TEST_F(Doll, AViewAskedBeforeTheModelIsThereWaitsAndChangesNothing) {
    Make(0);
    const GmDollCamera before = GmDollGetCamera(doll);
    const uint32_t view[2] = {DOLL_VIEW_COMPUTED, 1};
    Send(DOLL_MSG_VIEW, view);
    EXPECT_EQ(doll->pendingPreset, DOLL_VIEW_COMPUTED);
    EXPECT_TRUE(doll->pendingSnap);
    const GmDollCamera after = GmDollGetCamera(doll);
    ExpectNear(after.target, before.target, 0);
    EXPECT_EQ(after.fov, before.fov);
    // Nothing to draw: the render leaves the camera where it was.
    GmDollRender(doll, 0.1f, 1);
    ExpectNear(GmDollGetCamera(doll).target, {0, 0, -34}, 0);
}

TEST_F(Doll, SlotsAreStoredUntilThereIsAComposite_AndAFixedDollIgnoresThem) {
    Make(0);
    const uint32_t slot[3] = {77, 4, 3};
    Send(DOLL_MSG_SLOT, slot);
    EXPECT_EQ(GmDollGetSlotItem(doll, 4), 77u);
    const uint32_t outside[3] = {78, DOLL_SLOTS, 0};
    Send(DOLL_MSG_SLOT, outside);  // dropped with a log line
    for (unsigned s = 0; s < DOLL_SLOTS; ++s)
        EXPECT_EQ(GmDollGetSlotItem(doll, s), s == 4 ? 77u : 0u) << s;
    GmDollDestroy(doll);

    Make(DOLL_STYLE_FIXED);
    Send(DOLL_MSG_SLOT, slot);
    EXPECT_EQ(GmDollGetSlotItem(doll, 4), 0u);
    EXPECT_FALSE(GmDollMessage(doll, 90, nullptr));  // not the doll's
}

TEST(DollCamera, TheEyeStandsBetweenTheCloseAndTheFarOneByTheBlend) {
    const Coord3f t = {0, 0, -34};
    // 110 units off at 7 degrees above the target, then level at the eye offset.
    ExpectNear(GmDollEye(t, HALF_PI, -27.7f, 0), {0, 110 * 0.99254614f, -34 - 13.405627f}, 1e-3f);
    ExpectNear(GmDollEye(t, HALF_PI, -27.7f, 1), {0, 110, -34 - 27.7f}, 1e-3f);
    ExpectNear(GmDollEye(t, 0, 0, 0.5f), {110 * (1 + 0.99254614f) / 2, 0, -34 - 13.405627f / 2}, 1e-3f);
}

TEST(DollCamera, TheLightsFollowTheCameraTurnedAndTiltedByTheirAngles) {
    for (float yaw : {0.0f, HALF_PI, 2.5f}) {
        const Coord3f view = {-std::cos(yaw), -std::sin(yaw), 0};
        // Light 1 shines the way the camera looks.
        ExpectNear(GmDollLightDirection(1, yaw), view, 1e-5f);
        // Light 0: turned by 0.253866 and tilted by 0.507732 off that way.
        const Coord3f l = GmDollLightDirection(0, yaw);
        EXPECT_NEAR(l.x * l.x + l.y * l.y + l.z * l.z, 1, 1e-5f);
        EXPECT_NEAR(std::fabs(l.z), std::sin(0.507732f), 1e-5f);
        EXPECT_NEAR(l.x * view.x + l.y * view.y, std::cos(0.253866f) * std::cos(0.507732f), 1e-5f);
    }
}

}  // namespace
