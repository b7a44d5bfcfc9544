// The forms of a model material: each form's passes against the same material
// described stage by stage in the test (equal materials are one object), the
// device's capabilities choosing among them, and the device refusing one.
#include <gtest/gtest.h>

#include <vector>

#include "engine/gr/grmatfile.h"
#include "engine/gr/grmatpriv.h"
#include "engine/gr/grmatprog.h"
#include "engine/gr/grtexture.h"
#include "engine/gr/tests/grrecorder.h"
#include "engine/model/mdlmtlform.h"
#include "engine/model/mdlpriv.h"

namespace {

// Short names for the graphics layer's operations, so that the tables below keep a case to a few
// lines.
const int LOAD = GR_TEXOP_LOAD, TEST = GR_TEXOP_LOAD_ALPHA_TEST, ADD = GR_TEXOP_ADD, ADDMOD = GR_TEXOP_ADD_MODULATE_ALPHA;
const int BLEND = GR_TEXOP_BLEND_ALPHA, MOD = GR_TEXOP_MODULATE, MOD2 = GR_TEXOP_MODULATE_2X;
const uint32_t LIT = 0x22;  // modulate by the diffuse colour

// One texture stage of an expected pass. It names its layer by index and gives only what a form
// works out itself; texture, coordinate set and transform slot come from that layer in Staged, so
// a layer may appear in several stages.
struct Stage {
    int word;
    unsigned layer;
    int colour, alpha;
    uint32_t flags;
};
struct Pass {
    int bufferOp;
    std::vector<Stage> stages;
};

// Fixture for comparing materials by identity. Whatever a form or Staged returns goes through
// Keep, which holds the handle until TearDown, so both sides of a comparison are alive when Same
// looks at them.
class MtlForms : public testing::Test {
protected:
    void SetUp() override {
        m_dev = CreateQuietDevice();
        GrDeviceSetMode(m_dev, GR_MODE_HIDDEN);
        // The five colours differ, 0xFF000000, 0xFF000040 and so on up to 0xFF000100, so a form
        // that takes the wrong layer's texture does not match the expected material.
        for (unsigned i = 0; i < 5; ++i)
            m_tex[i] = GrTextureCreateSolid(0xFF000000 | (0x40 * i));
        // Overbright is a global setting that the forms read for themselves, not an argument. It
        // is put back to false here and in TearDown so that no test inherits it from another.
        ModelSetOverbright(false);
    }
    // Users go before what they use: materials, then the textures they were made with, then the
    // model code's own textures, and the device last. The recorder's state is static, so it is
    // reset for the next test.
    void TearDown() override {
        for (HGrMaterial m : m_materials)
            GrMaterialClose(m);
        for (HGrTexture t : m_tex)
            HandleClose(HandleToRec(t));
        ModelTexShutdown();
        ModelSetOverbright(false);
        GrDeviceClose(m_dev);
        Recorder::Reset();
    }
    // Replaces the capabilities the hidden mode reports. The value stays until the next call, so a
    // test sets it before it creates a form that depends on it.
    void Caps(uint32_t caps) { GrDeviceSetModeMetric(m_dev, GR_MODE_HIDDEN, GR_METRIC_CAPS, (int)caps); }
    // Layer i gets texture i, transform slot i and coordinate set 0. The flags are cut or filled
    // with zeros to the number of operations: {LIT, f1, f2, f3} with two operations leaves LIT and
    // f1. There are five textures, so a list has at most five layers.
    MdlLayerList Layers(std::vector<int> ops, std::vector<uint32_t> flags = {}) {
        flags.resize(ops.size());
        MdlLayerList a;
        a.n = (unsigned)ops.size();
        for (unsigned i = 0; i < a.n; ++i) {
            a.textures[i] = m_tex[i];
            a.ops[i] = ops[i];
            a.flags[i] = flags[i];
            a.coords[i] = 0;
            a.transforms[i] = (int)i;
        }
        return a;
    }
    // Null passes through unrecorded, so a refused form can be handed straight to Same, which then
    // fails the test.
    HGrMaterial Keep(HGrMaterial m) {
        if (m)
            m_materials.push_back(m);
        return m;
    }
    // The staged material the table describes, over the list's layers.
    HGrMaterial Staged(const MdlLayerList& a, const std::vector<Pass>& passes, uint32_t mtlFlags, unsigned sort) {
        // Flattens the table into the parallel arrays the graphics layer takes: one entry per pass
        // in bufferOps and counts, one per stage in the others, in pass order. The case "three"
        // gives counts {1, 2} and the textures of layers 1, 2, 1.
        std::vector<int> bufferOps, words, colours, alphas, coords, transforms;
        std::vector<unsigned> counts;
        std::vector<HGrTexture> textures;
        std::vector<uint32_t> flags;
        for (const Pass& p : passes) {
            bufferOps.push_back(p.bufferOp);
            counts.push_back((unsigned)p.stages.size());
            for (const Stage& s : p.stages) {
                words.push_back(s.word);
                textures.push_back(a.textures[s.layer]);
                colours.push_back(s.colour);
                alphas.push_back(s.alpha);
                flags.push_back(s.flags);
                coords.push_back(a.coords[s.layer]);
                transforms.push_back(a.transforms[s.layer]);
            }
        }
        return Keep(GrMaterialCreateStaged((unsigned)passes.size(), bufferOps.data(), counts.data(),
                                           (unsigned)words.size(), words.data(), textures.data(), colours.data(),
                                           alphas.data(), flags.data(), coords.data(), transforms.data(), mtlFlags,
                                           sort));
    }
    // Compares the objects behind the handles, not the handles. Null on either side is a mismatch,
    // so two refused forms never count as equal.
    static bool Same(HGrMaterial a, HGrMaterial b) {
        return a && b && IGrMaterialFromHandle(a) == IGrMaterialFromHandle(b);
    }
    static GrMaterialRenderInfo Info(HGrMaterial m) {
        GrMaterialRenderInfo info;
        GrMaterialGetRenderInfo(m, &info);
        return info;
    }

    HGrDevice m_dev = nullptr;
    HGrTexture m_tex[5] = {};
    std::vector<HGrMaterial> m_materials;
};

// In each row the first pass draws layer 1, and every layer from 2 on adds a pass of two stages:
// that layer, then layer 1 again, both with C added to their flags. Layer 0 and its LIT flag
// appear in no pass. The first buffer operation is 0 for the normal kind at sort 2 and 7 in the
// other rows.
TEST_F(MtlForms, PassesReplaceTheProgramLayerByLayer) {
    const uint32_t f1 = 0x2 | 0x20, f2 = 0x1 | 0x8, f3 = 0x2 | 0x40, C = 0x80000;
    const struct {
        const char* what;
        std::vector<int> ops;
        unsigned sort;
        EMtlKind kind;
        bool bright, tint;
        std::vector<Pass> passes;
    } cases[] = {
        {"two, opaque", {LOAD, ADD}, 2, MTL_KIND_NORMAL, false, false, {{0, {{0x603, 1, 14, 14, f1}}}}},
        {"two, fading", {LOAD, ADD}, 2, MTL_KIND_ALTERNATE, false, false, {{7, {{0x603, 1, 14, 14, f1}}}}},
        {"three",
         {LOAD, ADD, ADD},
         5,
         MTL_KIND_NORMAL,
         false,
         false,
         {{7, {{0xC03, 1, 13, 14, f1}}}, {4, {{3, 2, 0, 16, f2 | C}, {2, 1, 16, 14, f1 | C}}}}},
        {"three, bright and tinted",
         {LOAD, ADD, BLEND},
         2,
         MTL_KIND_NORMAL,
         true,
         true,
         {{0, {{0xC03, 1, 14, 14, f1}}}, {BLEND, {{0x303, 2, 13, 21, f2 | C}, {2, 1, 16, 14, f1 | C}}}}},
        {"four, tinted",
         {LOAD, ADD, MOD, BLEND},
         3,
         MTL_KIND_NORMAL,
         false,
         true,
         {{7, {{0xC03, 1, 13, 14, f1}}},
          {MOD, {{3, 2, 0, 16, f2 | C}, {2, 1, 16, 14, f1 | C}}},
          {BLEND, {{0x303, 3, 13, 21, f3 | C}, {2, 1, 16, 14, f1 | C}}}}},
    };
    for (const auto& c : cases) {
        ModelSetOverbright(c.bright);
        const MdlLayerList a = Layers(c.ops, {LIT, f1, f2, f3});
        const HGrMaterial made = Keep(MtlCreatePasses(a, 0x100, c.sort, c.tint, c.kind));
        EXPECT_TRUE(Same(made, Staged(a, c.passes, 0x100, c.sort))) << c.what;
    }
    // The passes start at layer 1, so a list of one layer has nothing to draw and yields null.
    EXPECT_FALSE(MtlCreatePasses(Layers({LOAD}), 0, 0, false, MTL_KIND_NORMAL));
}

TEST_F(MtlForms, FadingFormsInTheirOrder) {
    // Clears the argument bits 0x1, 0x2, 0x8, 0x10, 0x20 and 0x40, and 0x40000, from a layer's
    // flags. Of f0 = 0xA2 only 0x80 is left, of f1 = 0x109 only 0x100, and of 0x1 nothing.
    const uint32_t KEEP = ~0x4007Bu;
    const uint32_t f0 = 0x2 | 0x20 | 0x80, f1 = 0x1 | 0x8 | 0x100, f2 = 0x200022 | 0x40;
    const struct {
        const char* what;
        std::vector<int> ops;
        std::vector<uint32_t> flags;
        unsigned sort, resultSort;
        std::vector<Pass> passes;
    } single[] = {
        {"load, lit", {LOAD, MOD}, {f0, f1}, 3, 11, {{7, {{0x601 | 0x20, 0, 13, 13, f0 & KEEP}, {1, 1, MOD, 16, f1 & KEEP}}}}},
        {"blend", {BLEND, MOD2}, {0x1 | 0x8, f1}, 11, 15, {{7, {{0x201 | 0x2, 0, 0, 13, 0x1 & KEEP}, {1, 1, MOD2, 16, f1 & KEEP}}}}},
        // A later layer that modulates twice by the diffuse colour adds no stage.
        {"texture identity", {TEST, MOD, MOD}, {0x1 | 0x8, f2, f1}, 3, 15,
         {{7, {{0x601 | 0x2, 0, 13, 13, 0x1 & KEEP}, {1, 2, MOD, 16, f1 & KEEP}}}}},
    };
    for (const auto& c : single) {
        const MdlLayerList a = Layers(c.ops, c.flags);
        EXPECT_TRUE(Same(Keep(MtlCreateSinglePass(a, 0x2, c.sort)), Staged(a, c.passes, 0x2, c.resultSort))) << c.what;
        // The same expectation again through the chooser: where the single pass fits,
        // MtlCreateAlternate must return it rather than a later form.
        EXPECT_TRUE(Same(Keep(MtlCreateAlternate(a, 0, 0x2, c.sort)), Staged(a, c.passes, 0x2, c.resultSort))) << c.what;
    }
    // Forms that do not fit.
    EXPECT_FALSE(MtlCreateSinglePass(Layers({ADD, MOD}), 0, 3));
    // A second layer that adds cannot join a single pass, which takes modulating ones; below, five
    // layers are too many.
    EXPECT_FALSE(MtlCreateSinglePass(Layers({LOAD, ADD}), 0, 3));
    EXPECT_FALSE(MtlCreateSinglePass(Layers({LOAD, MOD, MOD, MOD, MOD}), 0, 3));

    // The two-layer rule, when the single pass does not fit.
    const MdlLayerList two = Layers({LOAD, ADDMOD}, {0x2 | 0x40 | 0x80, LIT | 0x100});
    // The stages run in reverse, layer 1 before layer 0. Without their argument bits the flags
    // 0x122 and 0xC2 come down to 0x100 and 0x80.
    const std::vector<Pass> twoPasses = {{7, {{0xC03, 1, 13, 0, (LIT | 0x100) & ~0x7Bu}, {9, 0, 19, 0, 0x80}}}};
    EXPECT_TRUE(Same(Keep(MtlCreateAlternate(two, 0, 0, 11)), Staged(two, twoPasses, 0, 15)));
    EXPECT_FALSE(MtlCreateTwoLayer(Layers({LOAD, ADDMOD}, {0, 0x2 | 0x40}), 0, 11));

    // Alpha test: every layer adds, none modulates.
    const MdlLayerList adds = Layers({ADD, ADD}, {0x80, 0});
    // This form is an ordinary layered material, not a staged one: both operations become
    // GR_TEXOP_ADD_ALPHA and 0x12 is added to each layer's flags, so 0x80 becomes 0x92 and 0
    // becomes 0x12.
    const int ops[2] = {GR_TEXOP_ADD_ALPHA, GR_TEXOP_ADD_ALPHA};
    const uint32_t flags[2] = {0x80 | 0x12, 0x12};
    for (unsigned sort : {11u, 4u}) {
        const HGrMaterial expected = Keep(GrMaterialCreate(2, adds.textures, ops, flags, adds.coords, adds.transforms,
                                                           0x2, sort == 11 ? 15 : 11));
        EXPECT_TRUE(Same(Keep(MtlCreateAlternate(adds, 0, 0x2, sort)), expected)) << sort;
    }
    // Refused when a layer already has argument flags of its own, here 0x1 and 0x8 on layer 1.
    EXPECT_FALSE(MtlCreateAlphaTest(Layers({ADD, ADD}, {0, 0x1 | 0x8}), 0, 11));
    EXPECT_FALSE(MtlCreateAlternate(Layers({ADD, LOAD}), 0, 0, 11));  // the layered material then
}

TEST_F(MtlForms, AlternateSorts) {
    // Sort 11 gives 15 even for a plain load, and so does an operation that tests or blends by
    // alpha. The rest give 11, including sort 15 with ADD, so the result can be lower than the
    // sort passed in.
    const struct {
        unsigned sort;
        int op;
        unsigned result;
    } cases[] = {{11, LOAD, 15}, {3, TEST, 15}, {3, GR_TEXOP_LOAD_ALPHA_TEST_INV, 15}, {3, BLEND, 15},
                 {3, GR_TEXOP_BLEND_INV_ALPHA, 15}, {3, LOAD, 11}, {15, ADD, 11}, {0, MOD, 11}};
    for (const auto& c : cases)
        EXPECT_EQ(MtlAlternateSort(c.sort, c.op), c.result) << c.sort << " " << c.op;
}

TEST_F(MtlForms, TheDeviceChoosesTheProgramForm) {
    const MdlLayerList two = Layers({LOAD, ADD}, {LIT, 0}), three = Layers({LOAD, ADD, MOD2}, {LIT, 0, 0});
    // Without pixel programs: the passes.
    Caps(0);
    EXPECT_TRUE(Same(Keep(MtlCreateProgram(two, 0, 2, false, MTL_KIND_NORMAL)),
                     Keep(MtlCreatePasses(two, 0, 2, false, MTL_KIND_NORMAL))));

    // With the glow program: two layers through it, blended unless opaque.
    Caps(0x8000 | 0x200);
    // The caller's 0x100 must survive beside the 0x1800000 the glow form adds, hence the
    // comparison with the whole mask. Three layers do not fit this form and fall back to the
    // passes, as the next check shows.
    const HGrMaterial glow = Keep(MtlCreateProgram(two, 0x100, 2, false, MTL_KIND_NORMAL));
    ASSERT_TRUE(glow);
    EXPECT_TRUE(Info(glow).shaderFlags & GR_SHADER_PROGRAMS);
    EXPECT_EQ(Info(glow).materialFlags & 0x1800100u, 0x1800100u);
    EXPECT_TRUE(Same(Keep(MtlCreateProgram(three, 0, 2, false, MTL_KIND_NORMAL)),
                     Keep(MtlCreatePasses(three, 0, 2, false, MTL_KIND_NORMAL))));

    // With programs but no glow: the built-in images.
    Caps(0x8000);
    // A pair keeps sort 2 only when it is opaque and of the normal kind; fading, or asked for at
    // sort 5, it gets 15. Three layers have an image only when bright, and it sorts at 2 although
    // 5 was asked for.
    const struct {
        const char* what;
        const MdlLayerList& layers;
        unsigned sort;
        EMtlKind kind;
        bool bright;
        unsigned resultSort;  // 0: the passes
    } cases[] = {
        {"opaque pair", two, 2, MTL_KIND_NORMAL, false, 2},
        {"opaque pair, bright", two, 2, MTL_KIND_NORMAL, true, 2},
        {"fading pair", two, 2, MTL_KIND_ALTERNATE, false, 15},
        {"other pair, bright", two, 5, MTL_KIND_NORMAL, true, 15},
        {"three, bright", three, 5, MTL_KIND_NORMAL, true, 2},
        {"three", three, 5, MTL_KIND_NORMAL, false, 0},
    };
    HGrMaterial opaque[2] = {};  // the opaque pair's image, dim and bright
    for (const auto& c : cases) {
        ModelSetOverbright(c.bright);
        const HGrMaterial m = Keep(MtlCreateProgram(c.layers, 0x10 | 0x100, c.sort, false, c.kind));
        ASSERT_TRUE(m) << c.what;
        if (!c.resultSort) {
            EXPECT_TRUE(Same(m, Keep(MtlCreatePasses(c.layers, 0x10 | 0x100, c.sort, false, c.kind)))) << c.what;
            continue;
        }
        EXPECT_TRUE(GrMaterialIsValid(m)) << c.what;
        EXPECT_TRUE(DdiProgramIsBinary(Info(m).shaderId)) << c.what;
        EXPECT_EQ(Info(m).sortOrder, c.resultSort) << c.what;
        EXPECT_EQ(Info(m).materialFlags & 0x10u, 0u) << c.what;  // not a file material's flag
        // The layer count keeps out the bright three-layer case, which also ends at sort 2 and
        // would overwrite the bright pair's entry.
        if (c.layers.n == 2 && c.resultSort == 2)
            opaque[c.bright] = m;
    }
    EXPECT_FALSE(Same(opaque[0], opaque[1]));  // brightness picks the image
}

// The images as the graphics layer's reader takes them: every layer with its
// operation, flags, coordinates, transform slot and texture, for one to three
// layers (each array lies inside the layer chunk).
TEST(MtlImages, ReadBackAsWritten) {
    struct Case {
        std::vector<MtlImageLayer> layers;
        std::vector<int> ops;  // the graphics layer's operations for the file's codes
        std::vector<uint32_t> flags;
        unsigned transforms;
    };
    const uint32_t DIFFUSE = GR_TEXFLAG_MODULATE_ARG | GR_TEXFLAG_ARG_COLOR_DIFFUSE | GR_TEXFLAG_ARG_ALPHA_DIFFUSE;
    // The transform count is one past the highest slot in use: slot 0 gives 1, slot 1 in the last
    // case gives 2, and layers that name no slot give 0. In the first case 0x40, 0x80 and 0x400
    // come back as the two clamps and the transform flag.
    const Case cases[] = {
        {{{6, 0x2 | 0x10 | 0x20 | 0x40 | 0x80 | 0x400, 0}}, {GR_TEXOP_BLEND_ALPHA},
         {DIFFUSE | GR_TEXFLAG_CLAMP_U | GR_TEXFLAG_CLAMP_V | GR_TEXFLAG_TRANSFORM}, 1},
        {{{0, 0x2 | 0x10 | 0x20}, {3, 0}}, {GR_TEXOP_LOAD, GR_TEXOP_ADD}, {DIFFUSE, 0}, 0},
        {{{0, 0x200000 | 0x10 | 0x20}, {3, 0, 1}, {13, 0}}, {GR_TEXOP_LOAD, GR_TEXOP_ADD, GR_TEXOP_MODULATE_2X},
         {GR_TEXFLAG_MODULATE_2X_ARG | GR_TEXFLAG_ARG_COLOR_DIFFUSE | GR_TEXFLAG_ARG_ALPHA_DIFFUSE, 0, 0}, 2},
    };
    for (const Case& c : cases) {
        TArray<uint8_t> image;
        switch (c.layers.size()) {
            // The sort code goes with the layer count, which is why the sort order read back below
            // is 15 for one layer and 2 for two or three.
            case 1: image = MtlImage(MTL_SORT_CODE_FADING, {c.layers[0]}); break;
            case 2: image = MtlImage(MTL_SORT_CODE_OPAQUE, {c.layers[0], c.layers[1]}); break;
            default: image = MtlImage(MTL_SORT_CODE_OPAQUE, {c.layers[0], c.layers[1], c.layers[2]}); break;
        }
        const unsigned n = (unsigned)c.layers.size();
        // Null means the reader has no complaint. The asserts stop the test here, and at the layer
        // count below, before the loop could compare entries that were not filled.
        ASSERT_EQ(GrMatFileCheckImage(image.Ptr(), image.Count()), nullptr);
        GrMatFileParams params;
        ASSERT_TRUE(GrMatFileReadParams(image.Ptr(), image.Count(), &params));
        EXPECT_EQ(params.textureCount, n);
        EXPECT_EQ(params.texArrayRange, 1u);
        EXPECT_EQ(params.texTransformRange, c.transforms);
        EXPECT_EQ(params.sortOrder, n == 1 ? 15u : 2u);
        GrMatFileLayer layers[GR_MATFILE_MAX_LAYERS];
        ASSERT_EQ(GrMatFileReadLayers(image.Ptr(), image.Count(), layers), n);
        for (unsigned i = 0; i < n; ++i) {
            EXPECT_EQ(layers[i].op, c.ops[i]) << n << " " << i;
            EXPECT_EQ(layers[i].flags, c.flags[i]) << n << " " << i;
            EXPECT_EQ(layers[i].texArray, 0) << n << " " << i;
            EXPECT_EQ(layers[i].transformSlot, c.layers[i].transform) << n << " " << i;
            EXPECT_EQ(layers[i].texture, i);
        }
    }
}

TEST_F(MtlForms, RefusalsYieldNothing) {
    Caps(0);
    const MdlLayerList three = Layers({LOAD, ADD, ADD}, {LIT, 0, 0});
    // The device cannot draw it.
    GrDeviceFlush(m_dev);
    // The failure is queued after the flush, so that it meets the new material's check and not
    // work that was already waiting. Once the queue is cleared the same call succeeds: a refusal
    // is not remembered.
    Recorder::s_results.push_back(DDI_FAILED);
    EXPECT_FALSE(MtlCreatePasses(three, 0, 2, false, MTL_KIND_NORMAL));
    Recorder::s_results.clear();
    EXPECT_TRUE(Keep(MtlCreatePasses(three, 0, 2, false, MTL_KIND_NORMAL)));

    // Passes that would read coordinate set 1 without set 0.
    MdlLayerList gap = three;
    // Layer 0 still uses set 0 here, but that does not help, because the passes draw only layers 1
    // and 2.
    gap.coords[1] = gap.coords[2] = 1;
    EXPECT_FALSE(MtlCreatePasses(gap, 0, 2, false, MTL_KIND_NORMAL));
    gap.coords[0] = 1;  // layer 0 takes no part in the passes
    gap.coords[1] = gap.coords[2] = 0;
    EXPECT_TRUE(Keep(MtlCreatePasses(gap, 0, 2, false, MTL_KIND_NORMAL)));

    // Layers the graphics layer would refuse: no form builds them.
    MdlLayerList bad = Layers({LOAD, MOD}, {0x2 | 0x20 | 0x8, 0});  // two colour arguments
    EXPECT_FALSE(MtlCreateSinglePass(bad, 0, 3));
    // The capabilities are still 0, so this request goes the way of the passes. It is refused
    // although the conflicting flags sit on layer 0, which no pass draws.
    EXPECT_FALSE(MtlCreateProgram(bad, 0, 2, false, MTL_KIND_NORMAL));
    EXPECT_FALSE(MtlCreateLayers(bad, 0, 2));
}

}  // namespace
