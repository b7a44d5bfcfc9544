// The sky: its dome, the materials it makes by what the device runs, the
// constants and colours of its layers, and the sun sprite.
#include <gtest/gtest.h>

#include <cmath>

#include "engine/gr/grcombiner.h"
#include "engine/gr/grdevicei.h"
#include "engine/gr/grgeo.h"
#include "engine/gr/grmatpriv.h"
#include "engine/gr/grmodeli.h"
#include "engine/gr/tests/grrecorder.h"
#include "engine/map/environment/tests/envtest.h"

namespace {

using namespace envtest;

const uint32_t CAPS_SHADERS = 0x808000, CAPS_PROGRAMS = 0x200;
const float VIEW[3] = {0, 1, 0};

const EnvVertex* Vertices(HGrGeoset geoset, unsigned* count) {
    const GrGeosetData* data = IGrGeosetFromHandle(geoset)->m_data;
    *count = data->m_vertexCount;
    return (const EnvVertex*)data->m_vertices.Ptr();
}

// The table of rings: height and radius as parts of R, texture v, grey level.
TEST(EnvSky, DomeGeometry) {
    const float R = 1000;
    HGrGeoset dome = SkyBuildDome(R);
    unsigned count;
    const EnvVertex* v = Vertices(dome, &count);
    ASSERT_EQ(count, 264u);
    EXPECT_EQ(IGrGeosetGetIndexCount(IGrGeosetFromHandle(dome)), 10u * 23 * 6);
    const float rings[11][3] = {{0, 1, 1},
                                {0.03125f, 1, 0.96875f},
                                {0.0625f, 1, 0.9375f},
                                {0.125f, 1, 0.875f},
                                {0.25f, 1, 0.75f},
                                {1, 1, 0.25f},
                                {1, 0.5f, 0.125f},
                                {1, 0.25f, 0.0625f},
                                {1, 0.125f, 0.03125f},
                                {1, 0.0625f, 0.015625f},
                                {1, 0, 0.001953f}};
    const unsigned grey[11] = {1, 1, 1, 3, 15, 143, 195, 224, 239, 247, 254};
    for (unsigned k = 0; k < 11; ++k) {
        const EnvVertex& first = v[24 * k];
        EXPECT_NEAR(first.x, rings[k][1] * R, 1e-3f) << k;
        EXPECT_NEAR(first.y, 0, 1e-3f) << k;
        EXPECT_EQ(first.z, -rings[k][0] * R) << k;
        EXPECT_EQ(first.color, 0xFF000000u | grey[k] * 0x010101u) << k;
        EXPECT_EQ(first.u, 1.0f) << k;
        EXPECT_EQ(first.v, rings[k][2]) << k;
        const EnvVertex& last = v[24 * k + 23];
        EXPECT_NEAR(last.x, first.x, 1e-2f) << k;
        EXPECT_NEAR(last.y, first.y, 1e-2f) << k;
        EXPECT_EQ(last.u, 0.0f) << k;
    }
    HandleClose(HandleToRec(dome));
}

// The sun's quad faces the camera at the dome's radius, one axis level.
TEST(EnvSky, SunQuad) {
    const float direction[3] = {-0.6f, 0, -0.8f};
    float corners[4][3];
    SkyBuildSunQuad(100, 10, 5, direction, corners);
    float centre[3] = {};
    for (auto& c : corners)
        for (unsigned i = 0; i < 3; ++i)
            centre[i] += c[i] / 4;
    EXPECT_NEAR(centre[0], -60, 1e-4f);
    EXPECT_NEAR(centre[2], -80, 1e-4f);
    EXPECT_NEAR(corners[1][1] - corners[0][1], 20, 1e-4f);  // along the level axis
    EXPECT_NEAR(corners[1][2] - corners[0][2], 0, 1e-4f);
    const float up[3] = {corners[2][0] - corners[0][0], corners[2][1] - corners[0][1], corners[2][2] - corners[0][2]};
    EXPECT_NEAR(std::sqrt(up[0] * up[0] + up[1] * up[1] + up[2] * up[2]), 10, 1e-4f);
    EXPECT_NEAR(up[0] * direction[0] + up[2] * direction[2], 0, 1e-4f);
}

class EnvSkyDevice : public testing::Test {
protected:
    void SetUp() override { MakeDevice(); }
    void MakeDevice() {
        dev = CreateQuietDevice();
        GrDeviceSetMode(dev, GR_MODE_HIDDEN);
    }
    // The device closed and made again in its place, with other capabilities.
    void MakeDeviceAgain(uint32_t caps) {
        const int index = DeviceIndex(dev);
        GrDeviceClose(dev);
        MakeDevice();
        ASSERT_EQ(DeviceIndex(dev), index);
        Caps(caps);
    }
    void TearDown() override {
        GrDeviceClose(dev);
        Recorder::Reset();
    }
    void Caps(uint32_t caps) { GrDeviceSetModeMetric(dev, GR_MODE_HIDDEN, GR_METRIC_CAPS, (int)caps); }
    const float* Constant(const char name[]) {
        const CGrDevice* d = IGrDeviceFromHandle(dev);
        const unsigned id = GrMatConstGet(name);
        return id < d->m_constants.Count() ? d->m_constants[id].value : nullptr;
    }
    static CGrMaterial* MaterialOf(HGrModel model) { return IGrModelFromHandle(model)->Submodel(0).material; }
    static bool IsImage(HGrModel model) { return MaterialOf(model)->m_shader->IsBinary(); }
    static unsigned TextureCount(HGrModel model) { return MaterialOf(model)->m_textureSet->m_textures.Count(); }
    static bool HasPrograms(HGrModel model) {
        GrMaterialRenderInfo info;
        IGrMaterialGetRenderInfo(MaterialOf(model), &info);
        return (info.shaderFlags & GR_SHADER_PROGRAMS) != 0;
    }
    static float Scale(HGrModel model) {
        return IGrCombinerGetTransform(&IGrModelFromHandle(model)->m_combiner, 0)->m[0][0];
    }
    HGrDevice dev = nullptr;
};

Environment* SkyOf(const wchar_t* third, float domeScale) {
    return Construct([=](EnvValues* v) {
        v->sky.layer[0] = EnvNameIntern(L"ramp.tga");
        v->sky.layer[2] = EnvNameIntern(third);
        v->sky.domeScale = domeScale;
    });
}

// Shaders without material programs: the material images, one layer outside
// every region; the haze constant of haze height 0; the scroll constants.
TEST_F(EnvSkyDevice, ImagesWhereShadersRun) {
    Caps(CAPS_SHADERS);
    Environment* env = SkyOf(L"third.tga", 1);
    const float target[3] = {0, 0, 0}, eye[3] = {0, -100, -50};
    EnvUpdate(env, nullptr, 0.02f, target, VIEW);
    const EnvSky& sky = env->sky;
    ASSERT_TRUE(sky.useShaders);
    ASSERT_TRUE(sky.layerDome && sky.secondDome);
    EXPECT_TRUE(IsImage(sky.layerDome));
    EXPECT_EQ(TextureCount(sky.layerDome), 2u);
    EXPECT_TRUE(IsImage(sky.secondDome));
    EXPECT_EQ(sky.select.builtCount, 1u);
    TArray<HGrModel> list;
    EnvRender(env, eye, &list);
    // Dome scale 0.95 or more: the second dome at 0.975.
    ASSERT_EQ(list.Count(), 2u);
    EXPECT_EQ(list[1], sky.secondDome);
    EXPECT_FLOAT_EQ(Scale(sky.secondDome), 0.975f);
    const float* haze = Constant("skyHazeScale");
    ASSERT_TRUE(haze);
    EXPECT_EQ(haze[0], 100000000.0f);
    EXPECT_EQ(haze[1], 0.0f);
    EXPECT_FLOAT_EQ(Constant("skyCloudScroll2")[0], 0.25f);
    EXPECT_EQ(Constant("skyCloudScroll1")[0], 0.0f);
    EnvDestroy(env);
}

TEST_F(EnvSkyDevice, SecondDomeScaleAndThirdTextures) {
    Caps(CAPS_SHADERS);
    Environment* env = SkyOf(L"third.tga", 0);
    const float target[3] = {0, 0, 0}, eye[3] = {0, -100, -50};
    EnvUpdate(env, nullptr, 0.02f, target, VIEW);
    TArray<HGrModel> list;
    EnvRender(env, eye, &list);
    EXPECT_FLOAT_EQ(Scale(env->sky.secondDome), 0.5f);
    EnvDestroy(env);
    // Without third textures the second dome is not drawn.
    env = SkyOf(nullptr, 1);
    EnvUpdate(env, nullptr, 0.02f, target, VIEW);
    list.Clear();
    EnvRender(env, eye, &list);
    EXPECT_EQ(list.Count(), 1u);
    EnvDestroy(env);
}

// With material programs: program materials.
TEST_F(EnvSkyDevice, ProgramsWhereTheDeviceTakesThem) {
    Caps(CAPS_SHADERS | CAPS_PROGRAMS);
    Environment* env = SkyOf(L"third.tga", 1);
    const float target[3] = {0, 0, 0};
    EnvUpdate(env, nullptr, 0.02f, target, VIEW);
    EXPECT_FALSE(IsImage(env->sky.layerDome));
    EXPECT_TRUE(HasPrograms(env->sky.layerDome));
    EXPECT_TRUE(HasPrograms(env->sky.secondDome));
    EnvDestroy(env);
}

// Without shaders: the fixed-function layers of the table, by which second
// textures the layers have; two layers blend by the dome's colour.
TEST_F(EnvSkyDevice, FixedFunctionLayers) {
    Caps(0);
    struct Case {
        bool twoLayers, second0, second1;
        unsigned textures;
    } cases[] = {{false, false, false, 1}, {false, true, false, 2}, {true, false, false, 2}, {true, true, false, 4}};
    for (const Case& c : cases) {
        Chunk chunk;
        const uint16_t none[4] = {NO_NAME, NO_NAME, NO_NAME, NO_NAME};
        const uint16_t ramp[4] = {0, NO_NAME, NO_NAME, NO_NAME}, withSecond[4] = {0, 1, NO_NAME, NO_NAME};
        chunk.tables[SKY] = {Sky(255, none, 0, 32768, 32768, 0, 0, 1),
                             Sky(255, c.second0 ? withSecond : ramp, 0, 32768, 32768, 0, 0, 1),
                             Sky(255, c.second1 ? withSecond : ramp, 0, 32768, 32768, 0, 0, 1)};
        chunk.global[SKY] = 1;
        if (c.twoLayers)
            chunk.regions = {Circle({0, 0, 0, 0, 0, 2}, 0, 0, 0, 1000)};  // weight 0.75 at (0, 500)
        Environment* env = Load(chunk.Write());
        ASSERT_TRUE(env);
        const float target[3] = {0, 500, 0};
        EnvUpdate(env, nullptr, 0.02f, target, VIEW);
        EXPECT_FALSE(env->sky.useShaders);
        EXPECT_FALSE(env->sky.secondDome);
        EXPECT_FALSE(IsImage(env->sky.layerDome));
        EXPECT_EQ(TextureCount(env->sky.layerDome), c.textures) << c.textures;
        if (c.twoLayers) {
            ASSERT_EQ(env->sky.select.entries.Count(), 2u);
            EXPECT_EQ(env->sky.select.entries[0].weight, 0.75f);
            // v = 255 - floor(255 x 0.75) = 64.
            EXPECT_EQ(IGrModelFromHandle(env->sky.layerDome)->Submodel(0).colour, 0x40404040u);
        }
        EnvDestroy(env);
    }
}

// Two layers with shaders: the blend weights as constants.
TEST_F(EnvSkyDevice, BlendWeightConstants) {
    Caps(CAPS_SHADERS);
    Chunk chunk;
    chunk.regions = {Circle({0, 0, 0, 0, 0, 1}, 0, 0, 0, 1000)};
    Environment* env = Load(chunk.Write());
    const float target[3] = {0, 500, 0};
    EnvUpdate(env, nullptr, 0.02f, target, VIEW);
    EXPECT_EQ(TextureCount(env->sky.layerDome), 4u);
    EXPECT_EQ(Constant("skyBlendWeights0")[3], 0.75f);
    EXPECT_EQ(Constant("skyBlendWeights1")[3], 0.25f);
    EnvDestroy(env);
}

// The sun: there with a texture and a size, gone for size 0 or no texture.
TEST_F(EnvSkyDevice, Sun) {
    Caps(CAPS_SHADERS);
    Environment* env = Construct([](EnvValues* v) {
        v->sky.sunTexture = EnvNameIntern(L"sun.tga");
        v->sky.sunSize = 0.5f;
    });
    const float target[3] = {0, 0, 0};
    EnvUpdate(env, nullptr, 0.02f, target, VIEW);
    ASSERT_TRUE(env->sky.sun);
    // Towards the light, at the dome's radius, 25000 x the size each way.
    const GrGeosetData* quad = IGrModelFromHandle(env->sky.sun)->Submodel(0).geoset->m_data;
    ASSERT_EQ(quad->m_vertexCount, 4u);
    const EnvVertex* v = (const EnvVertex*)quad->m_vertices.Ptr();
    const float r = 33941 * 0.70710678f;
    EXPECT_NEAR((v[0].x + v[3].x) / 2, -r, 0.5f);
    EXPECT_NEAR((v[0].z + v[3].z) / 2, -r, 0.5f);
    EXPECT_NEAR(v[1].y - v[0].y, 25000.0f, 0.5f);
    EXPECT_EQ(v[3].u, 1.0f);
    EXPECT_EQ(v[3].v, 1.0f);
    EnvDestroy(env);
    env = Construct([](EnvValues* v) { v->sky.sunTexture = EnvNameIntern(L"sun.tga"); });
    EnvUpdate(env, nullptr, 0.02f, target, VIEW);
    EXPECT_FALSE(env->sky.sun);
    EnvDestroy(env);
    env = Construct([](EnvValues* v) { v->sky.sunSize = 0.5f; });
    EnvUpdate(env, nullptr, 0.02f, target, VIEW);
    EXPECT_FALSE(env->sky.sun);
    EnvDestroy(env);
}

// A device made again decides at the next frame what the sky runs on: after
// one without shaders, one with them gets the images and the second dome;
// one that takes programs too gets program materials though its shaders are
// the same; one without shaders again gets the fixed-function dome alone.
TEST_F(EnvSkyDevice, ADeviceMadeAgainDecidesTheShadersAgain) {
    Caps(0);
    Environment* env = SkyOf(L"third.tga", 1);
    const float target[3] = {0, 0, 0}, eye[3] = {0, -100, -50};
    const EnvSky& sky = env->sky;
    TArray<HGrModel> list;
    const auto frame = [&](uint32_t caps) {
        MakeDeviceAgain(caps);
        EnvUpdate(env, nullptr, 0.02f, target, VIEW);
        list.Clear();
        EnvRender(env, eye, &list);
    };
    EnvUpdate(env, nullptr, 0.02f, target, VIEW);
    ASSERT_FALSE(sky.useShaders);

    frame(CAPS_SHADERS);
    EXPECT_TRUE(sky.useShaders);
    ASSERT_TRUE(sky.layerDome && sky.secondDome);
    EXPECT_TRUE(IsImage(sky.layerDome));
    EXPECT_EQ(TextureCount(sky.layerDome), 2u);
    EXPECT_TRUE(IsImage(sky.secondDome));
    EXPECT_EQ(list.Count(), 2u);

    frame(CAPS_SHADERS | CAPS_PROGRAMS);
    EXPECT_TRUE(HasPrograms(sky.layerDome));
    EXPECT_TRUE(HasPrograms(sky.secondDome));

    frame(0);
    EXPECT_FALSE(sky.useShaders);
    EXPECT_FALSE(sky.secondDome);
    ASSERT_TRUE(sky.layerDome);
    EXPECT_FALSE(IsImage(sky.layerDome));
    EXPECT_FALSE(HasPrograms(sky.layerDome));
    EXPECT_EQ(TextureCount(sky.layerDome), 1u);  // the ramp alone
    EXPECT_EQ(list.Count(), 1u);
    EnvDestroy(env);
}

// The texture cache keeps one texture a name and its own reference on it.
TEST_F(EnvSkyDevice, TextureCache) {
    Environment* env = EnvCreateDefault(MAP);
    const float target[3] = {0, 0, 0};
    EnvUpdate(env, nullptr, 0.02f, target, VIEW);
    std::wstring name = L"cached.tga";
    HGrTexture a = SkyCacheTexture(&env->sky, name.c_str());
    name[0] = L'C';
    EXPECT_EQ(SkyCacheTexture(&env->sky, name.c_str()), a);
    name.clear();
    EXPECT_EQ(SkyCacheTexture(&env->sky, L"cached.tga"), a);
    EnvDestroy(env);
}

}  // namespace
