// Debug overlays of the generated models: bound cylinders, the marker of a
// model with lights (none without them) and the sound events' boxes and
// ranges, with the radius 1080 standing in for a range of 0; collision layers
// and path outlines as walls or on the ground (seqmodels.PATHS), broken path
// lists left out; normal lines and skinning colours in place of the geosets.
// The overlay is drawn with its model and goes with it.
#include <windows.h>

#include <algorithm>
#include <cstring>

#include "engine/gr/grgeo.h"
#include "engine/gr/grmodeli.h"
#include "engine/model/tests/mdlfixture.h"

namespace {

using namespace mdltest;

class ModelDebug : public CModelFixture {
protected:
    // The x extent of submodel i's geoset: the width of its shape.
    static float Width(HGrModel model, unsigned i) {
        const GrGeosetData* d = IGrModelFromHandle(model)->Submodel(i).geoset->m_data;
        float lo = 1e30f, hi = -1e30f;
        for (unsigned v = 0; v < d->m_vertexCount; ++v) {
            float x;
            memcpy(&x, &d->m_vertices[v * d->m_vertexSize], 4);
            lo = std::min(lo, x);
            hi = std::max(hi, x);
        }
        return hi - lo;
    }
    static unsigned Submodels(HGrModel model) { return IGrModelFromHandle(model)->m_submodel.Count(); }
    TArray<HGrModel> m_list;
};

TEST_F(ModelDebug, OverlaysShowBoundsLightsAndSoundEvents) {
    HModel rich = Create("rich.mdl");
    HModel walker = Create("walker.mdl");
    ModelInstance* r = ModelFromHandle(rich);
    ModelInstance* w = ModelFromHandle(walker);
    const struct {
        ModelInstance* inst;
        HModel model;
        unsigned kind;
        unsigned submodels;  // 0: no overlay
        float width;         // of the first submodel
    } cases[] = {
        {r, rich, 7, 1, 2 * 20},     // bound 0 of the rich model: radius 20
        {r, rich, 8, 1, 2 * 20},     // bound 1 has no record of its own: the first stands in
        {r, rich, 9, 1, 2 * 100},    // it has lights
        {w, walker, 9, 0, 0},        // the walker has none
        {r, rich, 10, 4, 10},        // two sound events: a box and a range each
        {w, walker, 10, 6, 10},
        {r, rich, 0, 0, 0},
    };
    for (const auto& c : cases) {
        c.inst->m_flags &= ~MODEL_FLAG_CHANGED;
        ModelSetDebugModel(c.model, c.kind);
        if (!c.submodels) {
            EXPECT_FALSE(c.inst->m_debugModel) << c.kind;
            EXPECT_FALSE(c.inst->m_flags & MODEL_FLAG_CHANGED) << c.kind;
            continue;
        }
        ASSERT_TRUE(c.inst->m_debugModel) << c.kind;
        EXPECT_TRUE(c.inst->m_flags & MODEL_FLAG_CHANGED);
        EXPECT_EQ(Submodels(c.inst->m_debugModel), c.submodels) << c.kind;
        EXPECT_NEAR(Width(c.inst->m_debugModel, 0), c.width, 0.01f) << c.kind;
        EXPECT_EQ(IGrModelFromHandle(c.inst->m_debugModel)->m_userTag, 0xD0000000u) << c.kind;
    }
    // Sight planes of the rich model's collision container (its archive
    // file's stream 11): a group of one plane is an uncut square of side
    // 200000 (flags 12); the second group's two planes cut each other's
    // squares at x = -5 and y = -5.
    ASSERT_TRUE(DefaultArchive());
    wchar_t pseudo[16];
    ArchiveFileIdToPath(RICH_FILE_ID, pseudo, 16);
    m_models.push_back(ModelCreate(pseudo, {0, 0, 0}, MODEL_CREATE_NO_AMBIENT_SOUNDS, nullptr));
    r = ModelFromHandle(m_models.back());
    ModelSetDebugModel(m_models.back(), 1);
    ASSERT_TRUE(r->m_debugModel);
    ASSERT_EQ(Submodels(r->m_debugModel), 2u);
    EXPECT_NEAR(Width(r->m_debugModel, 0), 200000, 1);
    EXPECT_NEAR(Width(r->m_debugModel, 1), 100000 - 5, 1);
    EXPECT_EQ(IGrModelFromHandle(r->m_debugModel)->Submodel(0).colour, 96u << 24 | 0xCF6060);
    EXPECT_EQ(IGrModelFromHandle(r->m_debugModel)->m_userTag, RICH_FILE_ID | 0xD0000000u);
    const GrGeosetData* cut = IGrModelFromHandle(r->m_debugModel)->Submodel(1).geoset->m_data;
    for (unsigned v = 0; v < cut->m_vertexCount; ++v) {
        float p[3];
        memcpy(p, &cut->m_vertices[v * cut->m_vertexSize], 12);
        EXPECT_LE(p[0], -5 + 0.01f);  // a float's step at 100000
        EXPECT_LE(p[1], -5 + 0.01f);
    }
    // The walker's footsteps reach 1; its wave's sound gives no range and takes 1080.
    ModelSetDebugModel(walker, 10);
    EXPECT_NEAR(Width(w->m_debugModel, 1), 2 * 1, 0.01f);
    EXPECT_NEAR(Width(w->m_debugModel, 5), 2 * 1080, 0.5f);
    // Drawn with its model.
    ModelPushOffscreen(true);
    ModelAnimate(walker, 0, &m_list, 0);
    ModelPushOffscreen(false);
    EXPECT_NE(std::find(m_list.begin(), m_list.end(), w->m_debugModel), m_list.end());
}

// The extent of submodel i's geoset along an axis.
float Extent(HGrModel model, unsigned i, unsigned axis, bool high) {
    const GrGeosetData* d = IGrModelFromHandle(model)->Submodel(i).geoset->m_data;
    float lo = 1e30f, hi = -1e30f;
    for (unsigned v = 0; v < d->m_vertexCount; ++v) {
        float p;
        memcpy(&p, &d->m_vertices[v * d->m_vertexSize + 4 * axis], 4);
        lo = std::min(lo, p);
        hi = std::max(hi, p);
    }
    return high ? hi : lo;
}

// The paths of the generated paths.mdl (seqmodels.PATHS): a main segment from
// (0, 0, 0) to (100, 0, 0), another path over (0, 0, -10), (0, 100, -10) and
// (50, 100, -10), a lone point at (30, 30, -5).
TEST_F(ModelDebug, CollisionLayersAndPathsShowAsWallsOrOnTheGround) {
    HModel model = Create("paths.mdl");
    ModelInstance* inst = ModelFromHandle(model);
    // Kind 2: the collision layer, the main path's wall 100 above and below
    // its points, the other's 25 above (z grows down) and none below.
    ModelSetDebugModel(model, 2);
    ASSERT_TRUE(inst->m_debugModel);
    HGrModel d = inst->m_debugModel;
    ASSERT_EQ(Submodels(d), 3u);
    EXPECT_EQ(Extent(d, 1, 2, false), -100);
    EXPECT_EQ(Extent(d, 1, 2, true), 100);
    EXPECT_EQ(Extent(d, 1, 0, true), 100);
    EXPECT_EQ(Extent(d, 2, 2, false), -35);
    EXPECT_EQ(Extent(d, 2, 2, true), -10);
    EXPECT_EQ(IGrGeosetGetIndexCount(IGrModelFromHandle(d)->Submodel(2).geoset), 12u);  // two walls
    // Kind 3: the same and the sight plane's square.
    ModelSetDebugModel(model, 3);
    ASSERT_EQ(Submodels(inst->m_debugModel), 4u);
    EXPECT_NEAR(Width(inst->m_debugModel, 3), 200000, 1);
    // Kind 4: ribbons 20 wide for the main path, 10 for the other, a square of 40 for the point.
    ModelSetDebugModel(model, 4);
    d = inst->m_debugModel;
    ASSERT_EQ(Submodels(d), 3u);
    EXPECT_EQ(Extent(d, 0, 1, false), -10);
    EXPECT_EQ(Extent(d, 0, 1, true), 10);
    EXPECT_EQ(Extent(d, 1, 0, false), -5);
    EXPECT_EQ(Width(d, 2), 40);
    EXPECT_EQ(Extent(d, 2, 2, false), -5);
}

TEST_F(ModelDebug, BrokenPathListsAreLeftOut) {
    // The lone point, the list's last entry, turned into the start of a segment.
    std::vector<uint8_t> file = Models().folder.Read("paths.mdl");
    const size_t at = FindWords(file, {0x00000100, 0x41F00000, 0x41F00000, 0xC0A00000});  // flag 1 at (30, 30, -5)
    ASSERT_LT(at, file.size());
    file[at + 1] = 0;
    ASSERT_TRUE(Models().folder.Write("paths-broken.mdl", file.data(), file.size()));
    HModel model = Create("paths-broken.mdl");
    CLogLines::Get().Take();
    ModelSetDebugModel(model, 2);
    EXPECT_EQ(CLogLines::Get().Count(L"are broken"), 1u);
    ASSERT_TRUE(ModelFromHandle(model)->m_debugModel);
    EXPECT_EQ(Submodels(ModelFromHandle(model)->m_debugModel), 1u);  // the collision layer alone
}

TEST_F(ModelDebug, NormalLinesAndSkinningColoursStandInForTheGeosets) {
    HModel model = Create("rich.mdl");
    ModelInstance* inst = ModelFromHandle(model);
    ModelSetDebugModel(model, 5);
    ASSERT_TRUE(inst->m_debugModel);
    EXPECT_TRUE(inst->m_flags & 0x400);
    // Every submodel of the model: lines in place of the three geosets.
    ASSERT_EQ(Submodels(inst->m_debugModel), 7u);
    const GrGeosetData* lines = IGrModelFromHandle(inst->m_debugModel)->Submodel(0).geoset->m_data;
    ASSERT_EQ(lines->m_vertexCount, 2u * 24);  // the box: one normal a vertex
    EXPECT_EQ(lines->m_indices.Count(), 3u * 24);
    EXPECT_EQ(lines->m_indices[1], lines->m_indices[2]);
    float p0[3], p1[3];
    memcpy(p0, &lines->m_vertices[0], 12);
    memcpy(p1, &lines->m_vertices[lines->m_vertexSize], 12);
    EXPECT_EQ(p1[2] - p0[2], -4);  // the box's first face looks up (0, 0, -1)
    // The plate has no normals: its lines point up.
    const GrGeosetData* plate = IGrModelFromHandle(inst->m_debugModel)->Submodel(2).geoset->m_data;
    memcpy(p0, &plate->m_vertices[0], 12);
    memcpy(p1, &plate->m_vertices[plate->m_vertexSize], 12);
    EXPECT_EQ(p1[2] - p0[2], -4);
    // The overlay is drawn; the model's own geosets are not.
    ModelPushOffscreen(true);
    ModelAnimate(model, 0, &m_list, 0);
    ModelPushOffscreen(false);
    EXPECT_NE(std::find(m_list.begin(), m_list.end(), inst->m_debugModel), m_list.end());
    EXPECT_EQ(std::find(m_list.begin(), m_list.end(), inst->m_grModel), m_list.end());
    // Kind 6: the pyramid's apex takes its group's two bones (red), its base one (white).
    ModelSetDebugModel(model, 6);
    const GrGeosetData* skin = IGrModelFromHandle(inst->m_debugModel)->Submodel(1).geoset->m_data;
    ASSERT_EQ(skin->m_fvf, 0x0Bu);
    ASSERT_EQ(skin->m_vertexCount, 5u);
    uint32_t base, apex;
    memcpy(&base, &skin->m_vertices[16], 4);
    memcpy(&apex, &skin->m_vertices[4 * skin->m_vertexSize + 16], 4);
    EXPECT_EQ(base, 0xFFFFFFFFu);
    EXPECT_EQ(apex, 0xFFFF0000u);
    ModelSetDebugModel(model, 0);
    EXPECT_FALSE(inst->m_flags & 0x400);
}

// The overlay of the collision layers with the sight planes reads the
// collision container once: a container gone is reported once.
TEST_F(ModelDebug, TheCollisionOverlaysReadTheContainerOnce) {
    ASSERT_TRUE(Models().folder.Write("gone-collision.mdl", Models().rich.data(), Models().rich.size()));
    HModel model = Create("gone-collision.mdl");
    ASSERT_TRUE(DeleteFileW(Models().Path("gone-collision.mdl").c_str()));
    CLogLines::Get().Take();
    ModelSetDebugModel(model, 3);
    EXPECT_EQ(CLogLines::Get().Count(L"could not be opened"), 1u);
}

// The animate flags that hide the clouds or the geosets hide them in an
// overlay that stands in for the model too, and show them again.
TEST_F(ModelDebug, HiddenPartsStayHiddenInAnOverlayThatStandsIn) {
    HModel model = Create("rich.mdl");
    const ModelInstance* inst = ModelFromHandle(model);
    ModelSetDebugModel(model, 5);
    ASSERT_EQ(Submodels(inst->m_debugModel), 7u);
    CGrModel* overlay = IGrModelFromHandle(inst->m_debugModel);
    CGrModel* own = IGrModelFromHandle(inst->m_grModel);
    const struct {
        uint32_t animateFlags;
        std::initializer_list<unsigned> hidden;  // the three geosets, then the cloud
    } cases[] = {{MODEL_ANIMATE_HIDE_CLOUDS, {3}}, {MODEL_ANIMATE_HIDE_PRIMARY, {0, 1, 2}}, {0, {}}};
    ModelPushOffscreen(true);
    for (const auto& c : cases) {
        ModelAnimate(model, 0, &m_list, c.animateFlags);
        for (unsigned i = 0; i < 4; ++i) {
            const bool hidden = std::find(c.hidden.begin(), c.hidden.end(), i) != c.hidden.end();
            EXPECT_EQ(own->Submodel(i).visible, hidden ? 0u : 1u) << c.animateFlags << " " << i;
            EXPECT_EQ(overlay->Submodel(i).visible, hidden ? 0u : 1u) << c.animateFlags << " " << i;
        }
    }
    ModelPushOffscreen(false);
}

}  // namespace

namespace {

TEST(ModelDebugSwitch, TheGameMasterKeysSwitchFlipsAndFlipsBack) {
    const bool before = ModelGetDebug();
    ModelToggleDebug();
    EXPECT_NE(ModelGetDebug(), before);
    ModelToggleDebug();
    EXPECT_EQ(ModelGetDebug(), before);
}

}  // namespace
