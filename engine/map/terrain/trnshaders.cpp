#include "engine/map/terrain/trnshaders.h"

#include "base/os/win32/core/ederror.h"
#include "engine/gr/grmatwrite.h"
#include "engine/gr/grsm1.h"

using namespace sm1;

namespace {

// ---------------------------------------------------------------------------
// Pixel shaders. c0 is the lit colour, c1 the unlit one; the alternate
// materials double the result.

const uint32_t PC_LIT = 0, PC_UNLIT = 1;

Reg Alpha(Reg r) {
    return Sw(r, Rep(3));
}

// r0 = lerp(colour x lit, colour x unlit, light alpha).
void Light(CShader& s, Reg colour, Reg light, bool doubled) {
    s.Op(MUL, R(1), ALL, {colour, C(PC_LIT)});
    s.Op(MUL, R(0), ALL, {colour, C(PC_UNLIT)});
    s.Op(LRP, R(0), ALL, {Alpha(light), R(0), R(1)}, doubled ? SHIFT_X2 : 0);
}

// The three atlas layers, each over the last by its alpha.
TArray<uint32_t> AtlasPixel(bool doubled) {
    CShader s(PS_1_1);
    s.Tex(0).Tex(1).Tex(2).Tex(3);
    s.Op(LRP, R(0), ALL, {Alpha(T(1)), T(1), T(0)});
    s.Op(LRP, R(0), ALL, {Alpha(T(2)), T(2), R(0)});
    Light(s, R(0), T(3), doubled);
    return s.Finish();
}

TArray<uint32_t> BakedPixel(bool doubled) {
    CShader s(PS_1_1);
    s.Tex(0).Tex(1);
    Light(s, T(0), T(1), doubled);
    return s.Finish();
}

// The cube's colour times the fade colour.
TArray<uint32_t> ReflectPixel() {
    CShader s(PS_1_1);
    s.Tex(0);
    s.Op(MUL, R(0), ALL, {T(0), V(0)});
    return s.Finish();
}

// t0 the shiny texture as a normal map, turned by the basis in coordinate
// sets 1 to 3 and reflecting the eye vector in their w into the cube in t3.
TArray<uint32_t> ReflectPixelHq() {
    CShader s(PS_1_1);
    s.Tex(0);
    s.Op(TEXM3X3PAD, T(1), ALL, {Bx2(T(0))});
    s.Op(TEXM3X3PAD, T(2), ALL, {Bx2(T(0))});
    s.Op(TEXM3X3VSPEC, T(3), ALL, {Bx2(T(0))});
    s.Op(MUL, R(0), ALL, {T(3), V(0)});
    return s.Finish();
}

// ---------------------------------------------------------------------------
// Reflection vertex shaders. Registers of the two forms: the programs bind
// constant i to the i-th name of their table, the images bind by name (the
// device's own world and camera constants).

struct VertexRegs {
    uint32_t worldViewProj, world, height, step, zhot, strength, camera, scale, normalScale;
};
const VertexRegs PROGRAM_REGS = {0, 4, 7, 8, 9, 10, 11, 12, 14};
const VertexRegs IMAGE_REGS = {0, 4, 8, 9, 20, 10, 11, 12, 13};
const uint32_t VC_MISC = 90;  // (0, 1, 0, 0)
const Reg ZERO = Sw(C(VC_MISC), Rep(0)), ONE = Sw(C(VC_MISC), Rep(1));

// One component of a register, replicated.
Reg RepX(Reg r) {
    return Sw(r, Rep(0));
}
Reg RepY(Reg r) {
    return Sw(r, Rep(1));
}
Reg RepZ(Reg r) {
    return Sw(r, Rep(2));
}

// r0 the world position, r1 the unit vector to the camera, r2 the unit
// normal; the fade colour by height in the colour output, no fog.
CShader ReflectVertexHeader(const VertexRegs& regs, bool image) {
    CShader s(VS_1_1);
    s.Def(VC_MISC, 0, 1, 0, 0);
    if (image)
        s.Def(regs.zhot, 0, 0.5f, 1, 2);
    s.Dcl(USAGE_POSITION, 0).Dcl(USAGE_NORMAL, 1);
    s.Op(M4X4, OPos(), ALL, {V(0), C(regs.worldViewProj)});
    for (uint32_t row = 0; row < 3; ++row)
        s.Op(DP4, R(0), 1u << row, {V(0), C(regs.world + row)});
    s.Op(MOV, R(0), W, {ONE});
    s.Op(ADD, R(1), XYZ, {C(regs.camera), Neg(R(0))});
    s.Op(DP3, R(1), W, {R(1), R(1)});
    s.Op(RSQ, R(1), W, {Sw(R(1), Rep(3))});
    s.Op(MUL, R(1), XYZ, {R(1), Sw(R(1), Rep(3))});
    s.Op(DP3, R(2), W, {V(1), V(1)});
    s.Op(RSQ, R(2), W, {Sw(R(2), Rep(3))});
    s.Op(MUL, R(2), XYZ, {V(1), Sw(R(2), Rep(3))});
    // s = clamp((z x height + step.x) x step.y), fade = s s (3 - 2 s) with
    // step.z = -2 and step.w = 3; colour (1 - fade) x strength.
    s.Op(MOV, R(6), ALL, {C(regs.step)});
    s.Op(MAD, R(4), X, {RepZ(R(0)), RepX(C(regs.height)), RepX(R(6))});
    s.Op(MUL, R(4), X, {RepX(R(4)), RepY(R(6))});
    s.Op(MAX, R(4), X, {RepX(R(4)), RepX(C(regs.zhot))});
    s.Op(MIN, R(4), X, {RepX(R(4)), RepZ(C(regs.zhot))});
    s.Op(MAD, R(5), X, {RepX(R(4)), RepZ(R(6)), Sw(R(6), Rep(3))});
    s.Op(MUL, R(5), X, {RepX(R(5)), RepX(R(4))});
    s.Op(MUL, R(5), X, {RepX(R(5)), RepX(R(4))});
    s.Op(ADD, R(5), X, {ONE, Neg(RepX(R(5)))});
    s.Op(MUL, OD(0), ALL, {RepX(R(5)), C(regs.strength)});
    s.Op(MOV, OFog(), X, {ONE});
    return s;
}

// The eye vector reflected about the normal: 2 (n . e) n - e.
TArray<uint32_t> ReflectVertex(const VertexRegs& regs, bool image) {
    CShader s = ReflectVertexHeader(regs, image);
    s.Op(DP3, R(3), X, {R(2), R(1)});
    s.Op(ADD, R(3), X, {RepX(R(3)), RepX(R(3))});
    s.Op(MAD, OT(0), XYZ, {R(2), RepX(R(3)), Neg(R(1))});
    return s.Finish();
}

// The shiny texture at world x, y times its scale; the rows of the basis
// (the normal map's x and y scaled along the world's, its z along the
// normal) with the eye vector in their w.
TArray<uint32_t> ReflectVertexHq(const VertexRegs& regs, bool image) {
    CShader s = ReflectVertexHeader(regs, image);
    s.Op(MUL, OT(0), XY, {R(0), C(regs.scale)});
    const Reg scale = RepX(C(regs.normalScale));
    for (uint32_t row = 0; row < 3; ++row) {
        for (uint32_t column = 0; column < 2; ++column)
            s.Op(MOV, OT(1 + row), 1u << column, {row == column ? scale : ZERO});
        s.Op(MOV, OT(1 + row), Z, {Sw(R(2), Rep(row))});
        s.Op(MOV, OT(1 + row), W, {Sw(R(1), Rep(row))});
    }
    return s.Finish();
}

TArray<uint32_t> Tokens(ETrnProgram program) {
    switch (program) {
        case TRN_PS_ATLAS:
            return AtlasPixel(false);
        case TRN_PS_BAKED:
            return BakedPixel(false);
        case TRN_PS_REFLECT:
            return ReflectPixel();
        case TRN_PS_REFLECT_HQ:
            return ReflectPixelHq();
        case TRN_VS_REFLECT:
            return ReflectVertex(PROGRAM_REGS, false);
        case TRN_VS_REFLECT_HQ:
        case TRN_PROGRAMS:
            break;
    }
    return ReflectVertexHq(PROGRAM_REGS, false);
}

// ---------------------------------------------------------------------------
// Material images.

// Direct3D 9 states of the images.
const uint32_t RS_SRCBLEND = 19, RS_DESTBLEND = 20, RS_ALPHABLENDENABLE = 27;
const uint32_t BLEND_ONE = 2;
const uint32_t SAMP_ADDRESSU = 1, SAMP_ADDRESSV = 2, SAMP_MAGFILTER = 5, SAMP_MINFILTER = 6, SAMP_MIPFILTER = 7;
const uint32_t ADDRESS_CLAMP = 3, FILTER_LINEAR = 2;
// Pass flags of the image format: the later pass at equal depth, without
// depth writes, fogged toward black as it is added.
const uint32_t PASS_LESSEQUAL = 0x10, PASS_NO_DEPTH_WRITE = 0x40, PASS_FOG_BLACK = 0x80;
const uint8_t SORT_CODE_TERRAIN = 0;  // sort order 1

// Clamped at the chunk's edges, or repeating (the shiny texture and the cube).
GrMatImageSampler Sampler(int32_t texture, bool clamp) {
    GrMatImageSampler s = {texture,
                           3,
                           {{SAMP_MAGFILTER, FILTER_LINEAR}, {SAMP_MINFILTER, FILTER_LINEAR},
                            {SAMP_MIPFILTER, FILTER_LINEAR}}};
    if (clamp) {
        s.states[s.stateCount++] = {SAMP_ADDRESSU, ADDRESS_CLAMP};
        s.states[s.stateCount++] = {SAMP_ADDRESSV, ADDRESS_CLAMP};
    }
    return s;
}

// The ground: the colour textures and the light texture, through the
// device's vertex shader.
GrMatImagePass GroundPass(bool atlas, bool doubled, uint8_t textureCount) {
    GrMatImagePass pass = {};
    pass.textureCount = textureCount;
    pass.sortCode = SORT_CODE_TERRAIN;
    pass.samplerCount = atlas ? 4 : 2;
    for (unsigned i = 0; i < pass.samplerCount; ++i) {
        pass.samplers[i] = Sampler((int32_t)i, true);
        pass.coordSets[i] = atlas ? (int32_t)i : 0;
    }
    pass.pixel = {atlas ? AtlasPixel(doubled) : BakedPixel(doubled),
                  2,
                  {{"lightDiffusePlusAmbient", PC_LIT}, {"lightAmbient", PC_UNLIT}}};
    return pass;
}

// The reflection added over the ground from textures first on: the cube,
// or the shiny texture three times and the cube.
GrMatImagePass ReflectPass(bool hq, int32_t first) {
    GrMatImagePass pass = {};
    pass.samplerCount = hq ? 4 : 1;
    for (unsigned i = 0; i < pass.samplerCount; ++i)
        pass.samplers[i] = Sampler(first + (hq && i == 3 ? 1 : 0), false);
    pass.renderStateCount = 3;
    pass.renderStates[0] = {RS_SRCBLEND, BLEND_ONE};
    pass.renderStates[1] = {RS_DESTBLEND, BLEND_ONE};
    pass.renderStates[2] = {RS_ALPHABLENDENABLE, 1};
    pass.passFlags = PASS_LESSEQUAL | PASS_NO_DEPTH_WRITE | PASS_FOG_BLACK;
    pass.vertex = {hq ? ReflectVertexHq(IMAGE_REGS, true) : ReflectVertex(IMAGE_REGS, true),
                   8,
                   {{"grWorldViewProj", IMAGE_REGS.worldViewProj, 4},
                    {"grWorld", IMAGE_REGS.world, 4},
                    {"trnShinyHeight", IMAGE_REGS.height},
                    {"trnShinyStep", IMAGE_REGS.step},
                    {"trnShinyStrength", IMAGE_REGS.strength},
                    {"grCameraPosition", IMAGE_REGS.camera},
                    {"trnShinyScale", IMAGE_REGS.scale},
                    {"trnNScale", IMAGE_REGS.normalScale}}};
    pass.pixel = {hq ? ReflectPixelHq() : ReflectPixel(), 0, {}};
    return pass;
}

void WriteImage(ETrnImage image, TArray<uint8_t>* out) {
    const bool atlas = image <= TRN_IMAGE_ATLAS_SHINY_HQ;
    const ETrnImage plain = atlas ? TRN_IMAGE_ATLAS : TRN_IMAGE_BAKED;
    const unsigned ground = atlas ? 4 : 2;  // the colour and light textures
    switch (image - plain) {
        case 0:
        case 1: {
            const GrMatImagePass pass = GroundPass(atlas, image != plain, (uint8_t)ground);
            GrMatImageWrite(pass, out);
            return;
        }
        default: {
            const bool hq = image - plain == 3;
            const unsigned textures = ground + (hq ? 2 : 1);
            GrMatImagePass passes[2] = {GroundPass(atlas, false, (uint8_t)textures), ReflectPass(hq, (int32_t)ground)};
            passes[0].cubeTextures = (uint16_t)(1u << (textures - 1));
            GrMatImageWrite(passes, 2, out);
            return;
        }
    }
}

}  // namespace

const char* const TRN_VERTEX_CONSTANT_NAMES[TRN_VERTEX_CONSTANTS] = {
    "grWorldViewProjT0", "grWorldViewProjT1", "grWorldViewProjT2", "grWorldViewProjT3", "grWorldT0",
    "grWorldT1",         "grWorldT2",         "trnShinyHeight",    "trnShinyStep",      "grZhot",
    "trnShinyStrength",  "grCamera",          "trnShinyScale",     "trnConst0",         "trnNScale"};

const char* const TRN_PIXEL_CONSTANT_NAMES[TRN_PIXEL_CONSTANTS] = {"lightDiffusePlusAmbient", "lightAmbient"};

TrnProgramCode TrnProgram(ETrnProgram program) {
    ASSERT(program < TRN_PROGRAMS);
    static TArray<uint32_t> s_tokens[TRN_PROGRAMS];
    if (!s_tokens[program].Count())
        s_tokens[program] = Tokens(program);
    return {s_tokens[program].Ptr(), 4 * s_tokens[program].Count(),
            program == TRN_VS_REFLECT || program == TRN_VS_REFLECT_HQ};
}

const TArray<uint8_t>& TrnMaterialImage(ETrnImage image) {
    ASSERT(image < TRN_IMAGES);
    static TArray<uint8_t> s_images[TRN_IMAGES];
    if (!s_images[image].Count())
        WriteImage(image, &s_images[image]);
    return s_images[image];
}
