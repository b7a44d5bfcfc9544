// A generated model drawn by the Direct3D 9 back-end in the game window and
// read back: the rich test model (its box and pyramid geosets; its effect
// parts have not run yet), and beside it the white cylinder of a file that
// cannot be read, lit by one white light. The picture is kept next to this test
// (model-screen.png). Then a layer that takes the vertex colour alone, drawn
// whole and faded (model-faded-vertex-colour.png).
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "engine/gr/grdevice.h"
#include "engine/gr/grfvf.h"
#include "engine/gr/grgeo.h"
#include "engine/gr/grlight.h"
#include "engine/gr/grtexture.h"
#include "engine/gr/grxform.h"
#include "engine/gr/grxformtest.h"
#include "engine/model/mdlmtlform.h"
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

// A layer without a texture that takes the vertex colour, as model files
// give it: the texture it names is the stand-in for one that is not there
// (dark red). The left square draws with the model's material, the right
// one with the material the model fades with, at half opacity: the vertex
// colour half over the background, not the stand-in's texels.
TEST(ModelScreen, AVertexColourLayerFadesWithItsColour) {
    HGrDevice dev = CreateDevice();
    ASSERT_TRUE(dev);
    GrDeviceSetDefault(dev);
    GrTransformTestReset();  // x and y one to one onto the device's coordinates
    GrTransformLookAt(GR_TRANSFORM_VIEW, {0, 0, 0}, {0, 0, 1}, {0, 1, 0});
    GrTransformOrtho(GR_TRANSFORM_PROJECTION, GrRect{-1, -1, 1, 1}, 100);
    GrTransformIdentity(GR_TRANSFORM_WORLD);

    const uint32_t COLOUR = 0xFF40C0A0, STAND_IN = 0xFF300000;
    struct Vertex {
        float p[3];
        uint32_t argb;
    };
    // Two squares, screen-clockwise, the left at x -0.8..-0.1, the right at 0.1..0.8.
    auto square = [&](float x0) {
        const Vertex v[4] = {{{x0, 0.5f, 10}, COLOUR}, {{x0 + 0.7f, 0.5f, 10}, COLOUR},
                             {{x0 + 0.7f, -0.5f, 10}, COLOUR}, {{x0, -0.5f, 10}, COLOUR}};
        const uint16_t indices[] = {0, 1, 2, 0, 2, 3};
        return GrGeometry(GrGeosetCreate(4, GR_FVF_POSITION | GR_FVF_DIFFUSE, v, 6, indices, 0));
    };
    HGrTexture standIn = GrTextureCreateSolid(STAND_IN);
    MdlLayerList layers;
    layers.n = 1;
    layers.textures[0] = standIn;
    layers.ops[0] = GR_TEXOP_LOAD;
    layers.flags[0] = GR_TEXFLAG_TEXTURE_IDENTITY | GR_TEXFLAG_MODULATE_ARG | GR_TEXFLAG_ARG_COLOR_DIFFUSE |
                      GR_TEXFLAG_ARG_ALPHA_DIFFUSE;
    layers.coords[0] = 0;
    layers.transforms[0] = -1;
    const unsigned SORT = 2;
    HGrMaterial whole = MtlCreateLayers(layers, 0, SORT);
    HGrMaterial faded = MtlCreateAlternate(layers, 0, 0, SORT);
    ASSERT_TRUE(whole);
    ASSERT_TRUE(faded);
    HGrGeometry left = square(-0.8f), right = square(0.1f);
    HGrModel models[2] = {GrModelCreate(1, &left, &whole, nullptr, nullptr),
                          GrModelCreate(1, &right, &faded, nullptr, nullptr)};
    GrModelSetColor(models[1], 0x80FFFFFF);
    for (HGrModel m : models) {
        GrModelSetWorldTransform(m, 0);
        GrModelSetCamera(m);
    }
    Clear(dev);
    GrDeviceRender(dev, 2, models, 0);
    const std::vector<uint32_t> pixels = Capture(dev);
    SavePng(pixels, "model-faded-vertex-colour.png");

    // Known answers: the colour itself, and 128/255 of it over the background.
    const float a = 128.0f / 255;
    auto mix = [&](unsigned shift) {
        return (uint32_t)std::lround(((COLOUR >> shift) & 255) * a + ((BACKGROUND >> shift) & 255) * (1 - a));
    };
    const uint32_t half = mix(16) << 16 | mix(8) << 8 | mix(0);
    auto within = [](uint32_t got, uint32_t want) {
        for (unsigned shift : {0u, 8u, 16u}) {
            const int d = (int)((got >> shift) & 255) - (int)((want >> shift) & 255);
            if (d < -3 || d > 3)
                return false;
        }
        return true;
    };
    unsigned wholeBad = 0, fadedBad = 0, checked = 0;
    // The squares cover x 32..144 and 176..288, y 60..180; their edges are left out.
    for (unsigned y = 64; y < 176; ++y) {
        for (unsigned x = 36; x < 140; ++x) {
            wholeBad += !within(pixels[y * WIDTH + x], COLOUR & 0xFFFFFF);
            fadedBad += !within(pixels[y * WIDTH + x + 144], half);
            ++checked;
        }
    }
    ASSERT_GT(checked, 0u);
    EXPECT_EQ(wholeBad, 0u) << std::hex << pixels[(HEIGHT / 2) * WIDTH + WIDTH / 4];
    EXPECT_EQ(fadedBad, 0u) << std::hex << pixels[(HEIGHT / 2) * WIDTH + 3 * WIDTH / 4] << " want " << half;
    ExpectCornersClear(pixels);

    for (HGrModel m : models)
        GrModelClose(m);
    for (HGrGeometry g : {left, right})
        HandleClose(HandleToRec(g));
    GrMaterialClose(whole);
    GrMaterialClose(faded);
    HandleClose(HandleToRec(standIn));
    GrDeviceClose(dev);
}

}  // namespace
