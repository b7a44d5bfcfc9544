// What a model hands its materials and sounds besides textures: the generated
// shimmer's binary-material constants follow their colour, byte, float and
// vec4 tracks (tools/contentgen/seqmodels.py), an effect of the generated
// effect file binds a fixed value by name and keeps the constants it names
// (models.py); sound parameters are kept in key order.
#include <windows.h>

#include "engine/gr/grmatprog.h"
#include "engine/gr/grmodeli.h"
#include "engine/model/mdlamet.h"
#include "engine/model/tests/mdlfixture.h"

namespace {

using namespace mdltest;

const unsigned GLOW_EFFECT = 5;
const float GLOW_TINT[4] = {0.25f, 0.5f, 0.75f, 1.0f};  // models.GLOW_TINT

class ModelParams : public CModelFixture {
protected:
    // The value of the plate's constant of that name, or null.
    static const float* Constant(const ModelInstance* inst, const char name[]) {
        const GrModelConstants& list = IGrModelFromHandle(inst->m_grModel)->Submodel(0).overrides;
        const uint32_t id = GrMatConstGet(name);
        for (const GrModelConstant& c : list) {
            if (c.id == id)
                return c.value;
        }
        return nullptr;
    }
    static void ExpectValue(const float* value, std::initializer_list<float> expected, const char what[]) {
        ASSERT_TRUE(value) << what;
        unsigned i = 0;
        for (float e : expected)
            EXPECT_NEAR(value[i++], e, 1e-6) << what << " " << i;
    }
    TArray<HGrModel> m_list;
};

TEST_F(ModelParams, BinaryConstantsFollowTheirTracks) {
    HModel model = Create("shimmer.mdl");
    ModelInstance* inst = ModelFromHandle(model);
    ASSERT_TRUE(inst->m_flags & MODEL_FLAG_BINARY_MTLS);
    // A quarter into the sequence. The colour: B G R A bytes from FF 00 00 FF a
    // quarter of the way to 00 00 FF 80, truncated, as (R, G, B, A) / 255.
    inst->m_seq.main.time = 25000;
    ModelAnimate(model, 0, &m_list, 0);
    ExpectValue(Constant(inst, "shimColor"), {63 / 255.0f, 0, 191 / 255.0f, 223 / 255.0f}, "colour");
    ExpectValue(Constant(inst, "shimByte"), {8 / 255.0f, 8 / 255.0f, 8 / 255.0f, 8 / 255.0f}, "byte 7 to 9, half way");
    ExpectValue(Constant(inst, "shimFloat"), {0.375f, 0.375f, 0.375f, 0.375f}, "float");
    ExpectValue(Constant(inst, "shimVec"), {2, 3, 4, 5}, "vec4");
    ExpectValue(Constant(inst, "shimNone"), {0, 0, 0, 0}, "no track");
}

class ModelParamsEffects : public ModelParams {
protected:
    void SetUp() override {
        ModelParams::SetUp();
        SetEnvironmentVariableW(L"ArtRoot", (Models().Path("") + L"\\").c_str());
        ModelSystemInit(0, Models().Path("effects.amet").c_str());
    }
    void TearDown() override {
        ModelParams::TearDown();
        ModelEffectsShutdown();
        SetEnvironmentVariableW(L"ArtRoot", nullptr);
    }
};

TEST_F(ModelParamsEffects, AnEffectBindsItsValueAndTheConstantsItNames) {
    HModel model = Create("shimmer.mdl");
    ModelInstance* inst = ModelFromHandle(model);
    ModelAddEffect(model, GLOW_EFFECT);
    ExpectValue(Constant(inst, "glowTint"), {GLOW_TINT[0], GLOW_TINT[1], GLOW_TINT[2], GLOW_TINT[3]}, "fixed");
    // Of the material's constants the effect keeps its second alone.
    inst->m_seq.main.time = 25000;
    ModelAnimate(model, 0, &m_list, 0);
    ExpectValue(Constant(inst, "shimByte"), {8 / 255.0f, 8 / 255.0f, 8 / 255.0f, 8 / 255.0f}, "kept");
    EXPECT_FALSE(Constant(inst, "shimColor"));
    EXPECT_FALSE(Constant(inst, "shimVec"));
}

// Built again (as a skinned model is on new pieces) under the effect, the
// model keeps the value the effect binds.
TEST_F(ModelParamsEffects, AModelBuiltAgainKeepsItsEffectsValue) {
    HModel model = Create("shimmer.mdl");
    ModelInstance* inst = ModelFromHandle(model);
    ModelAddEffect(model, GLOW_EFFECT);
    ModelUnbuild(inst);
    ModelBuild(inst);
    ExpectValue(Constant(inst, "glowTint"), {GLOW_TINT[0], GLOW_TINT[1], GLOW_TINT[2], GLOW_TINT[3]}, "fixed");
}

// A slot's texture rectangle reaches every part of the model as the slot's
// constant, the glow's slot as the glow program's colour, and stays through
// a rebuild for an effect and a build again.
TEST_F(ModelParamsEffects, TextureRectanglesReachTheMaterials) {
    HModel model = Create("shimmer.mdl");
    ModelInstance* inst = ModelFromHandle(model);
    const float glow[4] = {1, 0.5f, 0.25f, 1}, from[4] = {10, 20, 30, 0}, to[4] = {-5, 0, 7, 0};
    ModelSetTextureRect(model, 5, glow);
    ModelSetTextureRect(model, 1, from);
    ModelSetTextureRect(model, 2, to);
    float back[4] = {};
    ASSERT_TRUE(ModelGetTextureRect(model, 5, back));
    EXPECT_EQ(back[1], 0.5f);
    EXPECT_FALSE(ModelGetTextureRect(model, 0, back));
    const auto expect = [&](const char what[]) {
        ExpectValue(Constant(inst, "mdlGlowColor"), {1, 0.5f, 0.25f, 1}, what);
        ExpectValue(Constant(inst, "mdlTexRect1"), {10, 20, 30, 0}, what);
        ExpectValue(Constant(inst, "mdlTexRect2"), {-5, 0, 7, 0}, what);
        EXPECT_FALSE(Constant(inst, "mdlTexRect0")) << what;
    };
    expect("set");
    ModelAddEffect(model, GLOW_EFFECT);
    expect("rebuilt");
    ModelUnbuild(inst);
    ModelBuild(inst);
    expect("built again");
    EXPECT_DEATH(ModelSetTextureRect(model, MODEL_NUM_TEX_BLITIDS, glow), "slot < MODEL_NUM_TEX_BLITIDS");
}

TEST_F(ModelParams, SoundParametersStayInKeyOrder) {
    HModel model = Create("walker.mdl");
    ModelInstance* inst = ModelFromHandle(model);
    const struct {
        uint32_t key;
        int32_t value;
    } sets[] = {{5, 50}, {2, 20}, {9, 90}, {2, 20}, {5, 55}, {7, -1}};
    for (const auto& s : sets)
        ModelSetSoundParam(model, s.key, s.value);
    const MdlSoundParam expected[] = {{2, 20}, {5, 55}, {7, -1}, {9, 90}};
    ASSERT_EQ(inst->m_soundParams.Count(), 4u);
    for (unsigned i = 0; i < 4; ++i) {
        EXPECT_EQ(inst->m_soundParams[i].key, expected[i].key) << i;
        EXPECT_EQ(inst->m_soundParams[i].value, expected[i].value) << i;
    }
}

}  // namespace
