// Debug overlays of the generated models: bound cylinders, the marker of a
// model with lights (none without them) and the sound events' boxes and
// ranges, with the radius 1080 standing in for a range of 0; the overlay is
// drawn with its model and goes with it.
#include <algorithm>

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

}  // namespace
