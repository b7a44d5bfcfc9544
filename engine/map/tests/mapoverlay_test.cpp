// Ground overlays on the generated map, drawn through the map's render on
// the recording device: their shapes, layers and material, the ground the
// terrain gives for their footprints, when that ground is fetched again, and
// the texture transforms, pulses and turns of their layers.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "base/rtl/handle.h"
#include "base/rtl/tests/logcapture.h"
#include "engine/gr/grgeo.h"
#include "engine/gr/grmodeli.h"
#include "engine/gr/grtexture.h"
#include "engine/gr/grxform.h"
#include "engine/gr/tests/grrecorder.h"
#include "engine/map/mapoverlayint.h"
#include "engine/map/path/pathint.h"
#include "engine/map/props/propsint.h"
#include "engine/map/tests/maptest.h"
#include "engine/map/terrain/trnquery.h"
#include "engine/model/tests/mdltest.h"
#include "base/rtl/handletest.h"
#include "engine/gr/grxformtest.h"
#include "engine/map/maptest.h"

namespace {

const float EYE[3] = {0, 0, -3000}, TARGET[3] = {0, 0.001f, 0}, UP[3] = {0, 0, -1};
const float PI = 3.14159265f;

std::string s_steps;
void Record(const char step[]) {
    s_steps += step;
    s_steps += ", ";
}

unsigned Count(const std::string& steps, const std::string& step) {
    unsigned n = 0;
    for (size_t at = steps.find(step); at != std::string::npos; at = steps.find(step, at + 1))
        ++n;
    return n;
}

class MapOverlays : public testing::Test {
public:
    void MoveCamera(float dx) {
        const float eye[3] = {EYE[0] + dx, EYE[1], EYE[2]};
        float viewDir[3];
        MapUpdate(0.02f, eye, TARGET, UP, viewDir);
    }

protected:
    static void SetUpTestSuite() {
        s_device = CreateQuietDevice();
        GrDeviceSetDefault(s_device);
        maptest::LoadGeneratedIntoSlot();
        maptest::Settle(EYE, TARGET);
        s_texture = GrTextureCreateSolid(0x80FF8040);
    }
    static void TearDownTestSuite() {
        HandleClose(HandleToRec(s_texture));
        MapDestroy();
        GrDeviceClose(s_device);
        Recorder::Reset();
    }
    void SetUp() override {
        ASSERT_TRUE(MapIsCreated());
        GrTransformTestReset();
        GrTransformLookAt(GR_TRANSFORM_VIEW, {-200, -300, -2500}, {100, 200, 0}, {0, 0, -1});
        Render(0);  // no overlay left from the test before: the time starts again
        s_steps.clear();
        MapSetTrace(Record);
    }
    void TearDown() override {
        MapSetTrace(nullptr);
        for (HMapOverlay o : m_overlays)
            HandleClose(HandleToRec(o));
        EXPECT_FALSE(MapGet()->overlays.m_list.Head());
    }

    HMapOverlay Radius(float radius, std::vector<uint32_t> flags = {0}) {
        std::vector<HGrTexture> textures(flags.size(), s_texture);
        m_overlays.push_back(MapOverlayCreateRadius(radius, (unsigned)flags.size(), textures.data(), flags.data()));
        return m_overlays.back();
    }
    HMapOverlay Rect(const float rect[4], std::vector<uint32_t> flags = {0}) {
        std::vector<HGrTexture> textures(flags.size(), s_texture);
        m_overlays.push_back(MapOverlayCreateRect(rect, (unsigned)flags.size(), textures.data(), flags.data()));
        return m_overlays.back();
    }
    // One frame of the map's render; the overlays' models in the list.
    std::vector<HGrModel> Render(float elapsed = 0.02f) {
        TArray<HGrModel> models;
        MapRender(elapsed, &models, nullptr, nullptr, nullptr);
        std::vector<HGrModel> overlays;
        for (HGrModel m : models)
            for (HMapOverlay o : m_overlays)
                if (MapOverlayFromHandle(o)->m_model == m)
                    overlays.push_back(m);
        return overlays;
    }

    static HGrDevice s_device;
    static HGrTexture s_texture;
    std::vector<HMapOverlay> m_overlays;
};
HGrDevice MapOverlays::s_device;
HGrTexture MapOverlays::s_texture;

void Place(HMapOverlay overlay, float x, float y, float angle, unsigned plane = 0) {
    const float rotation[2] = {std::sin(angle), std::cos(angle)};
    MapOverlaySetPlacement(overlay, {x, y, plane, nullptr}, rotation);
}

TEST_F(MapOverlays, ShapesAtCreation) {
    struct Case {
        bool round;
        float radius;           // or
        float rect[4];          // as asked
        float stored[4];        // around the position
        float texScale[2];
        float halfDiagonal;
    };
    const Case cases[] = {
        {true, 0.3f, {}, {-1, -1, 1, 1}, {0.5f, 0.5f}, 1},
        {true, 40, {}, {-40, -40, 40, 40}, {0.0125f, 0.0125f}, 40},
        {false, 0, {0, 0, 0.25f, 3}, {0, 0, 1, 3}, {1, -1.0f / 3}, 1.5811388f},
        {false, 0, {-10, -20, 30, 20}, {-10, -20, 30, 20}, {0.025f, -0.025f}, 28.284271f},
        {false, 0, {5, 5, 6, 5.5f}, {5, 5, 6, 6}, {1, -1}, 0.70710678f},
    };
    for (const Case& c : cases) {
        const HMapOverlay handle = c.round ? Radius(c.radius, {0, 0x15}) : Rect(c.rect, {0, 0x15});
        const MapOverlay* o = MapOverlayFromHandle(handle);
        EXPECT_EQ((o->m_flags & MAP_OVERLAY_ROUND) != 0, c.round);
        for (unsigned i = 0; i < 4; ++i)
            EXPECT_FLOAT_EQ(o->m_rect[i], c.stored[i]) << c.radius << " " << i;
        EXPECT_FLOAT_EQ(o->m_texScale[0], c.texScale[0]);
        EXPECT_FLOAT_EQ(o->m_texScale[1], c.texScale[1]);
        EXPECT_FLOAT_EQ(o->m_radius, c.halfDiagonal);
        EXPECT_EQ(o->m_color, 0xFFFFFFFFu);
        EXPECT_EQ(o->m_scale, 1.0f);
        EXPECT_EQ(o->m_sine, 0.0f);
        EXPECT_EQ(o->m_cosine, 0.0f);
        ASSERT_EQ(o->m_layerArray.Count(), 2u);
        EXPECT_EQ(o->m_layerArray[1].flags, 0x15u);
        const float defaults[MAP_OVERLAY_PARAMS] = {0.5f, 0, 0.5f, 0.1f, 0, 2.0f, 0.7853982f};
        for (unsigned p = 0; p < MAP_OVERLAY_PARAMS; ++p)
            EXPECT_EQ(o->m_layerArray[1].params[p], defaults[p]) << p;
    }
}

// Each layer holds a handle of its texture of its own; the last close of the
// overlay closes them all.
TEST_F(MapOverlays, LayersKeepTheirOwnTextureHandles) {
    const unsigned before = HandleTestAllocCount();
    const float rect[4] = {0, 0, 10, 10};
    const HMapOverlay overlay = MapOverlayCreateRect(rect, 1, &s_texture, nullptr);
    EXPECT_EQ(MapOverlayFromHandle(overlay)->m_layerArray[0].flags, 0u);
    const HGrTexture texture = MapOverlayGetLayerTexture(overlay, 0);
    EXPECT_NE(texture, s_texture);
    EXPECT_EQ(HandleGetObject(HandleToRec(texture), HANDLE_KEY_GRTEXTURE),
              HandleGetObject(HandleToRec(s_texture), HANDLE_KEY_GRTEXTURE));
    HandleClose(HandleToRec(texture));
    const HGrTexture other = GrTextureCreateSolid(0xFF00FF00);
    MapOverlaySetLayerTexture(overlay, 0, other);
    HandleClose(HandleToRec(other));
    const HMapOverlay second = HandleFromRec<HMapOverlay>(HandleDuplicate(HandleToRec(overlay)));
    HandleClose(HandleToRec(overlay));
    EXPECT_TRUE(MapGet()->overlays.m_list.Head());  // the second handle keeps it
    HandleClose(HandleToRec(second));
    EXPECT_FALSE(MapGet()->overlays.m_list.Head());
    EXPECT_EQ(HandleTestAllocCount(), before);
}

// One material layer per overlay layer: blended by alpha (or that operation
// with the layer's bit 3 added), clamped and transformed, on generated
// coordinates through the layer's own transform; drawn without depth writes
// in sort group 4. A material the test builds from those values is the same one.
TEST_F(MapOverlays, MaterialLayers) {
    const std::vector<uint32_t> flags = {0, MAP_OVERLAY_LAYER_COLORED, MAP_OVERLAY_LAYER_TEXOP,
                                         MAP_OVERLAY_LAYER_COLORED | MAP_OVERLAY_LAYER_TEXOP | 0x15};
    const HMapOverlay overlay = Radius(50, flags);
    const HGrTexture textures[4] = {s_texture, s_texture, s_texture, s_texture};
    const int ops[4] = {7, 7, 15, 15}, coords[4] = {-1, -1, -1, -1}, transforms[4] = {0, 1, 2, 3};
    const uint32_t layerFlags[4] = {0x980, 0x99A, 0x980, 0x99A};
    const HGrMaterial expected = GrMaterialCreate(4, textures, ops, layerFlags, coords, transforms, 64, 4);
    GrMaterialRenderInfo ours, theirs;
    GrMaterialGetRenderInfo(MapOverlayFromHandle(overlay)->m_material, &ours);
    GrMaterialGetRenderInfo(expected, &theirs);
    EXPECT_EQ(ours.shaderId, theirs.shaderId);
    EXPECT_EQ(ours.textureSetId, theirs.textureSetId);
    EXPECT_EQ(ours.materialFlags, 64u);
    EXPECT_EQ(ours.sortOrder, 4u);
    GrMaterialClose(expected);
}

// The footprint handed to the terrain: a circle, or the rectangle's corners
// turned by the placement. A query of the test's own with the corners worked
// out by hand gives the same ground.
TEST_F(MapOverlays, GroundUnderTheFootprint) {
    Terrain* terrain = MapGet()->terrain;
    const float rect[4] = {-100, -50, 100, 50};
    const HMapOverlay box = Rect(rect);
    const HMapOverlay ring = Radius(150);
    const HMapOverlay unplaced = Rect(rect);
    Place(box, 300, 400, PI / 6);
    Place(ring, 500, -700, 0);
    MoveCamera(5);  // the unplaced one has nothing to rebuild for until the camera moves
    EXPECT_EQ(Render().size(), 2u);
    // cos 30 = 0.8660254, sin 30 = 0.5: (x0, y0) = (300 - 86.60254 + 25, 400 - 50 - 43.30127) and so on.
    const float corners[4][2] = {{238.39746f, 306.69873f}, {188.39746f, 393.30127f},
                                 {361.60254f, 493.30127f}, {411.60254f, 406.69873f}};
    HGrGeoset geoset = nullptr;
    uint32_t signature = 0;
    int changed = 0;
    TrnGetRectGeometry(terrain, corners, &geoset, &signature, &changed);
    ASSERT_TRUE(geoset);
    EXPECT_EQ(MapOverlayFromHandle(box)->m_checksum, signature);
    TrnGetCircleGeometry(terrain, {500, -700, 150}, &geoset, &signature, &changed);
    ASSERT_TRUE(geoset);
    EXPECT_EQ(MapOverlayFromHandle(ring)->m_checksum, signature);
    GrGeosetClose(geoset);
    // Never placed: rotation (0, 0) at the origin, every corner on that point, no ground.
    const MapOverlay* o = MapOverlayFromHandle(unplaced);
    EXPECT_EQ(o->m_model, nullptr);
    EXPECT_EQ(o->m_geometry, nullptr);
    EXPECT_EQ(Count(s_steps, "overlay geometry"), 3u);
}

// The ground is fetched again only when the overlay changed or the camera
// moved, and only for overlays that are drawn.
TEST_F(MapOverlays, GroundFetchedAgainOnlyAfterAChange) {
    const HMapOverlay ring = Radius(100);
    Place(ring, 0, 0, 0);
    struct Step {
        const char* what;
        void (*act)(MapOverlays* test, HMapOverlay ring);
        unsigned fetches;
        bool drawn;
    };
    const Step steps[] = {
        {"first frame", [](MapOverlays*, HMapOverlay) {}, 1, true},
        {"nothing changed", [](MapOverlays*, HMapOverlay) {}, 0, true},
        {"same placement", [](MapOverlays*, HMapOverlay r) { Place(r, 0, 0, 0); }, 0, true},
        {"camera moved", [](MapOverlays* t, HMapOverlay) { t->MoveCamera(10); }, 1, true},
        {"placement moved", [](MapOverlays*, HMapOverlay r) { Place(r, 20, 0, 0); }, 1, true},
        {"turned", [](MapOverlays*, HMapOverlay r) { Place(r, 20, 0, 0.5f); }, 1, true},
        {"radius", [](MapOverlays*, HMapOverlay r) { MapOverlaySetRadius(r, 80); }, 1, true},
        {"scale", [](MapOverlays*, HMapOverlay r) { MapOverlaySetScale(r, 0.5f); }, 1, true},
        {"colour", [](MapOverlays*, HMapOverlay r) { MapOverlaySetColor(r, 0xC0FF0000); }, 0, true},
        {"hidden, camera moved",
         [](MapOverlays* t, HMapOverlay r) {
             MapOverlayHide(r);
             t->MoveCamera(20);
         },
         0, false},
        {"shown", [](MapOverlays*, HMapOverlay r) { MapOverlayShow(r); }, 0, true},
        {"alpha 0, camera moved",
         [](MapOverlays* t, HMapOverlay r) {
             MapOverlaySetAlpha(r, 0);
             t->MoveCamera(30);
         },
         0, false},
        {"alpha back", [](MapOverlays*, HMapOverlay r) { MapOverlaySetAlpha(r, 0xFF); }, 0, true},
        {"rect", [](MapOverlays*, HMapOverlay r) {
             const float rect[4] = {-30, -30, 30, 30};
             MapOverlaySetRect(r, rect);
         }, 1, true},
    };
    for (const Step& step : steps) {
        step.act(this, ring);
        s_steps.clear();
        EXPECT_EQ(Render().size(), step.drawn ? 1u : 0u) << step.what;
        EXPECT_EQ(Count(s_steps, "overlay geometry"), step.fetches) << step.what;
    }
    EXPECT_FALSE(MapOverlayFromHandle(ring)->m_flags & MAP_OVERLAY_ROUND);
    EXPECT_EQ(MapOverlayFromHandle(ring)->m_color, 0xFFFF0000u);
}

// A prop plane the path data does not know has no prop, so no ground: the
// overlay draws nothing and keeps no model.
TEST_F(MapOverlays, PropPlaneWithoutAPropDrawsNothing) {
    const HMapOverlay ring = Radius(100);
    Place(ring, 0, 0, 0);
    EXPECT_EQ(Render().size(), 1u);
    CLogCapture log;
    Place(ring, 0, 0, 0, 5);
    EXPECT_EQ(Render().size(), 0u);
    EXPECT_TRUE(log.Saw(L"PathGetProp: Map=5"));
    EXPECT_EQ(MapOverlayFromHandle(ring)->m_model, nullptr);
}

// On a prop's walkable surface: the path data's plane names the prop and its
// layer, the ground is that layer's triangles (the generated rich model's
// collision square, 100 across at the prop's height, 100 above the ground)
// under the circle at the surface's height, as the model itself gives them.
TEST_F(MapOverlays, PropSurfaceUnderTheCircle) {
    ASSERT_TRUE(mdltest::Models().ok);
    Map* map = MapGet();
    const float rect[4] = {map->params.x0, map->params.y0, map->params.x1, map->params.y1};
    Props* props = PropsCreate(rect, 1);
    const float x = -1500, y = -1500, top = MapQueryTerrainAltitude({x, y, 0}, 0) - 100;
    PropsPlacement placement{};
    placement.position[0] = x;
    placement.position[1] = y;
    placement.position[2] = top;
    placement.forward[1] = 1;
    placement.up[2] = -1;
    placement.scale = 1;
    placement.flags = PROPS_FLAG_ALWAYS_VISIBLE;
    PropsCreateProp(props, 0, mdltest::Models().Path("rich.mdl").c_str(), placement);
    Props* const ground = map->props;
    map->props = props;
    TArray<PathMap>& planes = map->path->staticData->map;
    const unsigned plane = planes.Count();
    PathMap surface{};
    surface.propIndex = 0;
    surface.propLayer = 0;
    planes.Add(surface);
    // Seen once: the prop's model is built.
    const float eye[3] = {x, y - 300, top - 400}, target[3] = {x, y, top};
    float viewDir[3];
    MapUpdate(0.02f, eye, target, UP, viewDir);
    Render();
    const HModel model = PropsGetModel(props, 0);
    ASSERT_TRUE(model);

    const HMapOverlay ring = Radius(30);
    Place(ring, x + 10, y - 10, 0, plane);
    EXPECT_EQ(Render().size(), 1u);
    float height = 0;
    EXPECT_TRUE(MapQueryAltitude({x + 10, y - 10, plane}, 30, &height, nullptr));
    EXPECT_NEAR(height, top, 0.01f);
    HGrGeoset geoset = nullptr;
    uint32_t checksum = 0;
    unsigned changed = 0;
    ModelGetLayerGeometry(model, {x + 10, y - 10, height}, 1, 30, &geoset, &checksum, &changed);
    EXPECT_TRUE(geoset);
    EXPECT_EQ(MapOverlayFromHandle(ring)->m_checksum, checksum);
    EXPECT_TRUE(MapOverlayFromHandle(ring)->m_model);

    GrGeosetClose(geoset);
    HandleClose(HandleToRec(model));
    HandleClose(HandleToRec(ring));
    m_overlays.clear();
    planes.Pop();
    map->props = ground;
    PropsDestroy(props);
}

// Where the view's points land in the texture: each corner of the turned
// rectangle at its texture corner, scaled about the middle, the circle's rim
// at half a texture from its middle; pulses at their known times.
struct Uv {
    float u, v;
};

Uv TexCoord(HGrModel model, unsigned layer, float x, float y, float z) {
    // The layer's transform takes camera-space points: through the view first.
    const GrMatrix& view = *GrTransformGetMatrix(GR_TRANSFORM_VIEW);
    const float w[3] = {x, y, z};
    float c[3];
    for (unsigned i = 0; i < 3; ++i)
        c[i] = view.m[i][0] * w[0] + view.m[i][1] * w[1] + view.m[i][2] * w[2] + view.m[i][3];
    const GrMatrix& t = IGrModelFromHandle(model)->m_texTransform[layer];
    return {t.m[0][0] * c[0] + t.m[0][1] * c[1] + t.m[0][2] * c[2] + t.m[0][3],
            t.m[1][0] * c[0] + t.m[1][1] * c[1] + t.m[1][2] * c[2] + t.m[1][3]};
}

void ExpectUv(Uv got, Uv want, const char* what) {
    EXPECT_NEAR(got.u, want.u, 1e-4f) << what;
    EXPECT_NEAR(got.v, want.v, 1e-4f) << what;
}

TEST_F(MapOverlays, TextureFollowsTheFootprint) {
    const float rect[4] = {-100, -50, 100, 50};
    const HMapOverlay box = Rect(rect);
    Place(box, 300, 400, PI / 6);
    ASSERT_EQ(Render().size(), 1u);
    const HGrModel model = MapOverlayFromHandle(box)->m_model;
    // The corners worked out in GroundUnderTheFootprint, at any height.
    ExpectUv(TexCoord(model, 0, 238.39746f, 306.69873f, -50), {0, 1}, "x0 y0");
    ExpectUv(TexCoord(model, 0, 188.39746f, 393.30127f, 10), {0, 0}, "x0 y1");
    ExpectUv(TexCoord(model, 0, 361.60254f, 493.30127f, 0), {1, 0}, "x1 y1");
    ExpectUv(TexCoord(model, 0, 411.60254f, 406.69873f, -7), {1, 1}, "x1 y0");
    ExpectUv(TexCoord(model, 0, 300, 400, 0), {0.5f, 0.5f}, "centre");
    // Half the scale shows the middle half of the footprint's texture twice as large.
    MapOverlaySetScale(box, 0.5f);
    Render();
    ExpectUv(TexCoord(MapOverlayFromHandle(box)->m_model, 0, 361.60254f, 493.30127f, 0), {1.5f, -0.5f}, "scaled");
    // A rectangle off its position: the middle of the turned shape is the centre.
    const float offset[4] = {0, 0, 40, 20};
    MapOverlaySetScale(box, 1);
    MapOverlaySetRect(box, offset);
    Place(box, 0, 0, PI / 2);  // (px, py) lands at (-py, px)
    Render();
    ExpectUv(TexCoord(MapOverlayFromHandle(box)->m_model, 0, -10, 20, 0), {0.5f, 0.5f}, "offset centre");
    ExpectUv(TexCoord(MapOverlayFromHandle(box)->m_model, 0, 0, 40, 0), {1, 1}, "offset x1 y0");
}

// Layer 0 pulses its alpha and layer 1 its scale and turns, all at time 0.5
// after two frames of 0.25: cos(0.5 x 2 pi x 0.5) = 0 gives the alpha
// 200 x (1 - 0.5 x 0.5) = 150; cos(0.5 x 2 pi x 2) = 1 scales by
// 2 / (2 - 2 x 0.1); the turn of pi / 8 gives sine cos(pi / 8), cosine sin(pi / 8).
TEST_F(MapOverlays, PulsesAndTurnsAtTheirTimes) {
    const HMapOverlay ring = Radius(100, {MAP_OVERLAY_LAYER_ALPHA_PULSE,
                                          MAP_OVERLAY_LAYER_SCALE_PULSE | MAP_OVERLAY_LAYER_ROTATE});
    const MapOverlayParam params[] = {{1, MAP_OVERLAY_ROTATION_SPEED, PI / 4}};
    MapOverlaySetLayerParams(ring, 1, params);
    MapOverlaySetColor(ring, 0xC8102030);
    Place(ring, 1000, -500, 0);
    Render(0.25f);
    EXPECT_EQ(MapGet()->overlays.m_time, 0.25);
    Render(0.25f);
    const HGrModel model = MapOverlayFromHandle(ring)->m_model;
    ASSERT_TRUE(model);
    EXPECT_EQ(IGrModelFromHandle(model)->m_submodel[0].colour, 0x96102030u);
    EXPECT_EQ(MapOverlayFromHandle(ring)->m_color, 0xC8102030u);  // the pulse leaves the colour as set
    // Layer 0 neither pulses its scale nor turns: the rim 100 east is at (1, 0.5) ...
    ExpectUv(TexCoord(model, 0, 1100, -500, 0), {1, 0.5f}, "rim east, layer 0");
    // ... and layer 1: d = (100, 0) turned back by (s, c), scaled by 0.005 x 1.1111111.
    const float k = 0.005f * 2 / 1.8f, s = std::cos(PI / 8), c = std::sin(PI / 8);
    ExpectUv(TexCoord(model, 1, 1100, -500, 0), {0.5f + k * 100 * c, 0.5f - k * 100 * s}, "rim east");
    ExpectUv(TexCoord(model, 1, 1000, -400, 0), {0.5f + k * 100 * s, 0.5f + k * 100 * c}, "rim north");
}

TEST_F(MapOverlays, TimeRestartsWhenNoOverlayIsLeft) {
    Radius(10);
    Render(1.5f);
    EXPECT_EQ(MapGet()->overlays.m_time, 1.5);
    HandleClose(HandleToRec(m_overlays.back()));
    m_overlays.clear();
    Render(1.5f);
    EXPECT_EQ(MapGet()->overlays.m_time, 0.0);
}

TEST_F(MapOverlays, ParameterChecks) {
    const HMapOverlay ring = Radius(10, {MAP_OVERLAY_LAYER_ALPHA_PULSE, MAP_OVERLAY_LAYER_ALPHA_PULSE,
                                         MAP_OVERLAY_LAYER_SCALE_PULSE});
    const MapOverlay* o = MapOverlayFromHandle(ring);
    EXPECT_TRUE(MapOverlayValidateParams(o));
    struct Case {
        MapOverlayParam param;
        bool valid;
    };
    const Case cases[] = {
        {{0, MAP_OVERLAY_ALPHA_FREQUENCY, 1.0f}, false},  // the two pulses no longer alike
        {{1, MAP_OVERLAY_ALPHA_FREQUENCY, 1.0f}, true},
        {{0, MAP_OVERLAY_ALPHA_DEPTH, 0}, false},
        {{0, MAP_OVERLAY_ALPHA_DEPTH, 1.5f}, false},
        {{0, MAP_OVERLAY_ALPHA_FREQUENCY, -1}, false},
        {{2, MAP_OVERLAY_SCALE_DEPTH, 1}, true},
        {{2, MAP_OVERLAY_SCALE_DEPTH, 0}, false},
        {{2, MAP_OVERLAY_SCALE_FREQUENCY, -0.5f}, false},
        {{2, MAP_OVERLAY_ALPHA_DEPTH, 7}, true},  // layer 2 does not pulse its alpha
    };
    MapOverlay* m = MapOverlayFromHandle(ring);
    for (const Case& c : cases) {
        MapOverlayLayer saved[3] = {m->m_layerArray[0], m->m_layerArray[1], m->m_layerArray[2]};
        m->m_layerArray[c.param.layerIndex].params[c.param.param] = c.param.value;
        if (c.param.layerIndex == 1)  // keep the pulses alike where that is the case
            m->m_layerArray[0].params[c.param.param] = c.param.value;
        EXPECT_EQ(MapOverlayValidateParams(m), c.valid) << c.param.layerIndex << " " << c.param.param;
        for (unsigned i = 0; i < 3; ++i)
            m->m_layerArray[i] = saved[i];
    }
}

// Misuse by the caller stops the program with the check's text.
TEST_F(MapOverlays, MisuseIsFatal) {
    const float empty[4] = {0, 0, 0, 5};
    EXPECT_EXIT(Rect(empty), testing::ExitedWithCode(1), "!MathRectIsEmpty\\(rect\\)");
    const HMapOverlay ring = Radius(10, {MAP_OVERLAY_LAYER_ALPHA_PULSE, MAP_OVERLAY_LAYER_ALPHA_PULSE});
    const MapOverlayParam frequencies[] = {{0, MAP_OVERLAY_ALPHA_FREQUENCY, 1}, {1, MAP_OVERLAY_ALPHA_FREQUENCY, 2}};
    EXPECT_EXIT(MapOverlaySetLayerParams(ring, 2, frequencies), testing::ExitedWithCode(1), "validated");
    EXPECT_EXIT(MapDestroy(), testing::ExitedWithCode(1), "!m_list.Head\\(\\)");
}

// The path's debug walls and obstacles go with the map's render models while on.
TEST_F(MapOverlays, PathDebugModelDrawnWhileOn) {
    Map* map = MapGet();
    ASSERT_TRUE(map && map->path);
    MapPathDrawDebug(0x8000FF00);
    const HGrModel debug = map->path->debugModel;
    ASSERT_TRUE(debug);
    TArray<HGrModel> models;
    MapRender(0.02f, &models, nullptr, nullptr, nullptr);
    EXPECT_EQ(std::count(models.Ptr(), models.Term(), debug), 1);
    MapPathDrawDebug(0);
    EXPECT_FALSE(map->path->debugModel);
    models.Trunc(0);
    MapRender(0.02f, &models, nullptr, nullptr, nullptr);
    EXPECT_EQ(std::count(models.Ptr(), models.Term(), debug), 0);
}

}  // namespace
