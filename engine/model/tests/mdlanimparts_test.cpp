// The animated parts of the generated blinker (tools/contentgen/seqmodels.py):
// its visibility track switches a submodel, a light and an attach point on
// between its keys and off with its group; its colour track and the tint give
// the submodel colours worked out here; its light animation sets the light's
// colour and intensity; clouds step once per 500 ticks.
#include <algorithm>

#include "engine/gr/grcloud.h"
#include "engine/gr/img/tests/imgtest_guard.h"
#include "engine/gr/grlight.h"
#include "engine/gr/grlightning.h"
#include "engine/gr/grmodeli.h"
#include "engine/model/tests/mdlfixture.h"

namespace {

using namespace mdltest;

const unsigned BLINK_GROUP = 3;

class ModelParts : public CModelFixture {
protected:
    static const GrSubmodel& Submodel(const ModelInstance* inst, unsigned i) {
        return IGrModelFromHandle(inst->m_grModel)->Submodel(i);
    }
    TArray<HGrModel> m_list;
};

TEST_F(ModelParts, AVisibilityTrackSwitchesItsObjectsBetweenItsKeys) {
    HModel model = Create("blinker.mdl");
    ASSERT_TRUE(ModelIsLoaded(model));
    ModelInstance* inst = ModelFromHandle(model);
    // Keys at 0, 100 and 200 ticks, rest state 0: on from 100 until 200.
    const struct {
        int32_t time;
        bool on;
    } cases[] = {{0, false}, {99, false}, {100, true}, {150, true}, {199, true}, {200, false}, {50000, false},
                 {100, true}};
    for (const auto& c : cases) {
        inst->m_seq.main.time = c.time;
        ModelAnimate(model, 0, &m_list, 0);
        m_list.Clear();
        EXPECT_EQ(Submodel(inst, 1).visible != 0, c.on) << c.time;
        EXPECT_EQ(Submodel(inst, 0).visible != 0, true) << c.time;
        EXPECT_EQ(IGrLightFromHandle(inst->m_lights[0])->m_enabled != 0, c.on) << c.time;
        EXPECT_EQ(inst->m_actionPoints[0].valid != 0, c.on) << c.time;
        EXPECT_EQ((inst->m_visibility & 1) != 0, c.on) << c.time;
    }
    // Clearing the track's group switches its objects off at the next step.
    inst->m_visibility &= ~(1 << BLINK_GROUP);
    ModelAnimate(model, 0, &m_list, 0);
    EXPECT_EQ(Submodel(inst, 1).visible, 0u);
    EXPECT_EQ(inst->m_actionPoints[0].valid, 0u);
}

TEST_F(ModelParts, ColourTracksAndTheTintColourTheSubmodels) {
    HModel model = Create("blinker.mdl");
    ModelInstance* inst = ModelFromHandle(model);
    // Geoset 0's track: B, G, R, A bytes from FF 00 00 FF to 00 00 FF 80 over
    // 100000 ticks, sampled at the sequence's time, its alpha scaled by the opacity.
    const struct {
        int32_t time;
        unsigned opacity;
        uint32_t colour;
    } cases[] = {
        {0, 255, 0xFF0000FF},
        {50000, 255, 0xBF7F007F},  // each byte half way, truncated
        {100000, 255, 0x80FF0000},
        {0, 51, 0x330000FF},
    };
    for (const auto& c : cases) {
        ModelSetOpacity(model, c.opacity);
        inst->m_seq.main.time = c.time;
        inst->m_flags |= MODEL_FLAG_CHANGED;
        ModelPushOffscreen(true);  // ready: the requested opacity is applied at once
        ModelAnimate(model, 0, &m_list, 0);
        ModelPushOffscreen(false);
        m_list.Clear();
        EXPECT_EQ(Submodel(inst, 0).colour, c.colour) << c.time << " " << c.opacity;
    }
    // The submodel without a track takes the tint (parameter 3) only on a
    // step where the tint changed.
    const float tint[4] = {1, 0.5f, 0, 1};
    ModelSetOpacity(model, 255);
    ModelSetParam(model, 3, tint);
    ModelAnimate(model, 0, &m_list, 0);
    EXPECT_EQ(Submodel(inst, 1).colour, 0xFFFF7F00u);
    GrModelSetSubmodelColor(inst->m_grModel, 1, 0x12345678);
    ModelAnimate(model, 0, &m_list, 0);
    EXPECT_EQ(Submodel(inst, 1).colour, 0x12345678u);
}

TEST_F(ModelParts, ColourTrackSamplesFromATableWithoutTracksAreWhite) {
    CMdlRecords none;
    EXPECT_EQ(ModelColorTrackSample(none, 1, 0x4, 0, 0.5f), 0x7FFFFFFFu);
    EXPECT_EQ(ModelColorTrackSample(none, 3, 0, 0, 1), 0xFFFFFFFFu);
}

TEST_F(ModelParts, LightAnimationsSetColourAndIntensityAtTheSequencesTime) {
    HModel model = Create("blinker.mdl");
    ModelInstance* inst = ModelFromHandle(model);
    // Colour from (0, 0, 0) to (200, 100, 50) and intensity from 1 to 3 over the second.
    inst->m_seq.main.time = 50000;
    ModelAnimate(model, 0, &m_list, 0);
    const CGrLight* light = IGrLightFromHandle(inst->m_lights[0]);
    const float intensity = 2;
    EXPECT_FLOAT_EQ(light->m_color[2], 100 * intensity / 255);  // red
    EXPECT_FLOAT_EQ(light->m_color[1], 50 * intensity / 255);
    EXPECT_FLOAT_EQ(light->m_color[0], 25 * intensity / 255);
    EXPECT_FLOAT_EQ(light->m_farDist, 400);
}

TEST_F(ModelParts, CloudsStepOncePerFiveHundredTicks) {
    HModel model = Create("rich.mdl");
    ModelInstance* inst = ModelFromHandle(model);
    const struct {
        float seconds;
        int32_t left;  // ticks still to step
    } steps[] = {{0.003f, 300}, {0.003f, 0}, {0.001f, 100}, {0.004f, 0}};
    for (const auto& s : steps) {
        ModelAnimate(model, s.seconds, &m_list, 0);
        m_list.Clear();
        EXPECT_EQ(inst->m_cloudTicks, s.left);
    }
    EXPECT_TRUE(inst->m_flags & MODEL_FLAG_PARTICLES);
}

TEST_F(ModelParts, EmittersAndLightningFollowTheirAttachPoints) {
    ASSERT_TRUE(WriteRichWithPointsOnBone0("emitters.mdl"));
    HModel model = Create("emitters.mdl", MODEL_CREATE_NO_AMBIENT_SOUNDS, {100, 0, 0});
    ModelInstance* inst = ModelFromHandle(model);
    ModelAnimate(model, 0.25f, &m_list, 0);
    // The cloud hangs on the root transform, which stays the identity: its
    // emitters sit at their points (1 at the bone's origin, 2 five along x)
    // in the world, as its particles do.
    const ModelGeometry* g = inst->m_geom;
    for (unsigned e = 0; e < g->m_emitters.Count(); ++e) {
        const unsigned point = g->m_emitters.Word(e, 16);
        const GrMatrix& m = IGrCloudFromHandle(inst->m_clouds[0])->m_emitters[g->m_emitterIndex[e]].transform;
        EXPECT_NEAR(m.m[0][3], point == 2 ? 105 : 100, 1e-4) << point;
        EXPECT_NEAR(m.m[2][3], -2.5f, 1e-4) << point;
    }
    // The lightning runs from attach point 0 to attach point 0, in the world.
    const CGrLightning* lightning = IGrLightningFromHandle(inst->m_lightnings[0]);
    EXPECT_NEAR(lightning->m_sources[0].ep.position.x, 100, 1e-4);
    EXPECT_NEAR(lightning->m_sources[0].ep.position.z, -42.5f, 1e-4);
    EXPECT_NEAR(lightning->m_targets[0].ep.position.z, -42.5f, 1e-4);
    // Switched off, the point emits nothing.
    inst->m_actionPoints[1].valid = 0;
    inst->m_actionPoints[2].valid = 0;
    inst->m_cloudTicks = 0;
    ModelAnimate(model, 0.01f, &m_list, 0);
    EXPECT_EQ(inst->m_cloudTicks, 0);
}

TEST_F(ModelParts, TracksAndListsThePassCannotUseAreRefused) {
    const std::vector<uint8_t> file = Models().folder.Read("blinker.mdl");
    const std::vector<uint8_t> geometry = ChunkOf(file, MODEL_CHUNK_GEOMETRY);
    const std::vector<uint8_t> skeleton = ChunkOf(file, MODEL_CHUNK_SKELETON);
    const size_t LIGHT_ANIM = 84 + 28;  // after the header and the one light
    const size_t VIS_LIST = FindWords(geometry, {3, 0, 1, 1, 0, 3, 0});
    const size_t VIS_TRACK = FindWords(skeleton, {3, 3, 0, 0, 100, 200});
    ASSERT_LT(VIS_LIST, geometry.size());
    ASSERT_LT(VIS_TRACK, skeleton.size());
    const struct {
        const char* what;
        bool inGeometry;
        size_t at;
        uint32_t value;
        unsigned result;
    } cases[] = {
        {"as made", true, LIGHT_ANIM, 1, 0},
        {"light 0", true, LIGHT_ANIM, 0, MODEL_ERR_LIGHTS},
        {"light past the lights", true, LIGHT_ANIM, 2, MODEL_ERR_LIGHTS},
        {"one colour key", true, LIGHT_ANIM + 8, 1, MODEL_ERR_LIGHTS},
        {"object kind 5", true, VIS_LIST + 4, 5, 0},
        {"object kind 6", true, VIS_LIST + 4, 6, MODEL_ERR_VIS_LISTS},
        {"visibility keys out of order", false, VIS_TRACK + 16, 300, MODEL_ERR_VIS_TRACKS},
        {"visibility keys at one time", false, VIS_TRACK + 16, 0, MODEL_ERR_VIS_TRACKS},
        {"one visibility key", false, VIS_TRACK + 4, 1, MODEL_ERR_VIS_TRACKS},
    };
    for (const auto& c : cases) {
        std::vector<uint8_t> chunk = c.inGeometry ? geometry : skeleton;
        LePut32(&chunk[c.at], c.value);
        imgtest::CGuarded guard(chunk.size());
        memcpy(guard.Ptr(), chunk.data(), chunk.size());
        ModelGeometry g(L"damaged");
        ModelSkeleton s(L"damaged");
        const unsigned result = c.inGeometry ? ModelParseGeometry(&g, guard.Ptr(), guard.Ptr() + chunk.size())
                                             : ModelParseSkeleton(&s, guard.Ptr(), guard.Ptr() + chunk.size());
        EXPECT_EQ(result, c.result) << c.what;
    }
}

}  // namespace
