// The generated animated model drawn by the Direct3D 9 back-end at two poses
// of its arm, through the animation pass: its checker texture, lit by one
// white light, the arm level at the start of its sequence and turned an eighth
// about y half way through. The pictures are kept next to this test
// (model-anim-0.png, model-anim-1.png).
#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

#include "engine/gr/dx9/dx9.h"
#include "engine/gr/grdevice.h"
#include "engine/gr/grlight.h"
#include "engine/gr/grmodel.h"
#include "engine/gr/grrender.h"
#include "engine/gr/grxform.h"
#include "engine/model/tests/mdltest.h"

namespace {

using namespace mdltest;

const unsigned WIDTH = 320, HEIGHT = 240;
const uint32_t BACKGROUND = 0x203040;

std::vector<uint32_t> Capture(HGrDevice dev, TArray<HGrModel>* list) {
    const uint32_t clear = 0xFF000000 | BACKGROUND;
    GrDeviceClear(dev, GR_CLEAR_TARGET | GR_CLEAR_DEPTH, &clear);
    for (HGrModel m : *list)
        GrModelSetCamera(m);
    GrDeviceRender(dev, list->Count(), list->Ptr(), 0);
    list->Clear();
    GrDeviceFlush(dev);
    std::vector<uint32_t> pixels(WIDTH * HEIGHT, 0xDEADBEEF);
    const unsigned size[2] = {WIDTH, HEIGHT};
    EXPECT_EQ(GrDeviceCapture(dev, GR_FORMAT_ARGB8888, size, pixels.data()), 1u);
    GrDeviceEndFrame(dev);
    for (uint32_t& p : pixels)
        p &= 0xFFFFFF;
    return pixels;
}

void SavePng(const std::vector<uint32_t>& pixels, const std::string& name) {
    if (!HostFolder::HaveTool("/usr/bin/convert"))
        return;
    HostFolder dir("qm-model-anim-screen");
    std::vector<uint8_t> rgba;
    for (uint32_t p : pixels)
        rgba.insert(rgba.end(), {(uint8_t)(p >> 16), (uint8_t)(p >> 8), (uint8_t)p, 255});
    ASSERT_TRUE(dir.Write("shot.rgba", rgba.data(), rgba.size()));
    const std::string script = "/usr/bin/convert -size " + std::to_string(WIDTH) + "x" + std::to_string(HEIGHT) +
                               " -depth 8 rgba:" + dir.Unix("shot.rgba") + " -strip '" MODEL_SCREEN_DIR "/" +
                               name + "'";
    EXPECT_TRUE(dir.Run(script));
}

// Pixels that differ from the background, in a box of the picture.
unsigned Covered(const std::vector<uint32_t>& pixels, unsigned x0, unsigned y0, unsigned x1, unsigned y1) {
    unsigned n = 0;
    for (unsigned y = y0; y < y1; ++y) {
        for (unsigned x = x0; x < x1; ++x)
            n += pixels[y * WIDTH + x] != BACKGROUND;
    }
    return n;
}

TEST(ModelAnimScreen, TheArmSwingsAndTheTextureShows) {
    ASSERT_TRUE(Models().ok);
    Dx9DdiInstall();
    ASSERT_TRUE(Dx9BindGetD3D());
    HGrDevice dev = GrDeviceCreate(0, 0, nullptr);
    ASSERT_TRUE(dev);
    GrDeviceSetModeMetric(dev, GR_MODE_WINDOWED, GR_METRIC_WIDTH, WIDTH);
    GrDeviceSetModeMetric(dev, GR_MODE_WINDOWED, GR_METRIC_HEIGHT, HEIGHT);
    ASSERT_EQ(GrDeviceValidate(dev), 1u);

    // From the front (-y), a little from above; the arm reaches toward +x.
    const Coord3f eye = {30, -300, -120};
    GrTransformLookAt(GR_TRANSFORM_VIEW, eye, {30, 0, -50}, {0, 0, -1});
    GrTransformPerspective(GR_TRANSFORM_PROJECTION, GrRect{-480, -360, 480, 360}, 1000);
    ModelSetViewPoint(eye, {0, 1, 0});
    const uint32_t sunColour = 0xFFFFFFFF;
    HGrLight sun = GrLightCreateGlobal(GR_LIGHT_DIRECTIONAL, &sunColour, 1);
    GrLightSetDirection(sun, {0.3f, 0.8f, 0.5f}, false);
    HModel model = ModelCreate(Models().Path("animated.mdl").c_str(), {0, 0, 0}, MODEL_CREATE_NO_AMBIENT_SOUNDS,
                               nullptr);
    ASSERT_TRUE(ModelIsLoaded(model));

    // The model is drawn once its texture has arrived (at the device's ends of
    // frames) and has faded in; the sequence stays at its start.
    TArray<HGrModel> list;
    const ModelInstance* inst = ModelFromHandle(model);
    for (int i = 0; i < 500 && !(inst->m_flags2 & 0x20); ++i) {
        Sleep(10);
        GrDeviceEndFrame(dev);
        ModelAnimate(model, 0, &list, 0);
    }
    ModelAdvanceTime(0.5f);
    list.Clear();
    ModelAnimate(model, 0, &list, 0);
    ASSERT_EQ(list.Count(), 1u);
    const std::vector<uint32_t> level = Capture(dev, &list);
    SavePng(level, "model-anim-0.png");
    ModelAnimate(model, 0.5f, &list, 0);
    const std::vector<uint32_t> turned = Capture(dev, &list);
    SavePng(turned, "model-anim-1.png");

    // The body stays; the arm leaves its level place for a lower or higher one.
    const unsigned body = Covered(level, 95, 125, 150, 180);
    EXPECT_EQ(body, 55u * 55u);
    EXPECT_EQ(Covered(turned, 95, 125, 150, 180), body);
    for (unsigned y = 125; y < 180; ++y) {
        for (unsigned x = 95; x < 150; ++x)
            ASSERT_EQ(level[y * WIDTH + x], turned[y * WIDTH + x]) << x << "," << y;
    }
    unsigned changed = 0;
    for (size_t i = 0; i < level.size(); ++i)
        changed += level[i] != turned[i];
    EXPECT_GT(changed, 500u);
    // The checker shows cells of two colours on the body.
    std::set<uint32_t> hues;
    for (unsigned y = 125; y < 180; ++y) {
        for (unsigned x = 95; x < 150; ++x) {
            const uint32_t p = level[y * WIDTH + x];
            hues.insert(((p >> 16) & 0xFF) > (p & 0xFF) ? 1 : 2);  // red over blue: orange cells
        }
    }
    EXPECT_EQ(hues.size(), 2u);
    for (unsigned corner : {0u, WIDTH - 1, (HEIGHT - 1) * WIDTH, HEIGHT * WIDTH - 1})
        EXPECT_EQ(level[corner], BACKGROUND);

    HandleClose(HandleToRec(model));
    GrLightClose(sun);
    GrDeviceClose(dev);
}

}  // namespace
