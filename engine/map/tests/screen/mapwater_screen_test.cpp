// The water drawn by the Direct3D 9 back-end under Wine: a red block stands
// above the surface; the reflection pass draws it mirrored into the water's
// reflection target (over a blue the test clears it to, in the sky's stead),
// and the disc shows that target by screen position, tinted by the
// absorption colour. First with what the device can do, then on a device
// without vertex shaders, where the fresnel techniques fall back. The
// pictures are kept beside this test as PNGs (by ImageMagick, when it is here).
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/gr/dx9/dx9context.h"
#include "engine/gr/grbuild.h"
#include "engine/gr/grdevice.h"
#include "engine/gr/grrender.h"
#include "engine/gr/grxform.h"
#include "engine/gr/grdevicei.h"
#include "engine/gr/grmatprog.h"
#include "engine/map/mapwaterint.h"
#include "engine/map/tests/screen/mapscreen.h"
#include "engine/gr/dx9/dx9test.h"
#include "engine/gr/grxformtest.h"

namespace {

using mapscreen::HEIGHT;
using mapscreen::Screenshot;
using mapscreen::WIDTH;
const uint32_t CLEAR = 0xFF303030, SKY = 0xFF0000FF;
const Coord3f EYE = {0, -3000, -1200}, TARGET = {0, 0, -200};

HGrMaterial Solid(uint32_t colour) {
    HGrTexture texture = GrTextureCreateSolid(colour);
    const int op = GR_TEXOP_LOAD;
    HGrMaterial material = GrMaterialCreate(1, &texture, &op, nullptr, nullptr, nullptr, 0, 0);
    HandleClose(HandleToRec(texture));
    return material;
}

void Camera(Coord3f eye, Coord3f target) {
    GrTransformIdentity(GR_TRANSFORM_VIEW);
    GrTransformLookAt(GR_TRANSFORM_VIEW, eye, target, {0, 0, -1});
}

class WaterScreen : public mapscreen::CScreenTest {
protected:
    void SetUp() override {
        ASSERT_EQ(GrDeviceValidate(s_dev), 1u);
        GrDeviceSetDefault(s_dev);
        GrTransformTestReset();
        GrTransformPerspectiveFov(GR_TRANSFORM_PROJECTION, 1.0f, 100000, (float)WIDTH / HEIGHT, 0);
        GrTransformIdentity(GR_TRANSFORM_WORLD);
        HGrMaterial red = Solid(0xFFFF2020);
        HGrGeoset box = GrBuildBoxGeoset({-400, 600, -900}, {400, 900, -100});
        const HGrGeometry geometry = GrGeometry(box);
        m_block = GrModelCreate(1, &geometry, &red, nullptr, nullptr);
        GrGeosetClose(box);
        GrMaterialClose(red);
        GrModelSetWorldTransform(m_block, 0);
        m_water = MapWaterCreateDefault();
        MapWaterSetReflectQuality(m_water, 1);
    }
    void TearDown() override {
        MapWaterDestroy(m_water);
        GrModelClose(m_block);
        GrDeviceFlush(s_dev);
        GrTransformTestReset();
    }
    // A frame as the map draws it: the water's step under the view, the
    // mirrored pass into its target, then the scene with the disc.
    std::vector<uint32_t> Frame(bool* reflect) {
        MapWaterParams p = {};
        p.level = 0;
        p.radius = 33941;
        p.noiseScale = p.noiseSpeed = p.patternScale = p.patternSpeed = 1;
        p.secondScale = 1;
        p.fresnel = 0.5f;
        p.specularIntensity = 1;
        p.specularSpread = 0.5f;
        p.direction[0] = 1;
        p.absorption = 0x80E0E0FF;
        p.color = 0x40202020;
        const float point[3] = {TARGET.x, TARGET.y, TARGET.z}, sun[3] = {0.3f, 0.5f, 0.81f};
        const uint8_t light[3] = {255, 255, 255};
        Camera(EYE, TARGET);
        MapWaterFrame(m_water, 0.02f, point, sun, light, p, reflect);
        // The sky's part: the target cleared to blue.
        unsigned size[2];
        HGrTexture target = MapWaterGetReflectionTarget(m_water, size);
        if (target) {
            GrDeviceSetRenderTarget(s_dev, target, true);
            GrDeviceClear(s_dev, GR_CLEAR_TARGET | GR_CLEAR_DEPTH, &SKY);
            GrDeviceSetRenderTarget(s_dev, nullptr, true);
        }
        const float h = MapWaterGetHeight(m_water);
        Camera({EYE.x, EYE.y, 2 * h - EYE.z}, {TARGET.x, TARGET.y, 2 * h - TARGET.z});
        GrModelSetCamera(m_block);
        MapWaterRenderReflection(m_water, 1, &m_block);
        Camera(EYE, TARGET);
        TArray<HGrModel> models;
        models.Add(m_block);
        MapWaterRender(m_water, &models);
        GrModelSetCameraArray(models.Count(), models.Ptr());
        GrDeviceClear(s_dev, GR_CLEAR_TARGET | GR_CLEAR_DEPTH, &CLEAR);
        GrDeviceRender(s_dev, models.Count(), models.Ptr(), 0);
        return Dx9TestCapture(s_dev, WIDTH, HEIGHT);
    }
    // Pixels of the water's part of the picture (below the block's foot)
    // whose red or blue stands out: the block's reflection and the sky's.
    static void Count(const std::vector<uint32_t>& pixels, unsigned* red, unsigned* blue) {
        *red = *blue = 0;
        for (unsigned y = HEIGHT * 3 / 4; y < HEIGHT; ++y) {
            for (unsigned x = 0; x < WIDTH; ++x) {
                const uint32_t p = pixels[y * WIDTH + x];
                const unsigned r = p >> 16 & 0xFF, b = p & 0xFF;
                *red += r > b + 40;
                *blue += b > r + 40;
            }
        }
    }
    HGrModel m_block = nullptr;
    MapWater* m_water = nullptr;
};

// The fresnel and highlight technique on this device; the water under the
// block mirrors it, the rest of the water the sky.
TEST_F(WaterScreen, ReflectionPass) {
    bool reflect = false;
    const std::vector<uint32_t> pixels = Frame(&reflect);
    Screenshot("mapwater-reflection.png", pixels);
    EXPECT_TRUE(reflect);
    const unsigned technique = MapWaterGetTechnique(m_water);
    EXPECT_EQ(technique, (unsigned)MAP_WATER_SPECULAR);  // by the material image: no material programs here
    unsigned size[2];
    EXPECT_TRUE(MapWaterGetReflectionTarget(m_water, size));
    EXPECT_EQ(size[0], 256u);  // the quality's largest powers of two within 256 x 192
    EXPECT_EQ(size[1], 128u);
    unsigned red, blue;
    Count(pixels, &red, &blue);
    EXPECT_GT(red, 200u);
    EXPECT_GT(blue, 2000u);
}

// The compiled programs of devices with material programs (this back-end
// runs none): the device's own shader creation judges their tokens.
TEST_F(WaterScreen, ProgramsCompileOnTheDevice) {
    MapWaterCreatePrograms(m_water);
    Dx9Context* context = Dx9TestGetContext(IGrDeviceFromHandle(s_dev)->GetId());
    ASSERT_TRUE(context && context->device);
    for (HGrMaterialProgram program : {m_water->pixelPrograms[0], m_water->pixelPrograms[1]}) {
        IDirect3DPixelShader9* shader = nullptr;
        const DWORD* tokens = (const DWORD*)IGrMaterialProgramFromHandle(program)->m_bytes.Ptr();
        EXPECT_EQ(context->device->CreatePixelShader(tokens, &shader), D3D_OK);
        if (shader)
            shader->Release();
    }
    for (HGrMaterialProgram program : {m_water->vertexPrograms[0], m_water->vertexPrograms[1]}) {
        IDirect3DVertexShader9* shader = nullptr;
        const DWORD* tokens = (const DWORD*)IGrMaterialProgramFromHandle(program)->m_bytes.Ptr();
        EXPECT_EQ(context->device->CreateVertexShader(tokens, &shader), D3D_OK);
        if (shader)
            shader->Release();
    }
}

// Without vertex shaders the fresnel techniques are off: the water asked for
// the highlight ends at the perturbed reflection, and still mirrors.
TEST_F(WaterScreen, FallbackWithoutVertexShaders) {
    GrDeviceDisableCaps(s_dev, DX9_CAP_VS);
    ASSERT_FALSE(GrDeviceGetMetric(s_dev, GR_METRIC_CAPS) & DX9_CAP_VS);
    bool reflect = false;
    const std::vector<uint32_t> pixels = Frame(&reflect);
    Screenshot("mapwater-fallback.png", pixels);
    EXPECT_EQ(MapWaterGetTechnique(m_water), (unsigned)MAP_WATER_PERTURBED);
    EXPECT_TRUE(reflect);
    unsigned red, blue;
    Count(pixels, &red, &blue);
    EXPECT_GT(red, 200u);
    EXPECT_GT(blue, 2000u);
}

}  // namespace
