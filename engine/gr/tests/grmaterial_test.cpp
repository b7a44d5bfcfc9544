// Materials by layers, passes and programs: dropped layers, sharing, sort
// orders, derived shader flags and what the back-end reads of them.
#include <gtest/gtest.h>

#include <climits>

#include "engine/gr/grmatprog.h"
#include "engine/gr/tests/grmattest.h"

namespace {

// Builds materials from layers, from passes of stages and from programs, then compares what was
// stored with what was asked for. The fixture owns five textures and closes the materials given to
// Keep only after the test body, so ids compared within a test belong to live objects. Checks read
// the render info, the texture set's ids or the list of passes, where a pass ends in one extra
// entry for its frame-buffer operation. Rejected arguments are tested by the process exit they
// cause.
const int L = GR_TEXOP_LOAD, MOD = GR_TEXOP_MODULATE, ADD = GR_TEXOP_ADD, BLEND = GR_TEXOP_BLEND_ALPHA;

class Materials : public testing::Test {
protected:
    void SetUp() override {
        for (HGrTexture& t : m_tex)
            t = MakeTexture();
    }
    void TearDown() override {
        for (HGrMaterial m : m_materials)
            GrMaterialClose(m);
        for (HGrTexture t : m_tex)
            HandleClose(HandleToRec(t));
    }
    // Records the handle for TearDown. Equal materials still come back as separate handles, so
    // each successful creation needs its own close.
    HGrMaterial Keep(HGrMaterial m) {
        EXPECT_TRUE(m);
        m_materials.push_back(m);
        return m;
    }
    // Layer i takes texture i, so at most five operations fit. Missing flags are filled with 0;
    // coordinate arrays and transforms are passed as null.
    HGrMaterial Layered(std::vector<int> ops, std::vector<uint32_t> flags = {}, uint32_t materialFlags = 0,
                        unsigned sortOrder = 0) {
        flags.resize(ops.size());
        return Keep(GrMaterialCreate((unsigned)ops.size(), m_tex, ops.data(), flags.data(), nullptr, nullptr,
                                     materialFlags, sortOrder));
    }
    // Passes of one stage each, ending in the given frame-buffer operations.
    HGrMaterial StagedOnePerPass(std::vector<int> bufferOps, unsigned sortOrder = 0) {
        // Stages are listed one after another across the passes, so their total equals the pass
        // count here. Stages differ only in their texture, which leaves the frame-buffer
        // operations as the thing under test.
        const unsigned n = (unsigned)bufferOps.size();
        std::vector<unsigned> stageCount(n, 1);
        std::vector<int> args(n, GR_STAGEARG_COLOR1_TEXTURE), colorOps(n, L), alphaOps(n, GR_TEXOP_KEEP);
        return Keep(GrMaterialCreateStaged(n, bufferOps.data(), stageCount.data(), n, args.data(), m_tex,
                                           colorOps.data(), alphaOps.data(), nullptr, nullptr, nullptr, 0, sortOrder));
    }
    static GrMaterialRenderInfo Info(HGrMaterial m) {
        GrMaterialRenderInfo info;
        GrMaterialGetRenderInfo(m, &info);
        return info;
    }
    static std::vector<int> TextureIds(HGrMaterial m) {
        unsigned count;
        const int* ids;
        DdiMaterialGetInfo(Info(m).textureSetId, &count, &ids);
        return std::vector<int>(ids, ids + count);
    }
    int Id(unsigned i) const { return TextureOf(m_tex[i])->GetId(); }

    HGrTexture m_tex[5] = {};
    std::vector<HGrMaterial> m_materials;
};

TEST_F(Materials, LayersBelowTheTopMostLoadAreDropped) {
    HGrMaterial m = Layered({L, MOD, ADD, L, MOD});
    // The second load, at layer 3, overwrites what layers 0 to 2 produced, so only textures 3 and
    // 4 remain. The layer numbers checked below count within this trimmed set and start again at
    // 0.
    EXPECT_EQ(TextureIds(m), (std::vector<int>{Id(3), Id(4)}));
    HGrMaterial all = Layered({L, MOD, ADD});
    EXPECT_EQ(TextureIds(all), (std::vector<int>{Id(0), Id(1), Id(2)}));
    const auto passes = MaterialPasses(m, 8);
    ASSERT_EQ(passes.size(), 1u);
    ASSERT_EQ(passes[0].size(), 3u);
    EXPECT_EQ(passes[0][0].texLayer, 0);
    EXPECT_EQ(passes[0][1].texLayer, 1);
    EXPECT_EQ(passes[0][1].colorOp, MOD);
}

TEST_F(Materials, EqualMaterialsShareOneObjectAndItsParts) {
    HGrMaterial a = Layered({L, MOD});
    HGrMaterial b = Layered({L, MOD});
    EXPECT_NE(a, b);
    EXPECT_EQ(IGrMaterialFromHandle(a), IGrMaterialFromHandle(b));
    // Another sort order: another material of the same parts.
    HGrMaterial c = Layered({L, MOD}, {}, 0, 3);
    EXPECT_NE(IGrMaterialFromHandle(a), IGrMaterialFromHandle(c));
    EXPECT_EQ(Info(a).shaderId, Info(c).shaderId);
    EXPECT_EQ(Info(a).textureSetId, Info(c).textureSetId);
    // Other operations: another shader over the same texture set.
    HGrMaterial d = Layered({L, ADD});
    EXPECT_NE(Info(a).shaderId, Info(d).shaderId);
    EXPECT_EQ(Info(a).textureSetId, Info(d).textureSetId);
}

TEST_F(Materials, SortOrdersResolveAgainstTranslucency) {
    LogReader log;
    struct Case {
        std::vector<int> ops;
        uint32_t materialFlags;
        unsigned asked, got;
        const char* message;
    };
    // Asking for 0 lets the library choose: 2 for opaque, 11 for translucent, and 12, 13 or 14
    // with a stencil flag. An order that does not suit the material is replaced by the default
    // with a message, yet 13 for an opaque and 16 for a translucent material stand as asked.
    const Case cases[] = {
        {{L}, 0, 0, 2, nullptr},
        {{ADD}, 0, 0, 11, nullptr},
        {{L}, GR_MATERIAL_STENCIL_INCREMENT, 0, 12, nullptr},
        {{L}, GR_MATERIAL_STENCIL_DECREMENT, 0, 13, nullptr},
        {{L}, GR_MATERIAL_STENCIL_TEST, 0, 14, nullptr},
        {{BLEND}, 0, 2, 11, "Sort order 2 not valid for translucent material"},
        {{L}, 0, 11, 2, "Sort order 11 not valid for opaque material"},
        {{L}, 0, 13, 13, nullptr},
        {{ADD}, 0, 16, 16, nullptr},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(Info(Layered(c.ops, {}, c.materialFlags, c.asked)).sortOrder, c.got) << c.asked;
        // Read once for every case, even when no message is expected, so that a line is counted
        // only against the case that caused it.
        const std::vector<std::string> lines = log.Take();
        if (c.message)
            EXPECT_EQ(lines, std::vector<std::string>{c.message});
        else
            EXPECT_TRUE(lines.empty());
    }
    EXPECT_EXIT(GrMaterialCreate(1, m_tex, &L, nullptr, nullptr, nullptr, 0, GR_SORTS), testing::ExitedWithCode(1),
                "sortOrder < GR_SORTS");
}

TEST_F(Materials, LayerFlagsAreNormalised) {
    const uint32_t cutout = GR_TEXFLAG_ALPHA_CUTOUT;
    // Modulation cannot be cut out; an alpha test can.
    auto m = MaterialPasses(Layered({L, MOD}, {0, cutout}), 8);
    EXPECT_FALSE(m[0][1].flags & cutout);
    auto t = MaterialPasses(Layered({GR_TEXOP_LOAD_ALPHA_TEST}, {cutout}), 8);
    EXPECT_TRUE(t[0][0].flags & cutout);
    // Generated coordinates keep projection; vertex coordinates lose it.
    const int arrays[2] = {-2, 0};
    const uint32_t projected[2] = {GR_TEXFLAG_PROJECTED, GR_TEXFLAG_PROJECTED};
    const int ops[2] = {L, MOD};
    HGrMaterial g = Keep(GrMaterialCreate(2, m_tex, ops, projected, arrays, nullptr, 0, 0));
    auto gp = MaterialPasses(g, 8);
    EXPECT_EQ(gp[0][0].flags & (GR_TEXFLAG_PROJECTED | DDI_TEXFLAG_PROCEDURAL_3D),
              (int32_t)(GR_TEXFLAG_PROJECTED | DDI_TEXFLAG_PROCEDURAL_3D));
    EXPECT_EQ(gp[0][0].texArray, -2);
    EXPECT_EQ(gp[0][1].flags & GR_TEXFLAG_PROJECTED, 0);
    EXPECT_TRUE(Info(g).shaderFlags & GR_SHADER_GENERATED_COORDS);
    // Only layer 1 reads vertex coordinates, from set 0, and the range is the highest such number
    // plus one.
    EXPECT_EQ(GrMaterialGetTexArrayRange(g), 1u);
    // An argument bit without an operation for it is a caller's fault.
    const uint32_t bad = GR_TEXFLAG_ARG_COLOR_DIFFUSE;
    EXPECT_EXIT(GrMaterialCreate(1, m_tex, &L, &bad, nullptr, nullptr, 0, 0), testing::ExitedWithCode(1), "argBits");
    // The two flags sit on different layers, so the rule holds over the whole material and not
    // layer by layer.
    const uint32_t dxtl[2] = {GR_TEXFLAG_DXTL, GR_TEXFLAG_MODULATE_ARG | GR_TEXFLAG_ARG_COLOR_CONSTANT};
    EXPECT_EXIT(GrMaterialCreate(2, m_tex, ops, dxtl, nullptr, nullptr, 0, 0), testing::ExitedWithCode(1),
                "!anyDxtl \\|\\| !anyConstant");
    // Stages accept this operation, as the staged tests show, but layers may only use those below
    // GR_TEXOP_FIRST_EFFECT.
    const int effect = GR_TEXOP_KEEP;
    EXPECT_EXIT(GrMaterialCreate(1, m_tex, &effect, nullptr, nullptr, nullptr, 0, 0), testing::ExitedWithCode(1),
                "texOp\\[layer\\] < GR_TEXOP_FIRST_EFFECT");
}

TEST_F(Materials, LayeredShaderFlags) {
    struct Case {
        std::vector<int> ops;
        std::vector<uint32_t> flags;
        uint32_t set, clear;
    };
    const uint32_t lit = GR_TEXFLAG_MODULATE_ARG | GR_TEXFLAG_ARG_COLOR_DIFFUSE;
    const uint32_t constant = GR_TEXFLAG_ADD_ARG | GR_TEXFLAG_ARG_ALPHA_CONSTANT;
    // Bits in set must all be on and bits in clear all off; the rest go unchecked. A stack that
    // starts with a load covers the frame and is opaque. Two additions give the same sum in either
    // order, so they need no sorting, while modulation mixed with addition does: 4 * 0.5 + 1 is 3,
    // but (4 + 1) * 0.5 is 2.5.
    const Case cases[] = {
        {{L, MOD}, {}, GR_SHADER_CULL_CCW, GR_SHADER_TRANSLUCENT | GR_SHADER_BLENDS_ONTO_FRAME | GR_SHADER_LIT},
        {{L, MOD}, {lit, 0}, GR_SHADER_LIT, GR_SHADER_CONSTANT_COLOR},
        {{L, MOD}, {0, constant}, GR_SHADER_CONSTANT_COLOR, GR_SHADER_LIT},
        {{L}, {GR_TEXFLAG_DXTL}, GR_SHADER_DXTL, GR_SHADER_CONSTANT_COLOR},
        {{ADD, ADD}, {}, GR_SHADER_TRANSLUCENT | GR_SHADER_BLENDS_ONTO_FRAME, GR_SHADER_ORDER_DEPENDENT},
        {{MOD, ADD}, {}, GR_SHADER_TRANSLUCENT | GR_SHADER_ORDER_DEPENDENT, 0},
        {{BLEND}, {}, GR_SHADER_TRANSLUCENT | GR_SHADER_ORDER_DEPENDENT, 0},
        // Cut-out layers blend without translucency.
        {{BLEND}, {GR_TEXFLAG_ALPHA_CUTOUT}, GR_SHADER_BLENDS_ONTO_FRAME, GR_SHADER_TRANSLUCENT},
        {{GR_TEXOP_LOAD_ALPHA_TEST}, {}, GR_SHADER_BLENDS_ONTO_FRAME, GR_SHADER_TRANSLUCENT},
        {{L, MOD}, {0, GR_TEXFLAG_WIREFRAME}, GR_SHADER_WIREFRAME, 0},
    };
    for (const Case& c : cases) {
        const uint32_t flags = Info(Layered(c.ops, c.flags)).shaderFlags;
        EXPECT_EQ(flags & c.set, c.set) << std::hex << flags;
        EXPECT_EQ(flags & c.clear, 0u) << std::hex << flags;
    }
    // Material flags map into shader flags; culling is one of three.
    EXPECT_EQ(Info(Layered({L}, {}, GR_MATERIAL_DISABLE_CULLING | 0x1 | 0x20 | 0x40)).shaderFlags & 0x1fe,
              0x2u | GR_SHADER_CULL_NONE | 0x80 | 0x100);
    // Decrementing the stencil turns culling round, to clockwise instead of the counter-clockwise
    // default in the table above.
    EXPECT_EQ(Info(Layered({L}, {}, GR_MATERIAL_STENCIL_DECREMENT)).shaderFlags & 0x100001c,
              GR_SHADER_CULL_CW | 0x1000000u);
    EXPECT_TRUE(Info(Layered({L}, {}, 0, 1)).shaderFlags & GR_SHADER_SORT_ONE);
    // Order-dependent flags survive only on order-dependent materials.
    EXPECT_EQ(Info(Layered({L}, {}, 0x20000 | 0x400)).materialFlags, 0x400u);
    EXPECT_EQ(Info(Layered({BLEND}, {}, 0x20000 | 0x400)).materialFlags, 0x20400u);
}

TEST_F(Materials, StagedTranslucencyAndOrder) {
    // The frame-buffer operations decide translucency here. Additions alone can go in any order,
    // and a blend among them makes the order matter. A first pass that loads covers the frame, so
    // the addition after it leaves the material opaque.
    const uint32_t addOnly = Info(StagedOnePerPass({ADD, ADD})).shaderFlags;
    EXPECT_TRUE(addOnly & GR_SHADER_TRANSLUCENT);
    EXPECT_FALSE(addOnly & GR_SHADER_ORDER_DEPENDENT);
    EXPECT_TRUE(addOnly & GR_SHADER_BLENDS_ONTO_FRAME);
    const uint32_t mixed = Info(StagedOnePerPass({ADD, BLEND})).shaderFlags;
    EXPECT_TRUE(mixed & GR_SHADER_ORDER_DEPENDENT);
    const uint32_t opaque = Info(StagedOnePerPass({L, ADD})).shaderFlags;
    EXPECT_FALSE(opaque & (GR_SHADER_TRANSLUCENT | GR_SHADER_BLENDS_ONTO_FRAME));
    EXPECT_EQ(Info(StagedOnePerPass({L, ADD}, 11)).sortOrder, 2u);
}

TEST_F(Materials, StagedPassesAsStored) {
    // Pass 0: a texture then the diffuse colour; pass 1: a bump stage and a
    // reversed blend onto the frame, which is stored as the frame-buffer blend it makes.
    const int bufferOp[2] = {L, GR_TEXOP_REV_BLEND_ALPHA};
    // The per-stage arrays are flat: with two stages to a pass, entries 0 and 1 belong to pass 0
    // and entries 2 and 3 to pass 1.
    const unsigned stageCount[2] = {2, 2};
    const int args[4] = {GR_STAGEARG_COLOR1_TEXTURE, GR_STAGEARG_COLOR1_DIFFUSE, GR_STAGEARG_COLOR1_TEXTURE, 0};
    const HGrTexture textures[4] = {m_tex[0], nullptr, m_tex[1], m_tex[0]};
    const int colorOps[4] = {L, MOD, GR_TEXOP_BUMP_ENV, ADD};
    const int alphaOps[4] = {GR_TEXOP_KEEP, GR_TEXOP_KEEP, GR_TEXOP_KEEP, GR_TEXOP_KEEP};
    const uint32_t flags[4] = {GR_TEXFLAG_TRANSFORM | GR_TEXFLAG_PASS_CARRY, 0, GR_TEXFLAG_WIREFRAME, 0};
    const int arrays[4] = {0, 1, 1, 0};
    const int transforms[4] = {2, 7, 7, 7};
    HGrMaterial m = Keep(GrMaterialCreateStaged(2, bufferOp, stageCount, 4, args, textures, colorOps, alphaOps, flags,
                                                arrays, transforms, 0, 0));
    // Texture 0 is used in both passes but stored once, and the null entry takes no slot.
    EXPECT_EQ(TextureIds(m), (std::vector<int>{Id(0), Id(1)}));
    const auto passes = MaterialPasses(m, 8);
    ASSERT_EQ(passes.size(), 2u);
    ASSERT_EQ(passes[0].size(), 3u);
    EXPECT_EQ(passes[0][0].texTransform, 2);
    EXPECT_EQ(passes[0][1].texLayer, -1);
    EXPECT_EQ(passes[0][1].texTransform, -1);
    // The carry flag was given on stage 0 only, yet the whole pass bears it, closing entry
    // included. The transform flag of stage 0 does not spread.
    EXPECT_EQ(passes[0][1].flags, (int32_t)GR_TEXFLAG_PASS_CARRY);
    EXPECT_EQ(passes[0][2].flags, (int32_t)GR_TEXFLAG_PASS_CARRY);
    EXPECT_EQ(passes[0][2].args, INT_MAX);
    // The bump flag is derived from the GR_TEXOP_BUMP_ENV operation and stays on its stage, while
    // wireframe spreads over the pass.
    EXPECT_EQ(passes[1][0].flags, (int32_t)(GR_TEXFLAG_WIREFRAME | GR_TEXFLAG_BUMP));
    EXPECT_EQ(passes[1][1].texLayer, 0);
    EXPECT_EQ(passes[1][1].flags, (int32_t)GR_TEXFLAG_WIREFRAME);
    EXPECT_EQ(passes[1][2].colorOp, GR_TEXOP_BLEND_INV_ALPHA);
    // No flag passed in asks for lighting; it follows from the diffuse colour argument in pass 0.
    const uint32_t shaderFlags = Info(m).shaderFlags;
    EXPECT_EQ(shaderFlags & (GR_SHADER_BUMP | GR_SHADER_LIT | GR_SHADER_WIREFRAME),
              GR_SHADER_BUMP | GR_SHADER_LIT | GR_SHADER_WIREFRAME);
    EXPECT_EQ(GrMaterialGetTexArrayRange(m), 2u);
    // Only stage 0 has the transform flag, with index 2, so the range is 3; counting the ignored 7
    // would give 8.
    EXPECT_EQ(GrMaterialGetTexTransformRange(m), 3u);

    // A pass that does not fit the capacity hands out opaque vertex colour.
    unsigned result = 1;
    const auto fallback = MaterialPasses(m, 2, &result);
    EXPECT_EQ(result, 0u);
    ASSERT_EQ(fallback.size(), 1u);
    ASSERT_EQ(fallback[0].size(), 2u);
    EXPECT_EQ(fallback[0][0].args, GR_STAGEARG_COLOR1_DIFFUSE);
    EXPECT_EQ(fallback[0][0].alphaOp, GR_TEXOP_KEEP);
    EXPECT_EQ(fallback[0][1].colorOp, L);
    EXPECT_EQ(fallback[0][1].alphaOp, GR_TEXOPS);
    EXPECT_FALSE(DdiProgramIsBinary(Info(m).shaderId));
}

TEST_F(Materials, CoordinateSetsOfStagedMaterialsHaveNoGaps) {
    const int bufferOp = L;
    const unsigned stageCount = 1;
    // Set 1 is used while set 0 is not, which leaves a gap below the highest set.
    const int colorOp = L, alphaOp = GR_TEXOP_KEEP, array = 1;
    EXPECT_EXIT(GrMaterialCreateStaged(1, &bufferOp, &stageCount, 1, nullptr, m_tex, &colorOp, &alphaOp, nullptr,
                                       &array, nullptr, 0, 0),
                testing::ExitedWithCode(1), "m_texArrayRange");
}

TEST_F(Materials, ReadinessWaitsForTexturesOnlyWhenAsked) {
    TextureOf(m_tex[1])->m_ready = false;
    HGrMaterial eager = Layered({L, MOD});
    HGrMaterial waiting = Layered({L, MOD}, {}, GR_MATERIAL_WAIT_FOR_TEXTURES);
    EXPECT_TRUE(GrMaterialIsReady(eager));
    EXPECT_FALSE(GrMaterialIsReady(waiting));
    // Readiness is looked up on each call and not fixed at creation, so the same handle now gives
    // another answer.
    TextureOf(m_tex[1])->m_ready = true;
    EXPECT_TRUE(GrMaterialIsReady(waiting));
    EXPECT_TRUE(GrMaterialIsValid(waiting));
}

TEST_F(Materials, ProgramMaterials) {
    const uint8_t code[4] = {1, 2, 3, 4};
    HGrMaterialProgram pixel = GrMaterialProgramCreate(1, 4, code, 0, nullptr);
    HGrMaterialProgram stage = GrMaterialProgramCreate(0, 4, code, 0, nullptr);
    const HGrMaterialProgram pixels[2] = {pixel, pixel};
    const HGrMaterialProgram seconds[2] = {stage, nullptr};
    const unsigned textureCount[2] = {2, 1};
    const uint32_t texFlags[3] = {GR_TEXFLAG_TRANSFORM, 0, GR_TEXFLAG_BUMP};
    const int arrays[3] = {0, 1, 0};
    const int transforms[3] = {1, 5, 5};
    const int blend[2] = {L, ADD};
    HGrMaterial m = Keep(GrMaterialCreateFromProgram(2, pixels, seconds, textureCount, m_tex, texFlags, arrays,
                                                     transforms, blend, 0x1000000, 0));
    EXPECT_EQ(TextureIds(m), (std::vector<int>{Id(0), Id(1), Id(2)}));
    const auto passes = MaterialPasses(m, 8);
    ASSERT_EQ(passes.size(), 2u);
    ASSERT_EQ(passes[0].size(), 3u);
    EXPECT_EQ(passes[0][0].args, GR_STAGEARG_COLOR1_TEXTURE | GR_STAGEARG_ALPHA1_TEXTURE);
    EXPECT_EQ(passes[0][0].texTransform, 1);
    EXPECT_EQ(passes[0][1].texTransform, -1);
    // The closing entry carries the programs of its pass: slot 0 the pixel program, slot 1 the
    // second program, or -1 where the pass has none.
    EXPECT_EQ(passes[0][2].program[0], IGrMaterialProgramFromHandle(pixel)->GetId());
    EXPECT_EQ(passes[0][2].program[1], IGrMaterialProgramFromHandle(stage)->GetId());
    // Layers index the texture set of the whole material, so the first texture of pass 1 is layer
    // 2, not 0.
    EXPECT_EQ(passes[1][0].texLayer, 2);
    EXPECT_EQ(passes[1][1].program[1], -1);
    EXPECT_EQ(passes[1][1].colorOp, ADD);
    const GrMaterialRenderInfo info = Info(m);
    // Translucency is in the mask but not in the expected value: pass 0 loads, so the addition in
    // pass 1 does not let the frame show through.
    EXPECT_EQ(info.shaderFlags & (GR_SHADER_PROGRAMS | GR_SHADER_SECOND_PROGRAMS | GR_SHADER_LIT | GR_SHADER_BUMP |
                                  GR_SHADER_TRANSLUCENT),
              GR_SHADER_PROGRAMS | GR_SHADER_SECOND_PROGRAMS | GR_SHADER_LIT | GR_SHADER_BUMP);
    EXPECT_EQ(GrMaterialGetTexArrayRange(m), 2u);
    // Only the first texture has the transform flag, with index 1, so the range is 2 and the 5s
    // are ignored.
    EXPECT_EQ(GrMaterialGetTexTransformRange(m), 2u);
    // The material keeps its programs alive.
    GrMaterialProgramClose(pixel);
    GrMaterialProgramClose(stage);
    EXPECT_EQ(MaterialPasses(m, 8)[0][2].program[0], passes[0][2].program[0]);
}

TEST_F(Materials, ProgramMaterialsAreSharedByTheirPrograms) {
    const uint8_t a[2] = {1, 2}, b[2] = {3, 4};
    HGrMaterialProgram pa = GrMaterialProgramCreate(1, 2, a, 0, nullptr);
    HGrMaterialProgram pb = GrMaterialProgramCreate(1, 2, b, 0, nullptr);
    const unsigned one = 1;
    const int blend = ADD;
    // Varies only the program and the material flags, so with equal flags a different shader id
    // must come from the program. Keep holds the results, so no id is freed and handed out again
    // between comparisons.
    auto make = [&](HGrMaterialProgram p, uint32_t materialFlags) {
        return Keep(GrMaterialCreateFromProgram(1, &p, nullptr, &one, m_tex, nullptr, nullptr, nullptr, &blend,
                                                materialFlags, 0));
    };
    const GrMaterialRenderInfo first = Info(make(pa, 0));
    EXPECT_EQ(Info(make(pa, 0)).shaderId, first.shaderId);
    EXPECT_NE(Info(make(pb, 0)).shaderId, first.shaderId);
    EXPECT_EQ(first.shaderFlags & (GR_SHADER_TRANSLUCENT | GR_SHADER_ORDER_DEPENDENT | GR_SHADER_SECOND_PROGRAMS),
              GR_SHADER_TRANSLUCENT);
    EXPECT_EQ(first.sortOrder, 11u);
    // Program materials may claim the constant colour and lighting outright.
    const uint32_t claimed = Info(make(pb, 0x800000 | 0x1000000)).shaderFlags;
    EXPECT_EQ(claimed & (GR_SHADER_CONSTANT_COLOR | GR_SHADER_LIT), GR_SHADER_CONSTANT_COLOR | GR_SHADER_LIT);
    GrMaterialProgramClose(pa);
    GrMaterialProgramClose(pb);
}

TEST_F(Materials, ObjectsGoWithTheirLastHandle) {
    // Not given to Keep, because the test closes both handles itself and TearDown would close this
    // one a second time.
    HGrMaterial m = GrMaterialCreate(1, m_tex, &L, nullptr, nullptr, nullptr, 0, 0);
    const GrMaterialRenderInfo info = Info(m);
    HGrMaterial copy = GrMaterialDuplicate(m);
    GrMaterialClose(m);
    // The duplicate still holds the material, so its parts must outlive the first close. The ids
    // were copied into info while a handle was open.
    EXPECT_TRUE(GrIdMgrIsValid(DDI_MATERIAL_SHADER, info.shaderId));
    GrMaterialClose(copy);
    EXPECT_FALSE(GrIdMgrIsValid(DDI_MATERIAL_SHADER, info.shaderId));
    EXPECT_FALSE(GrIdMgrIsValid(DDI_TEXTURE_SET, info.textureSetId));
}

}  // namespace
