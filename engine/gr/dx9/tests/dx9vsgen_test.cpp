// Generated vertex shaders: token streams against listings written from the
// vs_1_1 format, constant maps, literal placement, and what the programs
// compute when run on one vertex.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "engine/gr/dx9/dx9vshader.h"
#include "engine/gr/dx9/tests/dx9vsasm.h"
#include "engine/gr/tests/grtexlog.h"

namespace {

// TEX1 and TEX2 are values of one count field, one set or two, so a format takes one of them and
// not both.
const uint32_t XYZ = 0x2, NORMAL = 0x10, DIFFUSE = 0x40, TEX1 = 0x100, TEX2 = 0x200;
const uint32_t GROUPS = 0x8006;  // XYZB1 with a colour-coded group index
const uint32_t TANGENT_FRAME = 0x40000;
const uint32_t FLAG_DIFFUSE = 0x1, FLAG_DUAL = 0x2, FLAG_NDOTE = 0x4, FLAG_WRAPPED = 0x8, FLAG_HALVED = 0x10;

// Tokens and map are kept even when ok is false, so that a refused stream can still be examined.
struct Generated {
    bool ok;
    std::vector<uint32_t> tokens;
    std::vector<uint32_t> map;
};

// Runs the generator alone, with no cache or device. The default of ten groups is what makes the
// matrices Reg(53, 30) in the expected maps.
Generated Generate(uint32_t key, uint32_t fvf, std::vector<uint32_t> words = {}, unsigned bones = 10) {
    TArray<uint32_t> tokens;
    Dx9ConstMap map;
    Generated out;
    out.ok = Dx9ShaderGenerate(&tokens, &map, key, fvf, (unsigned)words.size(), words.data(), bones);
    out.tokens.assign(tokens.begin(), tokens.end());
    out.map.assign(map.begin(), map.end());
    return out;
}

uint32_t Key(unsigned dir, unsigned omni, Dx9HazeMode haze, uint32_t flags = 0) {
    return Dx9VsKeyMake(dir, omni, haze, flags);
}

// Packs registers the way the constant map does: Reg(4, 3) is 0x30004, registers 4 to 6.
uint32_t Reg(unsigned reg, unsigned count) {
    return reg | count << 16;
}

// As a macro it reports a failure at the line that uses it. Both streams are printed as listings,
// since raw tokens are hard to compare. The first argument can be evaluated twice, so pass a
// variable and not a call.
#define EXPECT_LISTING(generated, listing)                                                     \
    do {                                                                                       \
        const std::vector<uint32_t> expected_ = VsAssemble(listing);                           \
        EXPECT_EQ((generated).tokens, expected_) << "generated:\n"                             \
                                                 << VsDisassemble((generated).tokens)          \
                                                 << "expected:\n"                              \
                                                 << VsDisassemble(expected_);                  \
    } while (0)

TEST(Dx9VsGen, KnownAnswers) {
    // Register numbers are part of the expected result. Constants get them in the order they are
    // first needed, and the literals follow in the next free register: the case with one
    // directional light uses 0 to 3, 4, 5 to 7, 8 and 9, so its literals are in c10. Changing the
    // order in which code is emitted therefore changes many listings at once.
    const struct Case {
        const char* what;
        uint32_t key, fvf;
        // The position in this list picks the texture matrix: word 1 uses DX9_VSC_TEX_TRANS0 + 1.
        // Outputs are counted separately, so after a word that writes a colour output the next
        // word still gets the next free oT register.
        std::vector<uint32_t> words;
        // In the case with groups the index arrives as a colour channel, index / 255. Times 768 it
        // is a little over 3 x index, and the move to a0 rounds down: index 9 gives 27.1, thus 27,
        // which is three registers per matrix counted from c53.
        const char* listing;
        // Pairs in order of allocation. A matrix is mapped whole even if one column of it is read:
        // the fog case uses only c6 of the registers 4 to 6.
        std::vector<uint32_t> map;
    } CASES[] = {
        {"nothing but the position", Key(0, 0, DX9_HAZE_NONE), XYZ, {},
         "vs_1_1\n dcl_position v0\n m4x4 oPos, v0, c0\n end",
         {DX9_VSC_WORLD_VIEW_PROJ, Reg(0, 4)}},
        {"fog from the view depth", Key(0, 0, DX9_HAZE_FOG), XYZ, {},
         "vs_1_1\n dcl_position v0\n m4x4 oPos, v0, c0\n dp4 r0.z, v0, c6\n"
         " mad oFog.x, -r0.z, c7.z, c7.w\n end",
         {DX9_VSC_WORLD_VIEW_PROJ, Reg(0, 4), DX9_VSC_WORLD_VIEW, Reg(4, 3), DX9_VSC_HAZE_PARAMS, Reg(7, 1)}},
        {"one directional light into colour 0", Key(1, 0, DX9_HAZE_NONE, FLAG_DIFFUSE), XYZ | NORMAL, {},
         "vs_1_1\n def c10, 0, 1, 0, 0\n dcl_position v0\n dcl_normal v2\n m4x4 oPos, v0, c0\n mov r0, c4\n"
         " m3x3 r1.xyz, v2, c5\n dp3 r1.w, r1, r1\n rsq r1.w, r1.w\n mul r1.xyz, r1, r1.w\n"
         " dp3 r2.x, r1, -c8\n max r2.x, r2.x, c10.x\n mad r0, r2.x, c9, r0\n"
         " mov oD0.xyz, r0\n mov oD0.w, c10.y\n end",
         {DX9_VSC_WORLD_VIEW_PROJ, Reg(0, 4), DX9_VSC_LIGHT_AMBIENT, Reg(4, 1), DX9_VSC_WORLD, Reg(5, 3),
          DX9_VSC_LIGHT_DIR_DIR0, Reg(8, 1), DX9_VSC_LIGHT_DIR_DIFFUSE0, Reg(9, 1)}},
        {"dual lighting alone skips directional light 0", Key(2, 0, DX9_HAZE_NONE, FLAG_DUAL), GROUPS | NORMAL, {},
         "vs_1_1\n def c7, 768, 1, 0, 0\n dcl_position v0\n dcl_blendindices v1\n dcl_normal v2\n"
         " mul r0.x, v1.z, c7.x\n mov a0.x, r0.x\n m4x3 r0.xyz, v0, c[a0.x+53]\n mov r0.w, c7.y\n"
         " m4x4 oPos, r0, c0\n mov r1, c4\n m3x3 r2.xyz, v2, c[a0.x+53]\n dp3 r2.w, r2, r2\n"
         " rsq r2.w, r2.w\n mul r2.xyz, r2, r2.w\n dp3 r3.x, r2, -c5\n max r3.x, r3.x, c7.z\n"
         " mad r1, r3.x, c6, r1\n mov oD1.xyz, r1\n mov oD1.w, c7.y\n end",
         {DX9_VSC_BONES, Reg(53, 30), DX9_VSC_VIEW_PROJ, Reg(0, 4), DX9_VSC_LIGHT_AMBIENT, Reg(4, 1),
          DX9_VSC_LIGHT_DIR_DIR0 + 1, Reg(5, 1), DX9_VSC_LIGHT_DIR_DIFFUSE0 + 1, Reg(6, 1)}},
        {"literals 0.5, 1 and 0 share one register", Key(0, 0, DX9_HAZE_NONE), XYZ | TEX1,
         {0x400, 0x8000, DX9_TEXGEN_NONE},
         "vs_1_1\n def c7, 0.5, 1, 0, 0\n dcl_position v0\n dcl_texcoord0 v7\n m4x4 oPos, v0, c0\n"
         " mad r0.x, v7.x, c7.x, c7.x\n mad r0.y, -v7.y, c7.x, c7.x\n mov oT0.xy, r0\n"
         " mov r0.xy, v7\n mov r0.zw, c7.y\n dp4 r1.x, r0, c4\n dp4 r1.y, r0, c5\n mov oT1.xy, r1\n"
         " mov oT2.xy, c7.z\n end",
         {DX9_VSC_WORLD_VIEW_PROJ, Reg(0, 4), DX9_VSC_TEX_TRANS0 + 1, Reg(4, 3)}},
        {"view half angle: every component through the view rotation", Key(0, 0, DX9_HAZE_NONE), XYZ | NORMAL,
         {0x29},
         "vs_1_1\n def c12, 1, 0, 0, 0\n dcl_position v0\n dcl_normal v2\n m4x4 oPos, v0, c0\n"
         " m4x3 r0.xyz, v0, c4\n mov r0.w, c12.x\n add r1.xyz, c7, -r0\n dp3 r1.w, r1, r1\n rsq r1.w, r1.w\n"
         " mul r1.xyz, r1, r1.w\n add r2.xyz, r1, -c8\n dp3 r2.w, r2, r2\n rsq r2.w, r2.w\n"
         " mul r2.xyz, r2, r2.w\n m3x3 r3.xyz, r2, c9\n dp3 r3.w, r3, r3\n rsq r3.w, r3.w\n"
         " mul r3.xyz, r3, r3.w\n mov oT0.xyz, r3\n end",
         {DX9_VSC_WORLD_VIEW_PROJ, Reg(0, 4), DX9_VSC_WORLD, Reg(4, 3), DX9_VSC_CAMERA_POSITION, Reg(7, 1),
          DX9_VSC_LIGHT_DIR_DIR0, Reg(8, 1), DX9_VSC_VIEW, Reg(9, 3)}},
        {"dual and halved outputs, wrapped directional and omni lights",
         Key(2, 1, DX9_HAZE_NONE, FLAG_DIFFUSE | FLAG_DUAL | FLAG_WRAPPED | FLAG_HALVED), XYZ | NORMAL, {},
         "vs_1_1\n def c14, 0, 0.5, 1, 0\n dcl_position v0\n dcl_normal v2\n m4x4 oPos, v0, c0\n"
         " mov r0, c14.x\n mov r1, c4\n m3x3 r2.xyz, v2, c5\n dp3 r2.w, r2, r2\n rsq r2.w, r2.w\n"
         " mul r2.xyz, r2, r2.w\n"
         " dp3 r3.x, r2, -c8\n mad r3.x, r3.x, c14.y, c14.y\n mul r3.x, r3.x, r3.x\n max r3.x, r3.x, c14.x\n"
         " mad r0, r3.x, c9, r0\n"
         " dp3 r3.x, r2, -c10\n mad r3.x, r3.x, c14.y, c14.y\n mul r3.x, r3.x, r3.x\n max r3.x, r3.x, c14.x\n"
         " mad r1, r3.x, c11, r1\n"
         " m4x3 r3.xyz, v0, c5\n mov r3.w, c14.z\n"
         " add r6, c12, -r3\n dp3 r6.w, r6, r6\n rsq r6.w, r6.w\n mul r6.xyz, r6, r6.w\n dp3 r5, r2, r6\n"
         " max r5, r5, c14.x\n mul r5, r5, r6.w\n rcp r6.w, r6.w\n mul r5, r5, c12.w\n slt r4.x, r6.w, c13.w\n"
         " mul r5, r5, r4.x\n mad r1, r5, c13, r1\n"
         " min r4, r1, c14.x\n add r4, r0, r4\n mul oD0, r4, c14.y\n mul oD1.xyz, r1, c14.y\n mov oD1.w, c14.z\n"
         " end",
         {DX9_VSC_WORLD_VIEW_PROJ, Reg(0, 4), DX9_VSC_LIGHT_AMBIENT, Reg(4, 1), DX9_VSC_WORLD, Reg(5, 3),
          DX9_VSC_LIGHT_DIR_DIR0, Reg(8, 1), DX9_VSC_LIGHT_DIR_DIFFUSE0, Reg(9, 1), DX9_VSC_LIGHT_DIR_DIR0 + 1,
          Reg(10, 1), DX9_VSC_LIGHT_DIR_DIFFUSE0 + 1, Reg(11, 1), DX9_VSC_LIGHT_PT_POS0, Reg(12, 1),
          DX9_VSC_LIGHT_PT_DIFFUSE0, Reg(13, 1)}},
        {"the N.E factor scales N.L unclamped", Key(1, 0, DX9_HAZE_NONE, FLAG_DIFFUSE | FLAG_NDOTE), XYZ | NORMAL, {},
         "vs_1_1\n def c11, 1, 0, 0, 0\n dcl_position v0\n dcl_normal v2\n m4x4 oPos, v0, c0\n"
         " m3x3 r0.xyz, v2, c4\n dp3 r0.w, r0, r0\n rsq r0.w, r0.w\n mul r0.xyz, r0, r0.w\n"
         " m4x3 r1.xyz, v0, c4\n mov r1.w, c11.x\n add r2.xyz, c7, -r1\n dp3 r2.w, r2, r2\n rsq r2.w, r2.w\n"
         " mul r2.xyz, r2, r2.w\n dp3 r3.x, r2, r0\n mov r4, c8\n dp3 r5.x, r0, -c9\n mul r5.x, r5.x, r3.x\n"
         " mad r4, r5.x, c10, r4\n mov oD0.xyz, r4\n mov oD0.w, c11.x\n end",
         {DX9_VSC_WORLD_VIEW_PROJ, Reg(0, 4), DX9_VSC_WORLD, Reg(4, 3), DX9_VSC_CAMERA_POSITION, Reg(7, 1),
          DX9_VSC_LIGHT_AMBIENT, Reg(8, 1), DX9_VSC_LIGHT_DIR_DIR0, Reg(9, 1), DX9_VSC_LIGHT_DIR_DIFFUSE0,
          Reg(10, 1)}},
        {"haze by depth and height", Key(0, 0, DX9_HAZE_HEIGHT), XYZ, {},
         "vs_1_1\n def c12, 1, 0, 0, 0\n dcl_position v0\n m4x4 oPos, v0, c0\n m4x3 r0.xyz, v0, c4\n"
         " mov r0.w, c12.x\n dp4 r2.z, r0, c11\n mad r1.x, -r2.z, c7.z, c7.w\n mad r1.y, -r0.z, c8.z, c8.w\n"
         " mov r1.w, c12.x\n mad r1.z, -r2.z, c8.y, r1.w\n min r1.x, r1.x, r1.y\n max oFog.x, r1.x, r1.z\n end",
         {DX9_VSC_WORLD_VIEW_PROJ, Reg(0, 4), DX9_VSC_WORLD, Reg(4, 3), DX9_VSC_HAZE_PARAMS, Reg(7, 1),
          DX9_VSC_HAZE_HEIGHT, Reg(8, 1), DX9_VSC_VIEW, Reg(9, 3)}},
        {"vertex colour, and a missing texture set gives zero", Key(3, 2, DX9_HAZE_NONE, FLAG_DIFFUSE | FLAG_DUAL),
         XYZ | DIFFUSE | TEX1, {DX9_TEXGEN_NONE, 0x0, 0x1},
         "vs_1_1\n def c4, 0, 0, 0, 0\n dcl_position v0\n dcl_color v5\n dcl_texcoord0 v7\n"
         " m4x4 oPos, v0, c0\n mov oD0, v5\n mov oD1, v5\n mov oT0.xy, c4.x\n mov oT1.xy, v7\n"
         " mov oT2.xy, c4.x\n end",
         {DX9_VSC_WORLD_VIEW_PROJ, Reg(0, 4)}},
        {"a coordinate into a colour output does not shift the texture outputs", Key(0, 0, DX9_HAZE_NONE),
         XYZ | TEX2, {0x0, 0x60001, 0x1},
         "vs_1_1\n def c4, 0.5, 0, 0, 0\n dcl_position v0\n dcl_texcoord0 v7\n dcl_texcoord1 v8\n"
         " m4x4 oPos, v0, c0\n mov oT0.xy, v7\n mad oD0, v8.wyzx, c4.x, c4.x\n mov oT1.xy, v8\n end",
         {DX9_VSC_WORLD_VIEW_PROJ, Reg(0, 4)}},
        {"projected depth keeps the clip position", Key(0, 0, DX9_HAZE_NONE), XYZ, {0xD},
         "vs_1_1\n dcl_position v0\n m4x4 r0, v0, c0\n mov oPos, r0\n rcp r1.y, r0.w\n mul r1.x, r0.z, r1.y\n"
         " mov oT0.xy, r1\n end",
         {DX9_VSC_WORLD_VIEW_PROJ, Reg(0, 4)}},
        {"tangent frame unpacked, reflected world eye direction", Key(0, 0, DX9_HAZE_NONE), XYZ | TANGENT_FRAME,
         {0x2038},
         "vs_1_1\n def c8, 2, -1, 1, 0\n dcl_position v0\n dcl_normal v2\n dcl_tangent v3\n dcl_binormal v4\n"
         " mad r0.xyz, v3, c8.x, c8.y\n mad r1.xyz, v4, c8.x, c8.y\n mad r2.xyz, v2, c8.x, c8.y\n"
         " m4x4 oPos, v0, c0\n m4x3 r3.xyz, v0, c4\n mov r3.w, c8.z\n add r4.xyz, c7, -r3\n"
         " dp3 r4.w, r4, r4\n rsq r4.w, r4.w\n mul r4.xyz, r4, r4.w\n m3x3 r5.xyz, r2, c4\n"
         " dp3 r5.w, r5, r5\n rsq r5.w, r5.w\n mul r5.xyz, r5, r5.w\n dp3 r6, -r4, r5\n add r6, r6, r6\n"
         " mad r6.xyz, -r6, r5, -r4\n mov oT0.xy, r6\n end",
         {DX9_VSC_WORLD_VIEW_PROJ, Reg(0, 4), DX9_VSC_WORLD, Reg(4, 3), DX9_VSC_CAMERA_POSITION, Reg(7, 1)}},
    };
    for (const Case& c : CASES) {
        SCOPED_TRACE(c.what);
        const Generated g = Generate(c.key, c.fvf, c.words);
        EXPECT_TRUE(g.ok);
        EXPECT_LISTING(g, c.listing);
        EXPECT_EQ(g.map, c.map);
    }
}

// Constants into the registers the map gives them; matrices are rows of a
// row-vector 4 x 4 and go in as columns, one per register.
void SetConst(VsMachine* m, const Generated& g, unsigned id, std::vector<float> values) {
    // Searches the pairs for the id and fails if the shader has no such constant, since the run
    // would then not depend on the value. Value k goes to register reg + k / 4, component k % 4:
    // value 5 lands in y of the second register. Values missing at the end leave zeros.
    for (size_t i = 0; i < g.map.size(); i += 2) {
        if (g.map[i] != id)
            continue;
        const unsigned reg = g.map[i + 1] & 0xFFFF, count = g.map[i + 1] >> 16;
        // A matrix of three registers takes its first three columns.
        for (size_t k = 0; k < values.size() && k < 4u * count; ++k)
            m->c[reg + k / 4][k % 4] = values[k];
        return;
    }
    ADD_FAILURE() << "constant " << id << " is not mapped";
}
// Transposes, because a dp4 with one register has to yield one output component. A translation row
// {0, 0, 5, 1} puts 5 into w of the third column, so a vertex with w = 1 comes out at z + 5.
std::vector<float> Columns(const float rows[4][4]) {
    std::vector<float> out;
    for (unsigned col = 0; col < 4; ++col) {
        for (unsigned row = 0; row < 4; ++row)
            out.push_back(rows[row][col]);
    }
    return out;
}
const float IDENTITY[4][4] = {{1, 0, 0, 0}, {0, 1, 0, 0}, {0, 0, 1, 0}, {0, 0, 0, 1}};

TEST(Dx9VsGen, TheViewHalfAngleIsTheRotatedHalfAngleInEveryComponent) {
    const Generated g = Generate(Key(0, 0, DX9_HAZE_NONE), XYZ | NORMAL, {0x29});
    ASSERT_TRUE(g.ok);
    VsMachine m;
    SetConst(&m, g, DX9_VSC_WORLD, Columns(IDENTITY));
    // The vertex lies at the origin, so the eye direction is V = (0, 0, 1).
    SetConst(&m, g, DX9_VSC_CAMERA_POSITION, {0, 0, 10, 1});
    SetConst(&m, g, DX9_VSC_LIGHT_DIR_DIR0, {0, -1, 0, 0});  // light from above: L = (0, 1, 0)
    // A quarter turn about z that takes (0, 1, 0) to (-1, 0, 0). The translation 5, 6, 7 would
    // show up in the result if the half angle were transformed as a point instead of a direction.
    const float view[4][4] = {{0, 1, 0, 0}, {-1, 0, 0, 0}, {0, 0, 1, 0}, {5, 6, 7, 1}};
    SetConst(&m, g, DX9_VSC_VIEW, Columns(view));
    // The interpreter's inputs start at zero, so w has to be set by hand; with 0 the translation
    // of a matrix would drop out.
    m.v[0][3] = 1;
    m.Run(g.tokens);
    // h = normalize(L + V) = (0, 0.7071, 0.7071), then through the view rotation.
    EXPECT_NEAR(m.oT[0][0], -0.70710678f, 1e-5f);
    EXPECT_NEAR(m.oT[0][1], 0.0f, 1e-5f);
    EXPECT_NEAR(m.oT[0][2], 0.70710678f, 1e-5f);
}

TEST(Dx9VsGen, AnOmniLightReachesStrictlyInsideItsFarDistance) {
    const Generated g = Generate(Key(0, 1, DX9_HAZE_NONE, FLAG_DIFFUSE), XYZ | NORMAL);
    ASSERT_TRUE(g.ok);
    const float reach = 4;
    const struct {
        float distance;
        // At distance 2 the factor is 4 / 64 = 0.0625. At distance 4 the shader's slt tests 4 < 4
        // and yields 0, so the edge itself is already dark.
        float factor;  // N.L x far / (32 x distance)
    } CASES[] = {{2, 1 * reach / (32 * 2)}, {4, 0}, {5, 0}};
    for (const auto& c : CASES) {
        VsMachine m;
        SetConst(&m, g, DX9_VSC_WORLD, Columns(IDENTITY));
        SetConst(&m, g, DX9_VSC_LIGHT_AMBIENT, {0, 0, 0, 0});
        // The reach travels in two w components: reach / 32 beside the position scales the
        // falloff, and reach beside the colour is the cutoff. If either were left at 0, the light
        // would add nothing.
        SetConst(&m, g, DX9_VSC_LIGHT_PT_POS0, {0, 0, c.distance, reach / 32});
        SetConst(&m, g, DX9_VSC_LIGHT_PT_DIFFUSE0, {1, 0.5f, 0.25f, reach});
        m.v[0][3] = 1;
        m.v[2][2] = 1;  // the normal faces the light
        m.Run(g.tokens);
        EXPECT_FLOAT_EQ(m.oD[0][0], c.factor) << c.distance;
        EXPECT_FLOAT_EQ(m.oD[0][1], 0.5f * c.factor) << c.distance;
        EXPECT_FLOAT_EQ(m.oD[0][2], 0.25f * c.factor) << c.distance;
        // The w of the light's colour is its reach, 4, which must not leak into alpha; alpha is
        // written from the literal 1.
        EXPECT_FLOAT_EQ(m.oD[0][3], 1.0f);
    }
}

TEST(Dx9VsGen, FogAndHeightHaze) {
    const float start = 10, end = 110;
    // The last two components turn the fog into a single mad, -depth / (end - start) + end / (end
    // - start). For depth 60 that is -0.6 + 1.1 = 0.5.
    const std::vector<float> params = {start, end, 1 / (end - start), end / (end - start)};
    const float translate[4][4] = {{1, 0, 0, 0}, {0, 1, 0, 0}, {0, 0, 1, 0}, {0, 0, 5, 1}};
    {
        const Generated g = Generate(Key(0, 0, DX9_HAZE_FOG), XYZ);
        VsMachine m;
        SetConst(&m, g, DX9_VSC_WORLD_VIEW, Columns(translate));
        SetConst(&m, g, DX9_VSC_HAZE_PARAMS, params);
        m.v[0][2] = 55;
        m.v[0][3] = 1;
        m.Run(g.tokens);
        EXPECT_FLOAT_EQ(m.oFog[0], 0.5f);  // depth 60 halfway between start and end
    }
    const Generated g = Generate(Key(0, 0, DX9_HAZE_HEIGHT), XYZ);
    // The shader reads y as the slope of the lower bound, z and w as slope and offset of the
    // height term, and does not read x.
    const std::vector<float> height = {0, 0.004f, 0.1f, 0.2f};
    for (float z : {-20.0f, 15.0f, 95.0f}) {
        VsMachine m;
        SetConst(&m, g, DX9_VSC_WORLD, Columns(translate));
        // With an identity view the world height and the view depth are the same number, z + 5, so
        // one variable serves both in the expected formula.
        SetConst(&m, g, DX9_VSC_VIEW, Columns(IDENTITY));
        SetConst(&m, g, DX9_VSC_HAZE_PARAMS, params);
        SetConst(&m, g, DX9_VSC_HAZE_HEIGHT, height);
        m.v[0][2] = z;
        m.v[0][3] = 1;
        m.Run(g.tokens);
        const float depth = z + 5;
        // z = -20 has depth -15 and gives max(min(1.25, 1.7), 1.06) = 1.25. z = 15 gives
        // max(min(0.9, -1.8), 0.92) = 0.92, and z = 95 gives max(min(0.1, -9.8), 0.6) = 0.6. The
        // first result also relies on the interpreter not clamping fog to 1.
        const float expected =
            std::max(std::min((end - depth) / (end - start), -depth * height[2] + height[3]), 1 - depth * height[1]);
        EXPECT_NEAR(m.oFog[0], expected, 1e-6f) << z;
    }
}

TEST(Dx9VsGen, ADerivedValueIsComputedOnce) {
    // World position for the omni light, the height haze, the eye direction and a coordinate.
    const Generated g = Generate(Key(0, 1, DX9_HAZE_HEIGHT, FLAG_DIFFUSE), XYZ | NORMAL, {0x3C, 0x38, 0x3B});
    ASSERT_TRUE(g.ok);
    unsigned worldPositions = 0, worldNormals = 0;
    // Counts matrix instructions, opcode 21 for m4x3 and 23 for m3x3, whose first source is v0 or
    // v2. The assembled snippets have no version token, so index 2 is that source token. Their own
    // opcode is not looked at, which is why m4x3 serves for the normal as well.
    for (size_t i = 0; i + 2 < g.tokens.size(); ++i) {
        worldPositions += g.tokens[i] == 21 && g.tokens[i + 2] == VsAssemble("m4x3 r0, v0, c0")[2];
        worldNormals += g.tokens[i] == 23 && g.tokens[i + 2] == VsAssemble("m4x3 r0, v2, c0")[2];
    }
    EXPECT_EQ(worldPositions, 1u);
    EXPECT_EQ(worldNormals, 1u);
}

TEST(Dx9VsGen, AnUnhandledVectorAndSpaceIsLoggedAndZero) {
    // The log has to exist before the generator runs, or the message would not be caught.
    GrTexLog log;
    // 0x2A is source 10 in space 2, the pair the message names. Such a word is no refusal: ok
    // stays true and the output is filled with zeros.
    const Generated g = Generate(Key(0, 0, DX9_HAZE_NONE), XYZ, {0x2A});
    EXPECT_TRUE(g.ok);
    EXPECT_LISTING(g, "vs_1_1\n def c4, 0, 0, 0, 0\n dcl_position v0\n m4x4 oPos, v0, c0\n mov oT0.xyz, c4.x\n end");
    EXPECT_EQ(log.Errors(), std::vector<std::wstring>{L"Unhandled vector / space combination 10, 2."});
}

TEST(Dx9VsGen, KeysTooLargeForVs11AreRefused) {
    // Eight omni lights of each accumulator pass 128 instruction slots.
    EXPECT_FALSE(Generate(Key(8, 8, DX9_HAZE_HEIGHT, FLAG_DIFFUSE | FLAG_DUAL), XYZ | NORMAL).ok);
    // The same haze and flags fit without the omni lights, so it is those lights that cause the
    // refusal above.
    EXPECT_TRUE(Generate(Key(8, 0, DX9_HAZE_HEIGHT, FLAG_DIFFUSE | FLAG_DUAL), XYZ | NORMAL).ok);
    // Every vector in tangent and view space at once needs more than 12 temporaries.
    const std::vector<uint32_t> words = {0x18, 0x19, 0x1A, 0x2B, 0x2C, 0x28, 0x29};
    const Generated many = Generate(Key(0, 0, DX9_HAZE_NONE), GROUPS | TANGENT_FRAME | TEX1, words);
    EXPECT_FALSE(many.ok);
    // The stream is returned although it was refused. Temporaries in vs_1_1 end at r11, so finding
    // r12 shows that they ran out and that the refusal need not come from the instruction count.
    EXPECT_NE(VsDisassemble(many.tokens).find("r12"), std::string::npos);
    // Two of the same words fit on the same format, so the format alone is not the reason.
    EXPECT_TRUE(Generate(Key(0, 0, DX9_HAZE_NONE), GROUPS | TANGENT_FRAME | TEX1, {0x18, 0x19}).ok);
}

}  // namespace
