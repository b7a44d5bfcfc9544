// The texture-stage compiler: pass splits of layer stacks at each stage
// capacity, operations folded, reversed and split, and what it refuses.
#include <gtest/gtest.h>

#include <climits>
#include <random>
#include <string>
#include <vector>

#include "engine/gr/grstage.h"

namespace {

// Feeds small stacks of layers to the stage compiler and checks what each pass contains. Compile
// asks GrStageCompile for pass 0, 1, 2 and so on until it reports the last one, handing back the
// counts of the earlier passes each time. Describe turns a pass into a short string, so that a
// split can be compared with a table. Tests that need flags or arguments look at the raw
// definitions, which Compile can also hand out. The last test checks random stacks for a property
// instead of a fixed result.
const int L = GR_TEXOP_LOAD, MOD = GR_TEXOP_MODULATE, ADD = GR_TEXOP_ADD, KEEP = GR_TEXOP_KEEP;

struct Layer {
    int op;
    // Defaults to no flags so that a plain layer can be written as {MOD} in the tables.
    uint32_t flags = 0;
};

// A pass as "colour/alpha@layer ... | frame-buffer op", e.g. "0/16@0 13/16@1 | 0".
std::string Describe(const GrStageDef* stages, unsigned count) {
    // The last definition is not a texture stage but the terminator: its colorOp holds the
    // frame-buffer operation, printed after the bar. The count must therefore be at least 1.
    std::string text;
    for (unsigned i = 0; i + 1 < count; ++i)
        text += std::to_string(stages[i].colorOp) + "/" + std::to_string(stages[i].alphaOp) + "@" +
                std::to_string(stages[i].texLayer) + " ";
    return text + "| " + std::to_string(stages[count - 1].colorOp);
}

// Every pass of the stack at one capacity, in order.
std::vector<std::string> Compile(const std::vector<Layer>& layers, unsigned capacity,
                                 std::vector<std::vector<GrStageDef>>* passes = nullptr) {
    // The compiler takes operations and flags as two parallel arrays, so the layers are taken
    // apart here.
    std::vector<int> ops;
    std::vector<uint32_t> flags;
    for (const Layer& layer : layers) {
        ops.push_back(layer.op);
        flags.push_back(layer.flags);
    }
    std::vector<std::string> out;
    std::vector<unsigned> counts;
    // The bound turns a compiler that never reports a last pass into a test failure instead of an
    // endless loop.
    for (unsigned pass = 0; pass < 64; ++pass) {
        // Each count goes in as the capacity and comes back as the number of definitions used.
        // Entries of earlier passes must stay as the compiler left them, since a later pass is
        // worked out from them.
        counts.push_back(capacity);
        std::vector<GrStageDef> stages(capacity);
        const bool last = GrStageCompile((unsigned)layers.size(), ops.data(), flags.data(), pass, counts.data(),
                                         stages.data());
        EXPECT_LE(counts[pass], capacity);
        // At least one texture stage and the terminator.
        EXPECT_GE(counts[pass], 2u);
        // GR_TEXOPS as the alpha operation marks the terminator.
        EXPECT_EQ(stages[counts[pass] - 1].alphaOp, GR_TEXOPS);
        // Cut to the used length, so that back() on a stored pass is its terminator.
        stages.resize(counts[pass]);
        out.push_back(Describe(stages.data(), counts[pass]));
        if (passes)
            passes->push_back(stages);
        if (last)
            return out;
    }
    ADD_FAILURE() << "no last pass";
    return out;
}

// The capacity includes the terminator: 3 leaves room for two texture stages, and 2 for just one.
struct SplitCase {
    const char* name;
    std::vector<Layer> layers;
    unsigned capacity;
    std::vector<std::string> passes;
};

// An argument needs two bits: one for the operation that applies it, one for where its value comes
// from.
const uint32_t DIFFUSE_MOD = GR_TEXFLAG_MODULATE_ARG | GR_TEXFLAG_ARG_COLOR_DIFFUSE;
const uint32_t CONSTANT_ADD = GR_TEXFLAG_ADD_ARG | GR_TEXFLAG_ARG_COLOR_CONSTANT;

TEST(StageCompiler, PassSplitsAtEachCapacity) {
    // In the strings 0 is load, 3 add, 7 alpha blend and 13 modulate. Take load, modulate, add at
    // capacity 3: layers 0 and 1 fill the two stages and the pass loads the frame, "0/16@0 13/16@1
    // | 0". Layer 2 then opens a new pass with a load, and its own add becomes the frame-buffer
    // operation, "0/16@2 | 3". A stage at layer -1 has no texture and applies an argument alone.
    const SplitCase cases[] = {
        {"load, modulate: one pass", {{L}, {MOD}}, 3, {"0/16@0 13/16@1 | 0"}},
        {"load, modulate: two passes", {{L}, {MOD}}, 2, {"0/16@0 | 0", "0/16@1 | 13"}},
        {"an add first is the frame-buffer op", {{ADD}}, 2, {"0/16@0 | 3"}},
        {"adds chain in one pass", {{ADD}, {ADD}}, 3, {"0/16@0 3/16@1 | 3"}},
        {"adds split", {{ADD}, {ADD}}, 2, {"0/16@0 | 3", "0/16@1 | 3"}},
        {"load, modulate, add: one pass", {{L}, {MOD}, {ADD}}, 4, {"0/16@0 13/16@1 3/16@2 | 0"}},
        {"load, modulate, add: capacity 3", {{L}, {MOD}, {ADD}}, 3, {"0/16@0 13/16@1 | 0", "0/16@2 | 3"}},
        {"modulate, add: two passes", {{MOD}, {ADD}}, 5, {"0/16@0 | 13", "0/16@1 | 3"}},
        {"three modulates at 2", {{L}, {MOD}, {MOD}}, 2, {"0/16@0 | 0", "0/16@1 | 13", "0/16@2 | 13"}},
        {"three modulates at 3", {{L}, {MOD}, {MOD}}, 3, {"0/16@0 13/16@1 | 0", "0/16@2 | 13"}},
        {"three modulates at 4", {{L}, {MOD}, {MOD}}, 4, {"0/16@0 13/16@1 13/16@2 | 0"}},
        {"a blend chains onto the load", {{L}, {GR_TEXOP_BLEND_ALPHA}, {MOD}}, 8, {"0/16@0 7/16@1 13/16@2 | 0"}},
        {"a blend onto the frame ends its pass", {{GR_TEXOP_BLEND_ALPHA}, {MOD}}, 8, {"0/0@0 | 7", "0/16@1 | 13"}},
        {"a blend alone loads its alpha", {{GR_TEXOP_BLEND_ALPHA}}, 4, {"0/0@0 | 7"}},
        // The lit layer goes first and the load below is applied to it in reverse.
        {"commuting argument, reversed", {{L}, {MOD, DIFFUSE_MOD}}, 3, {"13/16@1 13/16@0 | 0"}},
        {"commuting argument at 2", {{L}, {MOD, DIFFUSE_MOD}}, 2, {"13/16@1 | 0", "0/16@0 | 13"}},
        {"non-commuting argument, reversed", {{L}, {GR_TEXOP_BLEND_ALPHA, DIFFUSE_MOD}}, 3, {"13/13@1 22/16@0 | 0"}},
        // Without room for the reversed load the blend keeps its own order.
        {"non-commuting argument at 2", {{L}, {GR_TEXOP_BLEND_ALPHA, DIFFUSE_MOD}}, 2, {"0/16@0 | 0", "13/13@1 | 7"}},
        {"argument of an add chain", {{ADD}, {ADD, CONSTANT_ADD}}, 4, {"3/16@1 3/16@0 | 3"}},
        {"arguments after the textures", {{L}, {MOD, DIFFUSE_MOD}, {MOD, DIFFUSE_MOD}}, 4,
         {"13/16@1 13/16@0 13/16@2 | 0", "0/16@-1 | 13"}},
        {"arguments after the textures at 5", {{L}, {MOD, DIFFUSE_MOD}, {MOD, DIFFUSE_MOD}}, 5,
         {"13/16@1 13/16@0 13/16@2 13/16@-1 | 0"}},
        {"identity layer", {{L}, {MOD, GR_TEXFLAG_TEXTURE_IDENTITY | DIFFUSE_MOD}}, 3, {"0/16@0 13/16@-1 | 0"}},
        {"identity layer split", {{L}, {MOD, GR_TEXFLAG_TEXTURE_IDENTITY | DIFFUSE_MOD}}, 2,
         {"0/16@0 | 0", "0/16@-1 | 13"}},
    };
    for (const SplitCase& c : cases)
        EXPECT_EQ(Compile(c.layers, c.capacity), c.passes) << c.name;
}

// Capacity 8 would hold all four layers in one pass, so the splits come from the flag alone. The
// layer after the wireframe one has to start afresh too, and the flag shows in the terminator of
// its own pass only.
TEST(StageCompiler, WireframeLayerStartsItsOwnPass) {
    std::vector<std::vector<GrStageDef>> passes;
    const std::vector<std::string> described =
        Compile({{L}, {MOD}, {MOD, GR_TEXFLAG_WIREFRAME}, {MOD}}, 8, &passes);
    ASSERT_EQ(described.size(), 3u);
    EXPECT_EQ(described[0], "0/16@0 13/16@1 | 0");
    EXPECT_EQ(described[1], "0/16@2 | 13");
    EXPECT_EQ(described[2], "0/16@3 | 13");
    EXPECT_EQ(passes[0].back().flags, 0);
    EXPECT_EQ(passes[1].back().flags, (int32_t)GR_TEXFLAG_WIREFRAME);
    EXPECT_EQ(passes[2].back().flags, 0);
}

TEST(StageCompiler, PassBitsReachLaterStagesAndTheTerminator) {
    std::vector<std::vector<GrStageDef>> passes;
    // At capacity 2 a pass is one texture stage and the terminator, so index 1 below is the
    // terminator. Only layer 0 sets the bit, yet pass 1, which holds layer 1, must show it.
    Compile({{L, GR_TEXFLAG_PASS_CARRY}, {MOD}}, 2, &passes);
    ASSERT_EQ(passes.size(), 2u);
    EXPECT_EQ(passes[0][1].flags, (int32_t)GR_TEXFLAG_PASS_CARRY);
    // The carry bit stays for every later pass.
    EXPECT_EQ(passes[1][0].flags, (int32_t)GR_TEXFLAG_PASS_CARRY);
    EXPECT_EQ(passes[1][1].flags, (int32_t)GR_TEXFLAG_PASS_CARRY);
}

TEST(StageCompiler, ArgumentsFollowTheLayerFlags) {
    std::vector<std::vector<GrStageDef>> passes;
    Compile({{L, DIFFUSE_MOD | GR_TEXFLAG_ARG_ALPHA_CONSTANT}, {ADD, 0}}, 4, &passes);
    ASSERT_EQ(passes.size(), 1u);
    std::vector<GrStageDef>& p = passes[0];
    // Works in place on a compiled pass, so it has to come after Compile. The pass has three
    // definitions: two stages and the terminator at index 2.
    GrStageFillArgs(p.data(), (unsigned)p.size());
    // Stage 0 modulates texture and diffuse colour.
    EXPECT_EQ(p[0].colorOp, MOD);
    EXPECT_EQ(p[0].args, GR_STAGEARG_COLOR1_TEXTURE | GR_STAGEARG_COLOR2_DIFFUSE);
    EXPECT_EQ(p[1].colorOp, ADD);
    // The add layer has no argument flags, so the texture is its only colour input.
    EXPECT_EQ(p[1].args, GR_STAGEARG_COLOR1_TEXTURE);
    EXPECT_EQ(p[2].args, 0);
    EXPECT_EQ(p[2].texArray, INT_MAX);
    EXPECT_EQ(p[2].texTransform, -1);
    EXPECT_EQ(p[2].program[0], -1);

    // A first textured stage without an argument simply loads.
    GrStageDef plain[2] = {{0, MOD, MOD, 0, 0, 0, -1, {0, 0}}, {0, L, GR_TEXOPS, 0, -1, 0, -1, {0, 0}}};
    GrStageFillArgs(plain, 2);
    EXPECT_EQ(plain[0].colorOp, L);
    EXPECT_EQ(plain[0].alphaOp, L);
    EXPECT_EQ(plain[0].args, GR_STAGEARG_COLOR1_TEXTURE | GR_STAGEARG_ALPHA1_TEXTURE);
    // A stage without texture or argument keeps the current value.
    GrStageDef empty[2] = {{0, MOD, MOD, 0, -1, 0, -1, {0, 0}}, {0, L, GR_TEXOPS, 0, -1, 0, -1, {0, 0}}};
    // The fifth value is all that differs from the stage above: -1 here instead of 0, for no
    // texture. The operation given, a modulate, is replaced in both cases.
    GrStageFillArgs(empty, 2);
    EXPECT_EQ(empty[0].colorOp, KEEP);
    EXPECT_EQ(empty[0].alphaOp, KEEP);
    EXPECT_EQ(empty[0].texArray, INT_MAX);
}

TEST(StageCompiler, EarlierPassCountsMustBeTheCompilersOwn) {
    const int ops[2] = {L, MOD};
    const uint32_t flags[2] = {0, 0};
    GrStageDef stages[4];
    unsigned counts[2] = {4, 4};  // pass 0 has 3 definitions
    // To find pass 1 the compiler goes through pass 0 again. Load and modulate take two stages and
    // a terminator, 3 definitions, so a count of 4 cannot be its own result and it ends the
    // process. EXPECT_EXIT runs the call in a child process.
    EXPECT_EXIT(GrStageCompile(2, ops, flags, 1, counts, stages), testing::ExitedWithCode(1), "currentStage");
}

TEST(StageCompiler, OpArgumentOperations) {
    // With several operation bits set there is an order of precedence: add wins over modulate, and
    // so does the DXTL blend.
    EXPECT_EQ(GrStageOpArgOp(GR_TEXFLAG_ADD_ARG | GR_TEXFLAG_MODULATE_ARG), ADD);
    EXPECT_EQ(GrStageOpArgOp(GR_TEXFLAG_DXTL | GR_TEXFLAG_MODULATE_ARG), GR_TEXOP_BLEND_ALPHA);
    EXPECT_EQ(GrStageOpArgOp(GR_TEXFLAG_MODULATE_ARG), MOD);
    EXPECT_EQ(GrStageOpArgOp(GR_TEXFLAG_MODULATE_2X_ARG), GR_TEXOP_MODULATE_2X);
    // Flags without an operation bit give GR_TEXOPS, which stands for no operation.
    EXPECT_EQ(GrStageOpArgOp(GR_TEXFLAG_CLAMP_U), GR_TEXOPS);
    // Reversing twice gives the operation back, where there is a layer reverse.
    for (int op = 0; op < GR_TEXOP_FIRST_EFFECT; ++op) {
        const int reverse = GrTexOpReverse(op);
        // Results from GR_TEXOP_FIRST_EFFECT up are not layer operations, so there is nothing to
        // reverse back.
        if (reverse < GR_TEXOP_FIRST_EFFECT) {
            EXPECT_EQ(GrTexOpReverse(reverse), op) << op;
        }
    }
    EXPECT_EQ(GrTexOpReverse(GR_TEXOP_MODULATE_INV), GR_TEXOPS);
}

// Any stack of valid layers compiles at any capacity, placing each texture once.
TEST(StageCompiler, RandomStacksPlaceEveryTextureOnce) {
    // A fixed seed, and plain remainders of the generator's output, give the same stacks on every
    // run.
    std::mt19937 random(20);
    // Zero is listed twice, so two draws in five leave a layer without an argument.
    const uint32_t opArgs[] = {0, 0, GR_TEXFLAG_ADD_ARG, GR_TEXFLAG_MODULATE_ARG, GR_TEXFLAG_MODULATE_2X_ARG};
    const uint32_t args[] = {GR_TEXFLAG_ARG_COLOR_DIFFUSE, GR_TEXFLAG_ARG_COLOR_CONSTANT, GR_TEXFLAG_ARG_ALPHA_DIFFUSE,
                             GR_TEXFLAG_ARG_ALPHA_CONSTANT | GR_TEXFLAG_ARG_COLOR_DIFFUSE};
    for (unsigned trial = 0; trial < 400; ++trial) {
        std::vector<Layer> layers(1 + random() % 6);
        for (Layer& layer : layers) {
            layer.op = (int)(random() % GR_TEXOP_FIRST_EFFECT);
            const uint32_t opArg = opArgs[random() % 5];
            // The identity flag is set only together with an argument, so a layer without a
            // texture still has something to apply.
            if (opArg) {
                layer.flags = opArg | args[random() % 4];
                if (random() % 4 == 0)
                    layer.flags |= GR_TEXFLAG_TEXTURE_IDENTITY;
            }
            if (random() % 8 == 0)
                layer.flags |= GR_TEXFLAG_WIREFRAME;
        }
        for (unsigned capacity = 2; capacity <= 8; ++capacity) {
            std::vector<std::vector<GrStageDef>> passes;
            // The strings are ignored here, but the checks inside Compile on counts, terminators
            // and the last pass still apply.
            Compile(layers, capacity, &passes);
            std::vector<unsigned> placed(layers.size());
            for (const auto& pass : passes)
                for (const GrStageDef& def : pass)
                    if (def.texLayer >= 0)
                        ++placed[(unsigned)def.texLayer];
            for (unsigned i = 0; i < layers.size(); ++i) {
                // A layer with an identity texture must not take up a texture at all; any other
                // must appear exactly once over all passes, neither lost at a split nor drawn
                // twice.
                EXPECT_EQ(placed[i], layers[i].flags & GR_TEXFLAG_TEXTURE_IDENTITY ? 0u : 1u)
                    << "trial " << trial << " capacity " << capacity << " layer " << i;
            }
        }
    }
}

}  // namespace
