// The water on the recording back-end: its chunk and names, the technique
// it ends at for a device's capabilities and refusals, the reflection
// target's size, the computed textures against the formulas evaluated here,
// the waves and when it shows and reflects.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "base/rtl/tests/logcapture.h"
#include "engine/gr/grddi.h"
#include "engine/gr/grdevice.h"
#include "engine/gr/grgeo.h"
#include "engine/gr/grmatprog.h"
#include "engine/gr/grmodeli.h"
#include "engine/gr/grtexsvc.h"
#include "engine/gr/grtexturei.h"
#include "engine/gr/tests/grrecsuite.h"
#include "engine/map/mapwaterint.h"
#include "engine/map/mapwatertest.h"

namespace {

const double TWO_PI = 6.283185307179586;
const uint32_t FULL_CAPS = WATER_CAP_RENDER_TARGETS | WATER_CAP_PIXEL_SHADERS | WATER_CAP_VERTEX_SHADERS;

// The names list of a part: count names, then the closing empty one.
std::vector<wchar_t> Names(unsigned count) {
    std::vector<wchar_t> list;
    for (unsigned i = 0; i < count; ++i) {
        const std::wstring name = L"water/noise" + std::to_wstring(i) + L".dds";
        list.insert(list.end(), name.begin(), name.end());
        list.push_back(0);
    }
    list.push_back(0);
    return list;
}

MapWaterParams Params(float fresnel, float specular, float second) {
    MapWaterParams p = {};
    p.level = 50;
    p.radius = 33941;
    p.amplitude = 10;
    p.noiseScale = 1;
    p.secondScale = second;
    p.noiseSpeed = 1;
    p.patternScale = 1;
    p.patternSpeed = 1;
    p.fresnel = fresnel;
    p.specularIntensity = specular;
    p.specularSpread = 0.5f;
    p.direction[0] = 1;
    p.absorption = 0x80204060;
    p.color = 0x80306090;
    return p;
}

class MapWaterTest : public CRecorderSuite {
protected:
    static void SetUpTestSuite() {
        CRecorderSuite::SetUpTestSuite();
        GrDeviceSetMode(s_device, GR_MODE_WINDOWED);
    }
    void SetUp() override {
        Device(FULL_CAPS, 1600, 1200, 0x10000000);
        MapWaterResetAnimation();
    }
    void TearDown() override { Recorder::s_onRecord = nullptr; }
    static void Device(uint32_t caps, int width, int height, int videoMemory) {
        GrDeviceSetModeMetric(s_device, GR_MODE_WINDOWED, GR_METRIC_CAPS, (int)caps);
        GrDeviceSetModeMetric(s_device, GR_MODE_WINDOWED, GR_METRIC_WIDTH, width);
        GrDeviceSetModeMetric(s_device, GR_MODE_WINDOWED, GR_METRIC_HEIGHT, height);
        GrDeviceSetModeMetric(s_device, GR_MODE_WINDOWED, GR_METRIC_VIDEO_MEMORY, videoMemory);
    }
    static bool Frame(MapWater* w, const MapWaterParams& params, float elapsed = 0.02f) {
        const float point[3] = {0, 0, 0}, sun[3] = {0.3f, 0.4f, 0.866f};
        const uint8_t light[3] = {200, 220, 255};
        bool reflect = false;
        MapWaterFrame(w, elapsed, point, sun, light, params, &reflect);
        return reflect;
    }
};

struct ChunkCase {
    std::vector<uint8_t> chunk;
    unsigned quality;
};

TEST_F(MapWaterTest, ChunkAndNames) {
    const std::vector<wchar_t> names = Names(32);
    const ChunkCase cases[] = {
        {{}, 1},                       // a part without chunk data
        {{1, 0, 0, 0, 7}, 1},          // version 1, high
        {{1, 0, 0, 0, 0}, 0},          // version 1, low
        {{2, 0, 0, 0, 1}, 0},          // another version
        {{1, 0, 0, 0}, 0},             // shorter than 5 bytes
    };
    for (const ChunkCase& c : cases) {
        MapWater* w = MapWaterCreate((unsigned)c.chunk.size(), c.chunk.empty() ? nullptr : c.chunk.data(),
                                     names.data());
        ASSERT_TRUE(w);
        EXPECT_EQ(w->reflectQuality, c.quality);
        EXPECT_EQ(w->noiseNames.Count(), names.size());
        MapWaterDestroy(w);
    }
    // The 32 noise layers need 32 names: fewer refuse the part, which used to end the program.
    for (unsigned count : {0u, 1u, 31u}) {
        CLogCapture log;
        const std::vector<wchar_t> few = Names(count);
        EXPECT_FALSE(MapWaterCreate(5, cases[1].chunk.data(), few.data())) << count;
        EXPECT_TRUE(log.Saw(L"noise textures"));
    }
    EXPECT_FALSE(MapWaterCreate(0, nullptr, nullptr));
    // A thirty-third name is not a noise layer's.
    const std::vector<wchar_t> more = Names(33);
    MapWater* w = MapWaterCreate(0, nullptr, more.data());
    ASSERT_TRUE(w);
    EXPECT_EQ(w->noiseNames.Count(), Names(32).size());
    MapWaterDestroy(w);
    MapWater* d = MapWaterCreateDefault();
    EXPECT_EQ(d->reflectQuality, 0u);
    EXPECT_EQ(d->noiseNames.Count(), 0u);
    MapWaterDestroy(d);
}

struct TechniqueCase {
    uint32_t caps;
    float fresnel, specular, second;
    unsigned refused;  // validations the device refuses, first first
    unsigned technique;
};

// From the requested technique down to the first the device can draw.
TEST_F(MapWaterTest, TechniqueFallsBack) {
    const TechniqueCase cases[] = {
        {FULL_CAPS, 1, 1, 1, 0, MAP_WATER_SPECULAR},
        {FULL_CAPS, 1, 0, 1, 0, MAP_WATER_FRESNEL},
        {FULL_CAPS, 0, 1, 1, 0, MAP_WATER_PERTURBED},
        {FULL_CAPS, 0, 0, 0, 0, MAP_WATER_NOISE},
        {FULL_CAPS & ~WATER_CAP_VERTEX_SHADERS, 1, 1, 1, 0, MAP_WATER_PERTURBED},
        {FULL_CAPS & ~WATER_CAP_PIXEL_SHADERS, 1, 1, 0, 0, MAP_WATER_PERTURBED},
        {FULL_CAPS & ~WATER_CAP_RENDER_TARGETS, 1, 1, 1, 0, MAP_WATER_PATTERN},
        {FULL_CAPS, 1, 1, 1, 2, MAP_WATER_PERTURBED},
        {FULL_CAPS, 1, 1, 1, 4, MAP_WATER_PATTERN},
        {FULL_CAPS | WATER_CAP_PROGRAMS, 1, 1, 1, 0, MAP_WATER_SPECULAR},
    };
    for (const TechniqueCase& c : cases) {
        Device(c.caps, 1600, 1200, 0x10000000);
        unsigned refusals = c.refused;
        Recorder::s_onRecord = [&refusals](int, unsigned type) {
            if (type == DDI_CMD_VALIDATE_PROGRAM && refusals) {
                --refusals;
                Recorder::s_results.push_front(DDI_FAILED);
            }
        };
        MapWater* w = MapWaterCreateDefault();
        Frame(w, Params(c.fresnel, c.specular, c.second));
        EXPECT_EQ(MapWaterGetTechnique(w), c.technique) << c.caps << " " << c.refused;
        EXPECT_EQ(refusals, 0u);
        // What the technique does not keep is closed; the pattern stays.
        const uint32_t keeps = MAP_WATER_TECHNIQUE_FLAGS[c.technique];
        EXPECT_EQ(w->reflectionTarget != nullptr, (keeps & WATER_REFLECTION) != 0);
        EXPECT_EQ(w->textureAbsorption != nullptr, (keeps & WATER_ABSORPTION) != 0);
        EXPECT_EQ(w->textureNoise[31] != nullptr, (keeps & WATER_NOISE) != 0);
        EXPECT_EQ(w->texturePerturbation != nullptr, (keeps & WATER_PERTURBATION) != 0);
        EXPECT_EQ(w->textureFresnel != nullptr, (keeps & WATER_FRESNEL) != 0);
        EXPECT_EQ(w->textureSpecular != nullptr, (keeps & WATER_SPECULAR) != 0);
        EXPECT_TRUE(w->texturePattern);
        EXPECT_TRUE(w->model);
        EXPECT_EQ(w->material[31] != nullptr, c.technique == MAP_WATER_NOISE);
        // A refused technique stays off: asking for it again changes nothing.
        Recorder::s_onRecord = nullptr;
        const HGrModel model = w->model;
        Frame(w, Params(c.fresnel, c.specular, c.second));
        EXPECT_EQ(MapWaterGetTechnique(w), c.technique);
        EXPECT_EQ(w->model, model);
        MapWaterDestroy(w);
    }
}

// The compiled programs of devices with material programs: shader model 1.1
// token streams (the version first, the end last), the pixel ones within
// version 1.1's eight instructions, the vertex ones within its 128.
TEST_F(MapWaterTest, ProgramsAreShaderModel11) {
    Device(FULL_CAPS | WATER_CAP_PROGRAMS, 1600, 1200, 0x10000000);
    MapWater* w = MapWaterCreateDefault();
    Frame(w, Params(1, 1, 1));
    EXPECT_EQ(MapWaterGetTechnique(w), (unsigned)MAP_WATER_SPECULAR);
    struct Expect {
        HGrMaterialProgram program;
        uint32_t version;
        unsigned maxInstructions;
        unsigned names;
    };
    for (const Expect& e : {Expect{w->pixelPrograms[0], 0xFFFF0101, 8, 6},
                            Expect{w->pixelPrograms[1], 0xFFFF0101, 8, 6},
                            Expect{w->vertexPrograms[0], 0xFFFE0101, 128, 19},
                            Expect{w->vertexPrograms[1], 0xFFFE0101, 128, 19}}) {
        ASSERT_TRUE(e.program);
        const CGrMaterialProgram* p = IGrMaterialProgramFromHandle(e.program);
        const TArray<uint8_t>& bytes = p->m_bytes;
        ASSERT_GE(bytes.Count(), 8u);
        ASSERT_EQ(bytes.Count() % 4, 0u);
        const uint32_t* tokens = (const uint32_t*)bytes.Ptr();
        const unsigned count = bytes.Count() / 4;
        EXPECT_EQ(tokens[0], e.version);
        EXPECT_EQ(tokens[count - 1], 0x0000FFFFu);
        // An instruction token and its parameter tokens (bit 31); a definition
        // carries four raw floats, a declaration counts for nothing.
        unsigned instructions = 0, i = 1;
        while (i < count && tokens[i] != 0x0000FFFF) {
            const uint32_t op = tokens[i] & 0xFFFF;
            ASSERT_FALSE(tokens[i] & 0x80000000u) << i;
            if (op == 81) {
                i += 6;
                continue;
            }
            instructions += op != 31;
            for (++i; i < count && (tokens[i] & 0x80000000u); ++i) {
            }
        }
        EXPECT_EQ(i, count - 1);
        EXPECT_LE(instructions, e.maxInstructions);
        ASSERT_TRUE(p->m_names);
        EXPECT_EQ(p->m_names->m_names.Count(), e.names);
    }
    MapWaterDestroy(w);
}

struct TargetCase {
    int width, height, videoMemory;
    unsigned quality;
    unsigned size[2];
};

TEST_F(MapWaterTest, ReflectionTargetFollowsTheBackBuffer) {
    const TargetCase cases[] = {
        {1600, 1200, 0x10000000, 1, {1024, 512}},
        {1600, 1200, 0x10000000, 0, {512, 256}},
        {1600, 1200, 0x3FFFFFF, 1, {512, 256}},  // below 64 MiB: the low quality
        {1600, 1200, (int)0xFFA00000u, 1, {1024, 512}},  // 4090 MiB, past the int's range
        {800, 600, 0x10000000, 1, {512, 512}},
        {300, 2000, 0x10000000, 1, {256, 256}},  // the height cut to the width
        {4096, 100, 0x10000000, 0, {256, 32}},   // the width cut to 8 heights
        {1, 600, 0x10000000, 1, {0, 0}},         // too small: none, and no pass
    };
    for (const TargetCase& c : cases) {
        Device(FULL_CAPS, c.width, c.height, c.videoMemory);
        MapWater* w = MapWaterCreateDefault();
        MapWaterSetReflectQuality(w, c.quality);
        Frame(w, Params(0, 0, 1));
        unsigned size[2];
        const HGrTexture target = MapWaterGetReflectionTarget(w, size);
        EXPECT_EQ(size[0], c.size[0]) << c.width << " x " << c.height;
        EXPECT_EQ(size[1], c.size[1]) << c.width << " x " << c.height;
        EXPECT_EQ(target != nullptr, c.size[0] != 0);
        // A new back-buffer size makes a new target and the materials take it.
        Device(FULL_CAPS, 640, 480, c.videoMemory);
        Frame(w, Params(0, 0, 1));
        MapWaterGetReflectionTarget(w, size);
        EXPECT_EQ(size[0], (unsigned)c.videoMemory < 0x4000000u || !c.quality ? 256u : 512u);
        MapWaterDestroy(w);
    }
}

struct RebuildCase {
    unsigned refused;  // validations refused after the back buffer changes
    unsigned technique;
};

// A new back buffer the fresnel technique's materials are refused on: the
// water falls back with every texture the lower technique draws from, the
// ones the fresnel technique had closed made again.
TEST_F(MapWaterTest, RefusedRebuildFallsBackWhole) {
    const RebuildCase cases[] = {
        {1, MAP_WATER_PERTURBED},
        {2, MAP_WATER_NOISE},
        {3, MAP_WATER_PATTERN},
    };
    for (const RebuildCase& c : cases) {
        Device(FULL_CAPS, 1600, 1200, 0x10000000);
        MapWater* w = MapWaterCreateDefault();
        Frame(w, Params(1, 0, 1));
        ASSERT_EQ(MapWaterGetTechnique(w), (unsigned)MAP_WATER_FRESNEL);
        ASSERT_FALSE(w->textureAbsorption || w->textureNoise[0]);
        unsigned refusals = c.refused;
        Recorder::s_onRecord = [&refusals](int, unsigned type) {
            if (type == DDI_CMD_VALIDATE_PROGRAM && refusals) {
                --refusals;
                Recorder::s_results.push_front(DDI_FAILED);
            }
        };
        Device(FULL_CAPS, 640, 480, 0x10000000);
        Frame(w, Params(1, 0, 1));
        Recorder::s_onRecord = nullptr;
        EXPECT_EQ(refusals, 0u) << c.refused;
        EXPECT_EQ(MapWaterGetTechnique(w), c.technique) << c.refused;
        const uint32_t keeps = MAP_WATER_TECHNIQUE_FLAGS[c.technique];
        EXPECT_EQ(w->reflectionTarget != nullptr, (keeps & WATER_REFLECTION) != 0) << c.refused;
        EXPECT_EQ(w->textureAbsorption != nullptr, (keeps & WATER_ABSORPTION) != 0) << c.refused;
        for (HGrTexture noise : w->textureNoise)
            EXPECT_EQ(noise != nullptr, (keeps & WATER_NOISE) != 0) << c.refused;
        EXPECT_EQ(w->texturePerturbation != nullptr, (keeps & WATER_PERTURBATION) != 0) << c.refused;
        EXPECT_FALSE(w->textureFresnel) << c.refused;
        EXPECT_TRUE(w->texturePattern);
        EXPECT_TRUE(w->model);
        unsigned size[2];
        MapWaterGetReflectionTarget(w, size);
        EXPECT_EQ(size[0], (keeps & WATER_REFLECTION) ? 256u : 0u) << c.refused;  // quality 0 on 640 x 480
        MapWaterDestroy(w);
    }
}

std::vector<uint8_t> Level(HGrTexture texture, unsigned level, EGrFormat format, unsigned bytesPerTexel) {
    const int id = IGrTextureFromHandle(texture)->GetId();
    Coord2u dims;
    unsigned levels;
    uint32_t flags;
    DdiTextureGetLevels(id, &dims, &levels, &flags);
    const Coord2u d = ImgCalcLevelDims(dims, level);
    std::vector<uint8_t> out((size_t)d.x * d.y * bytesPerTexel);
    DdiTextureBlt(id, out.data(), format, d.x * bytesPerTexel, level);
    return out;
}

// Each texel as the formulas give it, evaluated here in double precision.
TEST_F(MapWaterTest, ComputedTextures) {
    HGrTexture fresnel = MapWaterMakeFresnel();
    HGrTexture perturbation = MapWaterMakePerturbation();
    HGrTexture specular = MapWaterMakeSpecular();
    Coord2u dims;
    unsigned levels;
    uint32_t flags;
    DdiTextureGetLevels(IGrTextureFromHandle(fresnel)->GetId(), &dims, &levels, &flags);
    EXPECT_EQ(dims.x, 256u);
    EXPECT_EQ(dims.y, 4u);
    EXPECT_EQ(levels, 9u);  // down to a width of 1
    for (unsigned level : {0u, 1u, 5u}) {
        const std::vector<uint8_t> a = Level(fresnel, level, GR_FORMAT_A8, 1);
        const unsigned width = 256 >> level;
        for (unsigned j : {0u, width / 2, width - 1})
            EXPECT_EQ(a[j], (uint8_t)std::floor(255 / std::pow(1 + (double)j / width, 8))) << level << " " << j;
        EXPECT_EQ(a[0], 255u);
    }
    EXPECT_EQ(Level(fresnel, 0, GR_FORMAT_A8, 1)[128], 9u);  // 255 / 1.5^8
    for (unsigned level : {0u, 2u}) {
        const std::vector<uint8_t> vu = Level(perturbation, level, GR_FORMAT_VU88, 2);
        const unsigned side = 256 >> level;
        const double e = std::pow(0.75, level);
        for (unsigned x : {0u, 17u, side - 1}) {
            for (unsigned y : {0u, 40u % side, side / 2}) {
                const double u = (double)x / side - 0.5, v = (double)y / side - 0.5;
                const double a1 = (0.85 * v - u) * 80, a2 = (v + u) * 55, a3 = (v + u) * 140, a4 = (0.85 * u - v) * 150;
                const long first =
                    std::lround(32 * e * (std::cos(a2) + std::cos(a1)) + 24 * e * (std::cos(a3) + std::cos(a4)));
                const long second =
                    std::lround(32 * e * (std::sin(a2) + std::sin(a1)) + 24 * e * (std::sin(a3) + std::sin(a4)));
                const size_t at = 2 * ((size_t)y * side + x);
                EXPECT_EQ((int8_t)vu[at], first) << level << " " << x << "," << y;
                EXPECT_EQ((int8_t)vu[at + 1], second) << level << " " << x << "," << y;
            }
        }
    }
    const std::vector<uint8_t> l = Level(specular, 0, GR_FORMAT_L8, 1);
    EXPECT_EQ(l[128 * 256 + 128], 255u);  // the centre
    EXPECT_EQ(l[0], 0u);                  // 0.707 from it: (1 - 1.18)^8 of 255 rounds down to 0
    EXPECT_EQ(l[128 * 256 + 128 + 26], (uint8_t)std::floor(255 * std::pow(1 - (26.0 / 256) / 0.6, 8)));
    for (HGrTexture t : {fresnel, perturbation, specular})
        HandleClose(HandleToRec(t));
}

// The surface height: amplitude x 2 x the waves' sum, less the level.
TEST_F(MapWaterTest, WavesAndHeight) {
    MapWater* w = MapWaterCreateDefault();
    const MapWaterParams p = Params(0, 0, 0);
    double phase[3] = {};
    const double speeds[3] = {2.327106, 0.9336085, 0.2861196};
    for (float elapsed : {0.5f, 0.25f, 3.0f}) {
        Frame(w, p, elapsed);
        double sum = 0;
        for (unsigned i = 0; i < 3; ++i) {
            phase[i] += elapsed * speeds[i];
            if (phase[i] >= TWO_PI)
                phase[i] -= TWO_PI;
        }
        sum = 0.25 * std::sin(phase[0]) + 0.5 * std::sin(phase[1]) + 0.75 * std::sin(phase[2]);
        EXPECT_NEAR(MapWaterGetHeight(w), p.amplitude * 2 * sum - p.level, 1e-3) << elapsed;
    }
    MapWaterDestroy(w);
}

// Clear water (both alphas 0) is not drawn; reflect asks for a kept target,
// some absorption and a colour that is not opaque.
TEST_F(MapWaterTest, ShownAndReflecting) {
    MapWater* w = MapWaterCreateDefault();
    MapWaterParams p = Params(0, 0, 1);
    TArray<HGrModel> models;
    EXPECT_TRUE(Frame(w, p));
    MapWaterRender(w, &models);
    EXPECT_EQ(models.Count(), 1u);
    p.color = 0xFF306090;
    EXPECT_FALSE(Frame(w, p));
    p.color = 0x00306090;
    p.absorption = 0x00204060;
    EXPECT_FALSE(Frame(w, p));
    models.Trunc(0);
    MapWaterRender(w, &models);
    EXPECT_EQ(models.Count(), 0u);
    MapWaterDestroy(w);
    // Technique 0 keeps no target: nothing to reflect into.
    Device(0, 1600, 1200, 0x10000000);
    w = MapWaterCreateDefault();
    EXPECT_FALSE(Frame(w, Params(0, 0, 1)));
    MapWaterRenderReflection(w, 0, nullptr);  // draws nothing without a target
    MapWaterDestroy(w);
}

// The disc: the centre and 16 rings of 24 vertices out to the radius, the
// last vertex of a ring on its first; a fan and the rings' quads; placed at
// the surface height every frame it shows, and not moved while it does not.
TEST_F(MapWaterTest, Disc) {
    MapWater* w = MapWaterCreateDefault();
    MapWaterParams p = Params(0, 0, 1);
    Frame(w, p);
    const CGrGeoset* geoset =
        static_cast<const CGrGeoset*>(IGrModelGetSubmodelGeometry(IGrModelFromHandle(w->model), 0));
    const GrGeosetData& data = *geoset->m_data;
    ASSERT_EQ(data.m_vertexCount, 385u);
    ASSERT_EQ(data.m_vertexSize, 24u);
    ASSERT_EQ(data.m_indices.Count(), 3u * 714);
    const float* v = (const float*)data.m_vertices.Ptr();
    auto at = [&](unsigned i, unsigned c) { return v[6 * i + c]; };
    const unsigned outer = 1 + 24 * 15;
    EXPECT_FLOAT_EQ(at(outer, 0), 33941.0f);
    EXPECT_FLOAT_EQ(at(outer, 1), 0.0f);
    EXPECT_NEAR(at(outer + 23, 0), 33941.0f, 0.01f);  // the angle of 2 pi again
    EXPECT_NEAR(at(outer + 23, 1), 0.0f, 0.02f);
    EXPECT_FLOAT_EQ(at(1 + 24 * 5, 0), 33941.0f * 25 / 225);  // ring 5 at (5 / 15)^2
    EXPECT_EQ(at(1, 0), 0.0f);  // ring 0 is the centre
    for (unsigned i : {0u, 100u, 384u})
        EXPECT_EQ(at(i, 5), -1.0f);
    const uint16_t* t = data.m_indices.Ptr();
    EXPECT_EQ(std::vector<uint16_t>(t, t + 3), (std::vector<uint16_t>{0, 2, 1}));
    EXPECT_EQ(std::vector<uint16_t>(t + 66, t + 72), (std::vector<uint16_t>{0, 24, 23, 0, 1, 24}));
    EXPECT_EQ(std::vector<uint16_t>(t + 72, t + 78), (std::vector<uint16_t>{1, 2, 26, 1, 26, 25}));
    const GrMatrix* world = IGrModelGetWorldTransform(IGrModelFromHandle(w->model), 0);
    EXPECT_EQ(world->m[2][3], MapWaterGetHeight(w));
    const float shownAt = MapWaterGetHeight(w);
    p.absorption = p.color = 0;
    Frame(w, p, 1.0f);
    EXPECT_NE(MapWaterGetHeight(w), shownAt);
    EXPECT_EQ(IGrModelGetWorldTransform(IGrModelFromHandle(w->model), 0)->m[2][3], shownAt);
    MapWaterDestroy(w);
}

// A new file name or radius builds the water again; the same settings keep it.
TEST_F(MapWaterTest, SettingsRebuild) {
    MapWater* w = MapWaterCreateDefault();
    MapWaterParams p = Params(0, 0, 1);
    Frame(w, p);
    HGrModel model = w->model;
    Frame(w, p);
    EXPECT_EQ(w->model, model);
    MapWaterSetPatternFile(w, L"");
    EXPECT_EQ(MapWaterGetTechnique(w), (unsigned)MAP_WATER_TECHNIQUES);
    EXPECT_FALSE(w->model);
    Frame(w, p);
    EXPECT_TRUE(w->model);
    p.radius = 20000;
    model = w->model;
    Frame(w, p);
    EXPECT_EQ(w->radius, 20000.0f);
    MapWaterSetReflectQuality(w, 0);  // already 0
    EXPECT_TRUE(w->model);
    MapWaterSetReflectQuality(w, 1);
    EXPECT_FALSE(w->model);
    MapWaterDestroy(w);
}

}  // namespace
