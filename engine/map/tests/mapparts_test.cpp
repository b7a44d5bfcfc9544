// The map's smaller parts in the map object: the generator's map with cube
// maps and occluders loads, the occluders near the eye reach the culling of
// the render's camera, and the map's accessors answer for its parts.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <string>

#include "base/rtl/rtlmath.h"
#include "base/rtl/tests/logcapture.h"
#include "engine/gr/grbuild.h"
#include "engine/gr/grmodeli.h"
#include "engine/map/environment/envint.h"
#include "engine/map/mapint.h"
#include "engine/map/maptest.h"
#include "engine/map/mapwaterint.h"
#include "engine/map/mapwatertest.h"
#include "engine/map/occluders/occludersapi.h"
#include "engine/map/shore/shrint.h"
#include "engine/map/tests/mapparts.h"

namespace {

class MapParts : public mapparts::CPartsTest {
protected:
    void SetUp() override {
        CPartsTest::SetUp();
        const float rect[4] = {0, 0, 1, 1};
        HGrTexture white = GrTextureCreateSolid(0xFFFFFFFF);
        const int op = GR_TEXOP_LOAD;
        HGrMaterial material = GrMaterialCreate(1, &white, &op, nullptr, nullptr, nullptr, 0, 0);
        m_probe = GrBuildQuadModel(rect, 0, GR_BUILD_TEX_UNIT, material);
        GrMaterialClose(material);
        HandleClose(HandleToRec(white));
    }
    void TearDown() override {
        GrModelClose(m_probe);
        CPartsTest::TearDown();
    }
    // One frame with the eye at the point, target 1000 north of it; the
    // probe model in the list gets the render's camera.
    void Frame(const float eye[3]) {
        const float target[3] = {eye[0], eye[1] + 1000, 0}, up[3] = {0, 0, -1};
        float viewDir[3];
        MapUpdate(0.02f, eye, target, up, viewDir);
        mapparts::WideCamera();
        TArray<HGrModel> models;
        models.Add(m_probe);
        MapRender(0.02f, &models, nullptr, nullptr, nullptr);
    }
    const TArray<GrPlane>& Occluders() { return IGrModelFromHandle(m_probe)->m_frustum->m_occluders; }
    unsigned OccluderPlanes() { return Occluders().Count(); }
    HGrModel m_probe = nullptr;
};

// Five planes an occluder within 20000 of the eye: at the origin occluders 1
// (exactly 20000 east), 3 and 7; 25000 east, 1 alone.
TEST_F(MapParts, OccludersNearTheEyeReachTheCulling) {
    ASSERT_TRUE(mapparts::LoadIntoSlot(mapparts::File("parts.map")));
    const float origin[3] = {0, 0, 0};
    Frame(origin);
    EXPECT_EQ(OccluderPlanes(), 15u);
    // Occluder 1 stands in the plane y = 0: its own plane's normal is the y
    // axis (normalised by the fast estimate).
    const GrPlane& own = Occluders()[0];
    EXPECT_NEAR(std::fabs(own.v[1]), 1.0f, 1e-3f);
    EXPECT_NEAR(own.v[0], 0.0f, 1e-5f);
    const float east[3] = {25000, 0, 0};
    Frame(east);
    EXPECT_EQ(OccluderPlanes(), 5u);
}

TEST_F(MapParts, MapWithoutOccludersHandsNone) {
    ASSERT_TRUE(mapparts::LoadIntoSlot(mapparts::File("vis-flat.map")));
    const float eye[3] = {1500, 1500, -500};
    Frame(eye);
    EXPECT_EQ(OccluderPlanes(), 0u);
    CLogCapture log;
    MapOccludersDrawDebug();
    EXPECT_TRUE(log.Saw(L"Occlusion plane rendering is only enabled for Dev. build versions."));
}

TEST_F(MapParts, CubeMapsOfTheMap) {
    EXPECT_FALSE(MapGetCubeMapTexture(1));  // no map
    ASSERT_TRUE(mapparts::LoadIntoSlot(mapparts::File("vis-flat.map")));
    const float a[3] = {0, 0, 0}, b[3] = {900, 0, 0};
    const HGrTextureCube grey = MapGetNearestCubeMap(a);
    ASSERT_TRUE(grey);
    EXPECT_EQ(MapGetNearestCubeMap(b), grey);
    EXPECT_FALSE(MapGetCubeMapTexture(1));
    ASSERT_TRUE(mapparts::LoadIntoSlot(mapparts::File("parts.map")));
    EXPECT_NE(MapGetNearestCubeMap(a), MapGetNearestCubeMap(b));
    const HGrTextureCube general = MapGetCubeMapTexture(1);
    EXPECT_TRUE(general);
    HandleCloseSafe(HandleToRec(general));
    EXPECT_FALSE(MapGetCubeMapTexture(0));
    // The props' and the terrain's source: a handle of their own on the nearest probe's texture.
    HandleRec* nearest = HandleToRec(MapGetNearestCubeMap(b));
    HandleRec* own = HandleToRec(MapCubeMapHandle(b));
    EXPECT_NE(own, nearest);
    EXPECT_EQ(HandleGetObject(own, HANDLE_KEY_GRTEXTURE), HandleGetObject(nearest, HANDLE_KEY_GRTEXTURE));
    HandleClose(own);
    EXPECT_TRUE(HandleGetObject(nearest, HANDLE_KEY_GRTEXTURE));  // the part's stays
}

std::string s_steps;
void Record(const char step[]) {
    s_steps += step;
    s_steps += ", ";
}

// The map's water, driven by the environment's default values (level 0,
// waves of amplitude 1); the names of its part are its noise layers. A device
// that reports no capabilities draws the pattern alone, which reflects nothing.
TEST_F(MapParts, WaterOfTheMap) {
    ASSERT_TRUE(mapparts::LoadIntoSlot(mapparts::File("parts.map")));
    MapWater* water = MapGet()->water;
    ASSERT_TRUE(water);
    EXPECT_EQ(water->reflectQuality, 1u);
    EXPECT_EQ(std::wstring(water->noiseNames.Ptr()), L"water/noise00.dds");
    MapWaterResetAnimation();
    const float eye[3] = {0, -500, -800};
    Frame(eye);
    const double t = 0.02f;
    const double waves = 0.25 * std::sin(t * 2.327106) + 0.5 * std::sin(t * 0.9336085) + 0.75 * std::sin(t * 0.2861196);
    EXPECT_NEAR(MapGetWaterHeight(), 2 * waves, 1e-6);
    EXPECT_EQ(MapWaterGetTechnique(water), (unsigned)MAP_WATER_PATTERN);
    EXPECT_FALSE(EnvGetWaterReflects(MapGet()->environment));
    MapSetTrace(Record);
    s_steps.clear();
    MapRenderReflection(0.02f, 0, nullptr);
    EXPECT_EQ(s_steps, "");
    MapSetTrace(nullptr);
}

// The map's shores follow its camera and draw, where the water shows, in the
// normal pass after the terrain.
TEST_F(MapParts, ShoresOfTheMap) {
    ASSERT_TRUE(mapparts::LoadIntoSlot(mapparts::File("parts.map")));
    ASSERT_EQ(ShoreGetChainCount(MapGet()->shore), 1u);
    const float eye[3] = {0, -2500, -2000}, target[3] = {0, 0, 0}, up[3] = {0, 0, -1};
    float viewDir[3];
    MapUpdate(0.02f, eye, target, up, viewDir);
    MapUpdate(0.02f, eye, target, up, viewDir);
    mapparts::WideCamera();
    TArray<HGrModel> models;
    ASSERT_TRUE(MapRender(0.02f, &models, nullptr, nullptr, nullptr));
    // The loop lies in chunk (1, 1) of the shores, rows from the south: two
    // wave layers after the terrain's four chunks; the sky's models and the
    // water disc come after them.
    const TArray<HGrModel>& shores = MapGet()->shore->renderList;
    ASSERT_EQ(shores.Count(), 2u);
    ASSERT_GE(models.Count(), 6u);
    EXPECT_EQ(models[4], shores[0]);
    EXPECT_EQ(models[5], shores[1]);
    // Lit by the environment's sun and ambient light (its default values).
    uint32_t light[ENV_LIGHT_VALUES];
    EnvGetLight(MapGet()->environment, light);
    float sun[3];
    EnvGetSunDirection(MapGet()->environment, sun);
    for (unsigned i = 0; i < 3; ++i) {
        const float diffuse = MathBitsFloat(light[3]) * (light[2] >> (8 * i) & 0xFF) / 255;
        const float ambient = MathBitsFloat(light[1]) * (light[0] >> (8 * i) & 0xFF) / 255;
        EXPECT_EQ(MapGet()->shore->colour[i], (uint8_t)std::min(std::floor((sun[2] * diffuse + ambient) * 255), 255.0f))
            << i;
    }
}

// With the visibility debug display on, the update builds its picture and
// the render adds the cell boxes after the terrain and the picture last.
TEST_F(MapParts, VisibilityDebugDisplay) {
    ASSERT_TRUE(mapparts::LoadIntoSlot(mapparts::File("vis-flat.map")));
    const float eye[3] = {1500, 1500, -900};
    Frame(eye);
    TArray<HGrModel> plain;
    MapRender(0.02f, &plain, nullptr, nullptr, nullptr);
    MapPrefSet(MAP_PREF_VIS_DEBUG, 1);
    Frame(eye);
    TArray<HGrModel> models;
    MapRender(0.02f, &models, nullptr, nullptr, nullptr);
    MapPrefSet(MAP_PREF_VIS_DEBUG, 0);
    ASSERT_EQ(models.Count(), plain.Count() + 2);
    // The picture is the quad drawn last, in a unit orthographic view.
    const CGrModel* image = IGrModelFromHandle(models[models.Count() - 1]);
    EXPECT_TRUE(image->m_frustum->m_projection.flags & GR_MATRIX_ORTHOGRAPHIC);
    EXPECT_EQ(image->m_frustum->m_projection.m[0][0], 1.0f);
    MapVisDebugRelease();
    MapVisDebugRelease();  // twice is nothing
}

struct ReflectionCase {
    unsigned level;
    uint32_t flags;
    const char* steps;
};

// What the reflection shows by the reflections preference and the
// environment's water flags (1 the caller's models, 2 props and ground
// cover, 4 the terrain), for a water that reflects.
TEST_F(MapParts, ReflectionPassByPreference) {
    ASSERT_TRUE(mapparts::LoadIntoSlot(mapparts::File("vis-flat.map")));
    const ReflectionCase cases[] = {
        {0, 0, "sky, reflection, "},
        {1, 0, "sky, reflection, "},
        {2, 0, "sky, reflection, "},
        {3, 0, "props, ground cover, terrain, sky, reflection, "},
        {0, 7, "sky, reflection, "},
        {1, 7, "terrain, sky, reflection, "},
        {2, 7, "props, ground cover, terrain, sky, reflection, "},
        {2, 1, "sky, reflection, "},
        {1, 3, "sky, reflection, "},
    };
    const unsigned saved = MapPrefGet(MAP_PREF_REFLECTIONS);
    const float eye[3] = {0, 3072, -1000};  // the map's corner: its edge is in sight
    Frame(eye);
    ASSERT_TRUE(MapGet()->drawFlags & 0x2);
    Environment* env = MapGet()->environment;
    for (const ReflectionCase& c : cases) {
        MapPrefSet(MAP_PREF_REFLECTIONS, c.level);
        env->waterReflects = 1;
        env->applied.water.flags = c.flags;
        MapSetTrace(Record);
        s_steps.clear();
        const HGrModel extra[1] = {m_probe};
        MapRenderReflection(0.02f, 1, extra);
        MapSetTrace(nullptr);
        EXPECT_EQ(s_steps, c.steps) << c.level << " " << c.flags;
        EXPECT_EQ(MapGet()->renderModels.Count(), 0u);
    }
    MapPrefSet(MAP_PREF_REFLECTIONS, saved);
}

// The render into a texture leaves the map's camera as it was, and its
// closing update marks every cell visible once, as the first after a load.
TEST_F(MapParts, RenderToTextureKeepsTheCamera) {
    ASSERT_TRUE(mapparts::LoadIntoSlot(mapparts::File("vis-flat.map")));
    const float eye[3] = {1500, 1500, -900};
    Frame(eye);
    const Map* map = MapGet();
    float before[3][3];
    memcpy(before, map->eye, sizeof(map->eye));
    memcpy(before[1], map->target, sizeof(map->target));
    memcpy(before[2], map->up, sizeof(map->up));
    HGrTexture target = GrTextureCreateRenderTarget(Coord2u(64, 64), 0);
    const float otherEye[3] = {100, 100, -3000}, otherTarget[3] = {0, 0, 0}, up[3] = {0, 0, -1};
    MapSetTrace(Record);
    s_steps.clear();
    MapRenderToTexture(otherEye, otherTarget, up, target);
    MapSetTrace(nullptr);
    EXPECT_EQ(memcmp(before[0], map->eye, sizeof(map->eye)), 0);
    EXPECT_EQ(memcmp(before[1], map->target, sizeof(map->target)), 0);
    EXPECT_EQ(memcmp(before[2], map->up, sizeof(map->up)), 0);
    size_t allVisible = 0;
    for (size_t at = s_steps.find("all visible"); at != std::string::npos; at = s_steps.find("all visible", at + 1))
        ++allVisible;
    EXPECT_EQ(allVisible, 2u);
    EXPECT_TRUE(map->state & 0x1);
    EXPECT_EQ(map->renderModels.Count(), 0u);
    HandleClose(HandleToRec(target));
}

}  // namespace
