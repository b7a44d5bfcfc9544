// A generated model drawn by the Direct3D 9 back-end in the game window and
// read back: the rich test model (its box and pyramid geosets; its effect
// parts have not run yet), and beside it the white cylinder of a file that
// cannot be read, lit by one white light. The picture is kept next to this test
// (model-screen.png).
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/gr/grdevice.h"
#include "engine/gr/grlight.h"
#include "engine/gr/grxform.h"
#include "engine/model/tests/mdltest.h"
#include "engine/model/tests/screen/mdlscreen.h"

namespace {

using namespace mdltest;
using namespace mdlscreen;

TEST(ModelScreen, GeneratedModelInTheGameWindow) {
    ASSERT_TRUE(Models().ok);
    HGrDevice dev = CreateDevice();
    ASSERT_TRUE(dev);

    // Looking at the models from the front, a little from above (z grows downward).
    GrTransformLookAt(GR_TRANSFORM_VIEW, {60, -300, -160}, {60, 0, -40}, {0, 0, -1});
    GrTransformPerspective(GR_TRANSFORM_PROJECTION, GrRect{-480, -360, 480, 360}, 1000);
    // A white light from behind the eye, so that the faces read apart.
    const uint32_t sunColour = 0xFFFFFFFF;
    HGrLight sun = GrLightCreateGlobal(GR_LIGHT_DIRECTIONAL, &sunColour, 1);
    GrLightSetDirection(sun, {0.3f, 0.8f, 0.5f}, false);
    HModel rich = ModelCreate(Models().Path("rich.mdl").c_str(), {0, 0, 0}, MODEL_CREATE_NO_AMBIENT_SOUNDS, nullptr);
    HModel placeholder = ModelCreate(Models().Path("absent.mdl").c_str(), {150, 0, 0}, 0, nullptr);
    ASSERT_TRUE(ModelIsLoaded(rich));
    ASSERT_FALSE(ModelIsLoaded(placeholder));

    Clear(dev);
    DrawModel(dev, rich);
    DrawModel(dev, placeholder);
    const std::vector<uint32_t> pixels = Capture(dev);
    SavePng(pixels, "model-screen.png");

    // The rich model fills the left half's middle, the cylinder the right half's; the corners stay background.
    unsigned left = 0, right = 0;
    for (unsigned y = 0; y < HEIGHT; ++y) {
        for (unsigned x = 0; x < WIDTH; ++x) {
            if (pixels[y * WIDTH + x] != BACKGROUND)
                ++(x < WIDTH / 2 ? left : right);
        }
    }
    EXPECT_GT(left, WIDTH * HEIGHT / 20);
    EXPECT_GT(right, WIDTH * HEIGHT / 20);
    EXPECT_NE(pixels[(HEIGHT / 2) * WIDTH + WIDTH / 4], BACKGROUND);
    EXPECT_NE(pixels[(HEIGHT / 2) * WIDTH + 3 * WIDTH / 4], BACKGROUND);
    for (unsigned corner : {0u, WIDTH - 1, (HEIGHT - 1) * WIDTH, HEIGHT * WIDTH - 1})
        EXPECT_EQ(pixels[corner], BACKGROUND);

    HandleClose(HandleToRec(rich));
    HandleClose(HandleToRec(placeholder));
    GrLightClose(sun);
    GrDeviceClose(dev);
}

}  // namespace
