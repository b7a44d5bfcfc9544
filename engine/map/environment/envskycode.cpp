// The sky's built-in shaders in version 1.1 tokens: the material programs of
// devices that run them, and the material images of the others, which compute
// the same colours with ordinary depth and take the fog from the haze colour.
//
// In every vertex shader q is the vertex colour's red (the ring's grey level)
// and the haze value k = q x haze.x + haze.y, clamped to 0..1.
#include "base/os/win32/core/ederror.h"
#include "engine/gr/grmatwrite.h"
#include "engine/gr/grsm1.h"
#include "engine/map/environment/envint.h"

using namespace sm1;

namespace {

// Registers of the two forms. The programs bind constant i to the i-th name
// of their table; the images bind by name.
struct VertexRegs {
    bool threeRows;  // depth = w: the domes lie at the far end of the depth range
    uint32_t scroll1, haze, scroll2, fog;
};
const VertexRegs PROGRAM_REGS = {true, 3, 4, 5, 6};
const VertexRegs IMAGE_REGS = {false, 4, 5, 6, 7};
const uint32_t BLEND_REG = 7;   // "skyBlendWeights0" in the pixel shaders of both forms
const uint32_t VC_LIMITS = 90;  // (0, 1, 0, 0)

const Reg ZERO = Sw(C(VC_LIMITS), Rep(0)), ONE = Sw(C(VC_LIMITS), Rep(1));

CShader VertexHeader(const VertexRegs& regs) {
    CShader s(VS_1_1);
    s.Def(VC_LIMITS, 0, 1, 0, 0).Dcl(USAGE_POSITION, 0).Dcl(USAGE_COLOR, 1).Dcl(USAGE_TEXCOORD, 2);
    if (regs.threeRows) {
        s.Op(DP4, OPos(), X, {V(0), C(0)});
        s.Op(DP4, OPos(), Y, {V(0), C(1)});
        s.Op(DP4, R(0), X, {V(0), C(2)});
        s.Op(MOV, OPos(), Z | W, {Sw(R(0), Rep(0))});
    } else {
        s.Op(M4X4, OPos(), ALL, {V(0), C(0)});
    }
    // r2.x = k
    s.Op(MOV, R(3), ALL, {C(regs.haze)});
    s.Op(MAD, R(2), X, {Sw(V(1), Rep(0)), Sw(R(3), Rep(0)), Sw(R(3), Rep(1))});
    s.Op(MAX, R(2), X, {Sw(R(2), Rep(0)), ZERO});
    s.Op(MIN, R(2), X, {Sw(R(2), Rep(0)), ONE});
    return s;
}

// r1 = (u + scroll, v).
void ScrolledCoords(CShader& s, uint32_t scrollReg) {
    s.Op(ADD, R(1), X, {Sw(V(2), Rep(0)), Sw(C(scrollReg), Rep(0))});
    s.Op(MOV, R(1), Y, {Sw(V(2), Rep(1))});
}

// Ramps at (u, v), second textures scrolled; k to the fog stage.
TArray<uint32_t> LayerVertex(const VertexRegs& regs) {
    CShader s = VertexHeader(regs);
    ScrolledCoords(s, regs.scroll1);
    s.Op(MOV, OT(0), XY, {V(2)});
    s.Op(MOV, OT(2), XY, {V(2)});
    s.Op(MOV, OT(1), XY, {R(1)});
    s.Op(MOV, OT(3), XY, {R(1)});
    s.Op(MOV, OFog(), X, {Sw(R(2), Rep(0))});
    return s.Finish();
}

// Third textures scrolled; the fog colour with alpha k in the vertex colour,
// and no fog stage: the pixel shader mixes the fog in itself.
TArray<uint32_t> SecondVertex(const VertexRegs& regs) {
    CShader s = VertexHeader(regs);
    ScrolledCoords(s, regs.scroll2);
    s.Op(MOV, OT(0), XY, {R(1)});
    s.Op(MOV, OT(1), XY, {R(1)});
    s.Op(MOV, OD(0), XYZ, {C(regs.fog)});
    s.Op(MOV, OD(0), W, {Sw(R(2), Rep(0))});
    s.Op(MOV, OFog(), X, {ONE});
    return s.Finish();
}

Reg Alpha(Reg r) {
    return Sw(r, Rep(3));
}

const uint32_t RGB = XYZ, A = W;

// R = ramp x ramp alpha; colour = S alpha x S + (1 - S alpha) x R.
TArray<uint32_t> LayerPixel1() {
    CShader s(PS_1_1);
    s.Tex(0).Tex(1);
    s.Op(MUL, R(0), ALL, {T(0), Alpha(T(0))});
    s.Op(LRP, R(0), ALL, {Alpha(T(1)), T(1), R(0)});
    return s.Finish();
}

// R = w0 R0 + (1 - w0) R1 and S = w0 S0 + (1 - w0) S1, each premultiplied by
// its alpha (the ramps in all four channels); colour = (1 - S alpha) R + S.
TArray<uint32_t> LayerPixel2() {
    CShader s(PS_1_1);
    s.Tex(0).Tex(1).Tex(2).Tex(3);
    s.Op(MUL, R(0), ALL, {T(0), Alpha(T(0))});
    s.Op(MUL, R(1), ALL, {T(2), Alpha(T(2))});
    s.Op(LRP, R(0), ALL, {Alpha(C(BLEND_REG)), R(0), R(1)});
    s.Op(MUL, T(1), RGB, {T(1), Alpha(T(1))});
    s.Op(MUL, T(3), RGB, {T(3), Alpha(T(3))});
    s.Op(LRP, R(1), ALL, {Alpha(C(BLEND_REG)), T(1), T(3)});
    s.Op(MAD, R(0), ALL, {R(0), Comp(Alpha(R(1))), R(1)});
    return s.Finish();
}

// Colour (k T + (1 - k) F) x T alpha, alpha T alpha; F and k in the vertex colour.
TArray<uint32_t> SecondPixel1() {
    CShader s(PS_1_1);
    s.Tex(0);
    s.Op(LRP, R(0), RGB, {Alpha(V(0)), T(0), V(0)});
    s.Op(MUL, R(0), RGB, {R(0), Alpha(T(0))});
    s.Op(MOV, R(0), A, {T(0)});
    return s.Finish();
}

// T = w0 T0 + (1 - w0) T1, each premultiplied; colour k T + (1 - k) F x T alpha.
TArray<uint32_t> SecondPixel2() {
    CShader s(PS_1_1);
    s.Tex(0).Tex(1);
    s.Op(MUL, T(0), RGB, {T(0), Alpha(T(0))});
    s.Op(MUL, T(1), RGB, {T(1), Alpha(T(1))});
    s.Op(LRP, R(0), ALL, {Alpha(C(BLEND_REG)), T(0), T(1)});
    s.Op(MUL, R(1), RGB, {V(0), Alpha(R(0))});
    s.Op(LRP, R(0), RGB, {Alpha(V(0)), R(0), R(1)});
    return s.Finish();
}

TArray<uint32_t> Program(EEnvSkyProgram program) {
    switch (program) {
    case ENV_SKY_PS_LAYER1:
        return LayerPixel1();
    case ENV_SKY_PS_LAYER2:
        return LayerPixel2();
    case ENV_SKY_PS_SECOND1:
        return SecondPixel1();
    case ENV_SKY_PS_SECOND2:
        return SecondPixel2();
    case ENV_SKY_VS_SECOND:
        return SecondVertex(PROGRAM_REGS);
    case ENV_SKY_VS_LAYER:
    case ENV_SKY_PROGRAMS:
        break;
    }
    return LayerVertex(PROGRAM_REGS);
}

// Direct3D 9 states of the images.
const uint32_t RS_SRCBLEND = 19, RS_DESTBLEND = 20, RS_ALPHABLENDENABLE = 27;
const uint32_t BLEND_ONE = 2, BLEND_INVSRCALPHA = 6;
const uint32_t SAMP_ADDRESSV = 2, SAMP_MAGFILTER = 5, SAMP_MINFILTER = 6;
const uint32_t ADDRESS_CLAMP = 3, FILTER_LINEAR = 2;
const uint8_t SORT_CODE_LAYER = 2, SORT_CODE_SECOND = 4;  // sort orders 3 and 7

GrMatImageSampler Sampler(int32_t texture, bool clampV) {
    GrMatImageSampler s = {texture, 2, {{SAMP_MAGFILTER, FILTER_LINEAR}, {SAMP_MINFILTER, FILTER_LINEAR}}};
    if (clampV)
        s.states[s.stateCount++] = {SAMP_ADDRESSV, ADDRESS_CLAMP};
    return s;
}

GrMatImagePass Image(EEnvSkyImage image) {
    const bool twoLayers = image == ENV_SKY_IMAGE_LAYER2 || image == ENV_SKY_IMAGE_SECOND2;
    GrMatImagePass pass = {};
    if (image == ENV_SKY_IMAGE_LAYER1 || image == ENV_SKY_IMAGE_LAYER2) {
        // Ramp and second texture of each layer; the ramps run down the dome.
        pass.textureCount = twoLayers ? 4 : 2;
        pass.sortCode = SORT_CODE_LAYER;
        pass.samplerCount = pass.textureCount;
        for (unsigned i = 0; i < pass.samplerCount; ++i)
            pass.samplers[i] = Sampler((int32_t)i, i % 2 == 0);
        pass.renderStateCount = 1;
        pass.renderStates[0] = {RS_ALPHABLENDENABLE, 0};
        pass.vertex = {
            LayerVertex(IMAGE_REGS), 3, {{"grWorldViewProj", 0, 4}, {"skyCloudScroll1", 4}, {"skyHazeScale", 5}}};
        pass.pixel = {
            twoLayers ? LayerPixel2() : LayerPixel1(), twoLayers ? 1u : 0u, {{"skyBlendWeights0", BLEND_REG}}};
    } else {
        // The third textures, blended premultiplied over the layer dome.
        pass.textureCount = twoLayers ? 2 : 1;
        pass.sortCode = SORT_CODE_SECOND;
        pass.samplerCount = pass.textureCount;
        for (unsigned i = 0; i < pass.samplerCount; ++i)
            pass.samplers[i] = Sampler((int32_t)i, false);
        pass.renderStateCount = 3;
        pass.renderStates[0] = {RS_SRCBLEND, BLEND_ONE};
        pass.renderStates[1] = {RS_DESTBLEND, BLEND_INVSRCALPHA};
        pass.renderStates[2] = {RS_ALPHABLENDENABLE, 1};
        pass.vertex = {SecondVertex(IMAGE_REGS),
                       4,
                       {{"grWorldViewProj", 0, 4}, {"grHazeColor", 7}, {"skyCloudScroll2", 6}, {"skyHazeScale", 5}}};
        pass.pixel = {
            twoLayers ? SecondPixel2() : SecondPixel1(), twoLayers ? 1u : 0u, {{"skyBlendWeights0", BLEND_REG}}};
    }
    return pass;
}

}  // namespace

const char* const ENV_SKY_PROGRAM_CONSTANTS[8] = {"grWorldViewProjT0", "grWorldViewProjT1", "grWorldViewProjT2",
                                                  "skyCloudScroll1",   "skyHazeScale",      "skyCloudScroll2",
                                                  "grFogColor",        "skyBlendWeights0"};

EnvSkyCode EnvSkyProgram(EEnvSkyProgram program) {
    ASSERT(program < ENV_SKY_PROGRAMS);
    static TArray<uint32_t> s_tokens[ENV_SKY_PROGRAMS];
    if (!s_tokens[program].Count())
        s_tokens[program] = Program(program);
    return {s_tokens[program].Ptr(), 4 * s_tokens[program].Count()};
}

const TArray<uint8_t>& EnvSkyImage(EEnvSkyImage image) {
    ASSERT(image < ENV_SKY_IMAGES);
    static TArray<uint8_t> s_images[ENV_SKY_IMAGES];
    if (!s_images[image].Count())
        GrMatImageWrite(Image(image), &s_images[image]);
    return s_images[image];
}
