// The game camera's view of the generated map drawn by the Direct3D 9
// back-end under Wine, before and after a drag of the mouse turns it round:
// behind the walking character's back at first, the red wall out of sight;
// after the drag the camera looks back past the character at the wall. The
// pictures are kept beside this test as PNGs.
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

// The frame system's names before the Windows headers' (GDI has a FrameRect).
#include "qm/ui/game/tests/gmcamtest.h"

#include "base/rtl/exe/file.h"
#include "engine/gr/grdevice.h"
#include "engine/gr/grmodel.h"
#include "engine/gr/grrender.h"
#include "engine/gr/grxform.h"
#include "engine/gr/grxformtest.h"
#include "engine/map/map.h"
#include "engine/map/mapvis.h"
#include "engine/map/tests/maptest.h"
#include "engine/map/tests/screen/mapscreen.h"
#include "engine/map/terrain/trnprefs.h"
#include "tools/hostrun/hostfolder.h"

namespace {

using mapscreen::HEIGHT;
using mapscreen::WIDTH;
using gmcamtest::HERO;

struct Shot {
    std::vector<uint32_t> pixels;
    unsigned red = 0;  // the wall's pixels in the middle third of the picture
};

class CamScreen : public mapscreen::CScreenTest {
protected:
    void SetUp() override {
        ASSERT_EQ(GrDeviceValidate(s_dev), 1u);
        GrDeviceSetDefault(s_dev);
        gmcamtest::UseEmptyArchive("gmcam-screen");
        ParamSetFlag(PARAM_FLAG_PREFRESETLOCAL, 1);
        PrefInit();
        m_quality = TrnPrefsGet(TRN_PREF_TEX_QUALITY);
        TrnPrefsSet(TRN_PREF_TEX_QUALITY, 0);
        GrTransformTestReset();
        maptest::LoadIntoSlot(gmcamtest::WallMap("map-gen-wall-screen"));
        FrameCoreStart(WIDTH, HEIGHT);
        float rect[4];
        MapGetRect(rect);
        AgentSetWorldBounds(rect);
        AvInit();
        MissionCliSetPlayerId(gmcamtest::PLAYER);
        GmCamReset();
        GmCamSetFov(75);
    }
    void TearDown() override {
        GmCamReset();
        AvDestroy();
        CharCliPlayerClearAll();
        MissionCliSetPlayerId(0);
        FrameCoreStop();
        MapDestroy();
        GrDeviceFlush(s_dev);
        GrTransformTestReset();
        TrnPrefsSet(TRN_PREF_TEX_QUALITY, m_quality);
    }
    // Frames as the game view runs them: the agents and the camera move on,
    // the map follows the camera; the last one drawn and read back.
    Shot Frames(unsigned count, const char name[]) {
        Coord3f eye = {}, target = {};
        float fov = 1;
        const float up[3] = {0, 0, -1};
        float dir[3];
        for (unsigned i = 0; i < count; ++i) {
            AvUpdate(0.05f);
            GmCamUpdate(0.05f, &eye, &target, &fov);
            const float e[3] = {eye.x, eye.y, eye.z}, t[3] = {target.x, target.y, target.z};
            MapUpdate(0.05f, e, t, up, dir);
        }
        const float e[3] = {eye.x, eye.y, eye.z}, t[3] = {target.x, target.y, target.z};
        maptest::Settle(e, t);
        // The transforms compose: each view starts from the identity.
        GrTransformIdentity(GR_TRANSFORM_VIEW);
        GrTransformIdentity(GR_TRANSFORM_PROJECTION);
        GrTransformLookAt(GR_TRANSFORM_VIEW, eye, target, {0, 0, -1});
        GrTransformPerspectiveFov(GR_TRANSFORM_PROJECTION, fov, 100000, (float)WIDTH / HEIGHT, GR_PERSPECTIVE_VERTICAL);
        GrTransformIdentity(GR_TRANSFORM_WORLD);
        MapUpdate(0.05f, e, t, up, dir);
        TArray<HGrModel> models;
        bool clear = false;
        uint32_t clearColor = 0;
        MapRender(0.05f, &models, nullptr, &clear, &clearColor);
        const uint32_t background = 0xFF000000;
        GrDeviceClear(s_dev, GR_CLEAR_TARGET | GR_CLEAR_DEPTH, &background);
        GrDeviceRender(s_dev, models.Count(), models.Ptr(), 0);
        Shot shot;
        shot.pixels = Dx9TestCapture(s_dev, WIDTH, HEIGHT);
        mapscreen::Screenshot(name, shot.pixels);
        for (unsigned y = HEIGHT / 3; y < 2 * HEIGHT / 3; ++y) {
            for (unsigned x = WIDTH / 3; x < 2 * WIDTH / 3; ++x) {
                const uint32_t p = shot.pixels[y * WIDTH + x];
                const unsigned r = p >> 16 & 0xFF, g = p >> 8 & 0xFF, b = p & 0xFF;
                shot.red += r > 96 && r > 2 * g && r > 2 * b;
            }
        }
        return shot;
    }
    unsigned m_quality = 0;
};

// A drag of 2250 units turns the camera half round.
TEST_F(CamScreen, ADragTurnsTheView) {
    const float x = gmcamtest::WALL_X + gmcamtest::WALL_HALF_X + 600;
    gmcamtest::AddAgent(HERO, x, gmcamtest::WALL_Y, 1, 0, 80, true);
    GmCamSetTarget(HERO);
    const Shot before = Frames(40, "gmcam-before-drag.png");
    EXPECT_LT(before.red, 20u);
    const float yaw = GmCamGet()->state.targetYaw;
    const float drag[2] = {-2250, 0};
    GmCamOnDrag(CAM_INPUT_ROTATE, drag);
    EXPECT_NEAR(std::fabs(GmCamWrapAngle(GmCamGet()->state.targetYaw - yaw)), gmcamtest::PI, 1e-4f);
    const Shot after = Frames(40, "gmcam-after-drag.png");
    EXPECT_GT(after.red, WIDTH * HEIGHT / 9 / 4);  // the wall fills a good part of the middle
    // The ground fills the lower part of both pictures.
    unsigned dark = 0;
    for (unsigned x2 = 0; x2 < WIDTH; ++x2)
        dark += before.pixels[(HEIGHT - 2) * WIDTH + x2] == 0 || after.pixels[(HEIGHT - 2) * WIDTH + x2] == 0;
    EXPECT_EQ(dark, 0u);
}

}  // namespace
