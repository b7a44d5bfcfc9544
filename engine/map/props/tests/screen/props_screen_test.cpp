// Two props of the generated animated model, built, placed and animated by
// the props' frame update and drawn by the Direct3D 9 back-end, read back
// after two seconds in which the left one stood between the camera and its
// target: its model has been handed a fifth of full opacity, the right one's
// none less. How a model shows its opacity is the model system's (its
// textured materials draw whole so far). The picture is kept next to this
// test (props-screen.png).
#include <gtest/gtest.h>

#include <vector>

#include "engine/gr/grlight.h"
#include "engine/gr/grxform.h"
#include "engine/map/props/propsint.h"
#include "engine/model/tests/mdltest.h"
#include "engine/model/tests/screen/mdlscreen.h"

namespace {

using namespace mdlscreen;

const float MAP[4] = {0, 0, 6144, 6144};

// The pixels of a column range that are not background.
unsigned Drawn(const std::vector<uint32_t>& pixels, unsigned x0, unsigned x1) {
    unsigned drawn = 0;
    for (unsigned y = 0; y < HEIGHT; ++y) {
        for (unsigned x = x0; x < x1; ++x)
            drawn += pixels[y * WIDTH + x] != BACKGROUND;
    }
    return drawn;
}

TEST(PropsScreen, PropsFromTheFrameUpdateInTheGameWindow) {
    ASSERT_TRUE(mdltest::Models().ok);
    HGrDevice dev = CreateDevice();
    ASSERT_TRUE(dev);
    const std::wstring name = mdltest::Models().Path("animated.mdl");
    Props* props = PropsCreate(MAP, 2);
    PropsPlacement placement{};
    placement.position[1] = 1000;
    placement.forward[1] = 1;
    placement.up[2] = -1;
    placement.scale = 1;
    for (unsigned i = 0; i < 2; ++i) {
        placement.position[0] = 1000.0f + 150 * i;
        PropsCreateProp(props, i, name.c_str(), placement);
    }
    // The game's camera looks through the left prop at a point behind it.
    const float camera[3] = {1000, 700, -30}, target[3] = {1000, 1300, -30};
    PropsUpdateVisibility(props, camera, target, 1e9f, nullptr, nullptr);
    ModelPushOffscreen(true);  // textures count as ready
    TArray<HGrModel> models;
    // Eight quarter seconds to fade; a model shows an opacity from its next animation.
    for (int frame = 1; frame <= 9; ++frame) {
        models.Trunc(0);
        PropsUpdate(props, false, 0.25f, frame, &models, nullptr);
    }
    EXPECT_EQ(props->propArray[0]->opacity, 0.2f);
    EXPECT_EQ(props->propArray[1]->opacity, 1);
    EXPECT_EQ(ModelFromHandle(props->propArray[0]->model)->m_appliedOpacity, 51);
    EXPECT_EQ(ModelFromHandle(props->propArray[1]->model)->m_appliedOpacity, 255);

    GrTransformLookAt(GR_TRANSFORM_VIEW, {1075, 750, -120}, {1075, 1000, -30}, {0, 0, -1});
    GrTransformPerspective(GR_TRANSFORM_PROJECTION, GrRect{-480, -360, 480, 360}, 1000);
    const uint32_t sunColour = 0xFFFFFFFF;
    HGrLight sun = GrLightCreateGlobal(GR_LIGHT_DIRECTIONAL, &sunColour, 1);
    GrLightSetDirection(sun, {0.3f, 0.8f, 0.5f}, false);
    Clear(dev);
    for (PropsProp* prop : props->propArray)
        DrawModel(dev, prop->model);
    const std::vector<uint32_t> pixels = Capture(dev);
    SavePng(pixels, "props-screen.png");
    ModelPushOffscreen(false);

    // Each prop stands in its half, where the camera's view put it; the corners stay background.
    EXPECT_GT(Drawn(pixels, 0, WIDTH / 2), WIDTH * HEIGHT / 10);
    EXPECT_GT(Drawn(pixels, WIDTH / 2, WIDTH), WIDTH * HEIGHT / 10);
    for (unsigned corner : {(HEIGHT - 1) * WIDTH, HEIGHT * WIDTH - 1})
        EXPECT_EQ(pixels[corner], BACKGROUND);
    GrLightClose(sun);
    PropsDestroy(props);
    GrDeviceClose(dev);
}

}  // namespace
