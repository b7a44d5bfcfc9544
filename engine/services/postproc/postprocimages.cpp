/*
 * Writes the shaders and states of each full-screen pass and hands them out as byte images.
 * PostProcPassImage builds an image on first request through Build, which takes a filled PassDesc
 * from Describe and passes it to GrMatImageWrite. Describe pairs a vertex shader that computes
 * position and texture coordinates with a pixel shader that combines the samples, so the two must
 * agree on the number and order of coordinates. Parameters set by name sit in the low constant
 * registers, and fixed numbers sit in higher ones.
 */
#include "engine/services/postproc/postprocimages.h"

#include "base/os/win32/core/ederror.h"
#include "base/rtl/array.h"
#include "engine/gr/grmatwrite.h"
#include "engine/gr/grsm1.h"

using namespace sm1;

namespace {

// Direct3D 9 state values the images use.
const uint32_t RS_SRCBLEND = 19, RS_DESTBLEND = 20, RS_ALPHABLENDENABLE = 27;
const uint32_t BLEND_SRCALPHA = 5, BLEND_INVSRCALPHA = 6;
const uint32_t SAMP_ADDRESSU = 1, SAMP_ADDRESSV = 2, SAMP_MAGFILTER = 5, SAMP_MINFILTER = 6, SAMP_MIPFILTER = 7;
const uint32_t ADDRESS_CLAMP = 3, FILTER_POINT = 1, FILTER_LINEAR = 2;
const uint32_t PASS_NO_DEPTH_TEST = 0x20;
const uint8_t SORT_OPAQUE = 1, SORT_TRANSLUCENT = 8;

using State = GrMatImageState;

// Sampler states, by what the pass needs of them.
enum ESampler { SAMP_DEFAULT, SAMP_LINEAR, SAMP_CLAMP_MIP, SAMP_CLAMP_LINEAR, SAMP_CLAMP_LINEAR_MIP };

// Five is the longest list SamplerStates returns; Build copies only the first count entries.
struct StateList {
    unsigned count;
    State states[5];
};

StateList SamplerStates(ESampler kind) {
    const State clampU = {SAMP_ADDRESSU, ADDRESS_CLAMP}, clampV = {SAMP_ADDRESSV, ADDRESS_CLAMP};
    const State mag = {SAMP_MAGFILTER, FILTER_LINEAR}, min = {SAMP_MINFILTER, FILTER_LINEAR};
    const State mip = {SAMP_MIPFILTER, FILTER_POINT};
    switch (kind) {
    case SAMP_DEFAULT: return {0, {}};
    case SAMP_LINEAR: return {2, {mag, min}};
    case SAMP_CLAMP_MIP: return {3, {clampU, clampV, mip}};
    case SAMP_CLAMP_LINEAR: return {4, {clampU, clampV, mag, min}};
    case SAMP_CLAMP_LINEAR_MIP: return {5, {clampU, clampV, mag, min, mip}};
    }
    return {0, {}};
}

using ShaderDesc = GrMatImageShader;

// Describe zeroes this before filling it, so whatever a case leaves out means no render states, no
// pass flags and SAMP_DEFAULT.
struct PassDesc {
    uint8_t textureCount;  // the material's
    uint8_t sortCode;
    unsigned samplerCount;
    ESampler samplers[4];
    unsigned renderStateCount;
    State renderStates[3];
    uint32_t passFlags;
    ShaderDesc vertex;
    ShaderDesc pixel;
};

// Shared constants of the vertex shaders, kept clear of the allocated registers.
// Version 1.1 reads one constant register per instruction: the named constant
// in c0 goes through r11 where it meets one of these.
const uint32_t VC_POS_SCALE = 88, VC_POS_BIAS = 89, VC_MISC = 90, VC_SINE = 91, VC_POLY = 92, VC_MISC2 = 93,
               VC_ONE = 94;

// The constants every vertex shader here shares. c90 packs four unrelated numbers, picked out with
// Rep(0) to Rep(3): one half, one eighth, the root of two and ten.
CShader VertexHeader() {
    CShader s(VS_1_1);
    s.Def(VC_POS_SCALE, 2, -2, 0, 1)
        .Def(VC_POS_BIAS, -1, 1, 0, 0)
        .Def(VC_MISC, 0.5f, 0.125f, 1.41421f, 10)
        .DclPosition();
    return s;
}

// Position (2x - 1, 1 - 2y, 0, 1) of the point in reg (z 0, w 1).
void WritePosition(CShader& s, Reg point) {
    // Two instructions, because a single MAD would read both c88 and c89. r10 is overwritten, so a
    // caller must be done with it. The point (0.25, 0.75) becomes (0.5, -1.5) and then (-0.5,
    // -0.5).
    s.Op(MUL, R(10), ALL, {point, C(VC_POS_SCALE)});
    s.Op(ADD, OPos(), ALL, {R(10), C(VC_POS_BIAS)});
}

// r11 = the named constant of c0.
void LoadC0(CShader& s) {
    s.Op(MOV, R(11), ALL, {C(0)});
}

// T0 = (x, y) + texel / 2 and T1 = (x, y) + texel / 8, texel in c0.
void WriteCommonCoords(CShader& s) {
    LoadC0(s);
    // Direct3D 9 puts pixel centres on whole coordinates but texel centres on halves, so without
    // the half texel T0 would fall on the border between texels.
    s.Op(MAD, OT(0), XY, {R(11), Sw(C(VC_MISC), Rep(0)), V(0)});
    s.Op(MAD, OT(1), XY, {R(11), Sw(C(VC_MISC), Rep(1)), V(0)});
}

ShaderDesc CommonVertex() {
    CShader s = VertexHeader();
    WritePosition(s, V(0));
    WriteCommonCoords(s);
    return {s.Finish(), 1, {{"ScreenDimsInv", 0}}};
}

// The swizzles pick (1, 1), (3, 1), (1, 3) and (3, 3) out of the one constant, as offsets in units
// of c0. Where c0 is a texel of the source, each tap lands on the corner shared by four texels;
// linear filtering averages those, so four taps cover a 4 by 4 block.
ShaderDesc DownsampleVertex() {
    CShader s = VertexHeader();
    s.Def(VC_SINE, 1, 1, 3, 3);
    WritePosition(s, V(0));
    const uint32_t offsets[4] = {Swizzle(0, 1, 0, 0), Swizzle(2, 0, 0, 0), Swizzle(0, 2, 0, 0), Swizzle(2, 3, 0, 0)};
    LoadC0(s);
    for (uint32_t i = 0; i < 4; ++i)
        s.Op(MAD, OT(i), XY, {R(11), Sw(C(VC_SINE), offsets[i]), V(0)});
    return {s.Finish(), 1, {{"ScreenDimsInv", 0}}};
}

// Four taps along x (horizontal) or y at -2.24766, -0.444672, 1.33924 and 3 times scale / size.
ShaderDesc BlurVertex(bool vertical) {
    CShader s = VertexHeader();
    s.Def(VC_SINE, -2.24766f, 0, -0.444672f, 0).Def(VC_POLY, 1.33924f, 0, 3, 0);
    WritePosition(s, V(0));
    LoadC0(s);
    s.Op(MAD, R(0), XY, {R(11), Sw(C(VC_MISC), Rep(0)), V(0)});
    // c0 holds the texel size in x and y and the scale in w, so r1 is the step along the blurred
    // axis. At scale 1 and a width of 256 the first tap lies -2.24766 / 256, about -0.0088, from
    // the centre.
    s.Op(MUL, R(1), ALL, {Sw(R(11), Rep(3)), Sw(R(11), Rep(vertical ? 1 : 0))});
    // Each constant holds two offsets, each followed by a zero. The swizzles put the offset on the
    // blurred axis and the zero on the other: (-2.24766, 0) horizontally, (0, -2.24766)
    // vertically.
    const uint32_t along = vertical ? Swizzle(1, 0, 1, 0) : Swizzle(0, 1, 0, 1);
    const uint32_t along2 = vertical ? Swizzle(3, 2, 3, 2) : Swizzle(2, 3, 2, 3);
    s.Op(MAD, OT(0), XY, {R(1), Sw(C(VC_SINE), along), R(0)});
    s.Op(MAD, OT(1), XY, {R(1), Sw(C(VC_SINE), along2), R(0)});
    s.Op(MAD, OT(2), XY, {R(1), Sw(C(VC_POLY), along), R(0)});
    s.Op(MAD, OT(3), XY, {R(1), Sw(C(VC_POLY), along2), R(0)});
    return {s.Finish(), 1, {{"BlurParams", 0}}};
}

ShaderDesc ZoomVertex() {
    CShader s = VertexHeader();
    WritePosition(s, V(0));
    LoadC0(s);
    s.Op(MAD, R(0), XY, {R(11), Sw(C(VC_MISC), Rep(0)), V(0)});
    // Scales the coordinate by c1.y and then shifts it by c1.x, the same on both axes. With a
    // scale of 0.9 and a shift of 0.05 the centre 0.5 maps to itself and the edges read from 0.05
    // and 0.95.
    s.Op(MAD, OT(0), XY, {R(0), Sw(C(1), Rep(1)), Sw(C(1), Rep(0))});
    return {s.Finish(), 2, {{"ScreenDimsInv", 0}, {"MotionBlur", 1}}};
}

// The grid displaced by three sine waves (one radial, two diagonal) that fade
// out towards the edges; sines by range reduction and a polynomial.
ShaderDesc WaveVertex() {
    // The displacement is worked out per vertex and is zero at the corners, so the pass needs a
    // grid of vertices; a plain quad would not move at all.
    const float PI = 3.14159265f;
    CShader s = VertexHeader();
    s.Def(VC_SINE, 1 / (2 * PI), 0.5f, 2 * PI, -PI)
        .Def(VC_POLY, -1.0f / 6, 1.0f / 120, -1.0f / 5040, 1.0f / 362880)
        .Def(VC_MISC2, -1.0f / 39916800, 0.001f, 1.0f / 3, 0)
        .Def(VC_ONE, 1, 0, 0, 0);
    const Reg half = Sw(C(VC_MISC), Rep(0)), root2 = Sw(C(VC_MISC), Rep(2)), ten = Sw(C(VC_MISC), Rep(3));
    const Reg one = Sw(C(VC_ONE), Rep(0));
    // r0 = (dx, dy); r1.z = d; r2 = (dx, dy) / d.
    s.Op(ADD, R(0), XY, {V(0), Neg(half)});
    s.Op(MUL, R(1), XY, {R(0), R(0)});
    s.Op(ADD, R(1), X, {Sw(R(1), Rep(0)), Sw(R(1), Rep(1))});
    // The reciprocal root gives 1 / d, and d squared times 1 / d gives d, so one root serves both
    // the length and the unit vector.
    s.Op(RSQ, R(1), Y, {Sw(R(1), Rep(0))});
    s.Op(MUL, R(1), Z, {Sw(R(1), Rep(0)), Sw(R(1), Rep(1))});
    s.Op(MUL, R(2), XY, {R(0), Sw(R(1), Rep(1))});
    // r4 = (d, 1.41421 (dx + dy), 1.41421 (dy - dx)); r3 = F r4 + P.
    s.Op(MOV, R(4), X, {Sw(R(1), Rep(2))});
    s.Op(ADD, R(4), Y, {Sw(R(0), Rep(0)), Sw(R(0), Rep(1))});
    s.Op(ADD, R(4), Z, {Sw(R(0), Rep(1)), Neg(Sw(R(0), Rep(0)))});
    s.Op(MUL, R(4), Y | Z, {R(4), root2});
    // c1 holds the amplitude in x, the frequency in y and the phase in z. All three waves share
    // them and differ only in the distance they run along.
    s.Op(MAD, R(3), XYZ, {R(4), Sw(C(1), Rep(1)), Sw(C(1), Rep(2))});
    // Into -pi .. pi: r6 = frac(r3 / 2pi + 1/2) 2pi - pi.
    s.Op(MAD, R(3), XYZ, {R(3), Sw(C(VC_SINE), Rep(0)), Sw(C(VC_SINE), Rep(1))});
    for (uint32_t c = 0; c < 3; ++c) {
        // EXPP leaves the fraction of its operand in y and takes one scalar at a time, hence a
        // round per wave, with 1u << c choosing the component to write. An angle of 4 gives 4 /
        // 2pi + 1/2 = 1.137, fraction 0.137, and so -2.283, which is 4 - 2pi.
        s.Op(EXPP, R(5), Y, {Sw(R(3), Rep(c))});
        s.Op(MOV, R(6), 1u << c, {Sw(R(5), Rep(1))});
    }
    s.Op(MAD, R(6), XYZ, {R(6), Sw(C(VC_SINE), Rep(2)), Sw(C(VC_SINE), Rep(3))});
    // r8 = sin r6 = x (1 + x2 (-1/6 + x2 (1/120 + ...))).
    s.Op(MUL, R(7), XYZ, {R(6), R(6)});
    // The series is evaluated from the innermost term outwards, starting at the eleventh power. It
    // is only accurate near zero, which is why the angle was first brought into -pi to pi.
    s.Op(MUL, R(8), XYZ, {R(7), Sw(C(VC_MISC2), Rep(0))});
    s.Op(ADD, R(8), XYZ, {R(8), Sw(C(VC_POLY), Rep(3))});
    for (uint32_t c : {2u, 1u, 0u})
        s.Op(MAD, R(8), XYZ, {R(7), R(8), Sw(C(VC_POLY), Rep(c))});
    s.Op(MAD, R(8), XYZ, {R(7), R(8), one});
    s.Op(MUL, R(8), XYZ, {R(8), R(6)});
    // r9 = A (s1 u + 1.41421 (s2 - s3, s2 + s3)).
    s.Op(ADD, R(9), X, {Sw(R(8), Rep(1)), Neg(Sw(R(8), Rep(2)))});
    s.Op(ADD, R(9), Y, {Sw(R(8), Rep(1)), Sw(R(8), Rep(2))});
    s.Op(MUL, R(9), XY, {R(9), root2});
    s.Op(MAD, R(9), XY, {R(2), Sw(R(8), Rep(0)), R(9)});
    s.Op(MUL, R(9), XY, {R(9), Sw(C(1), Rep(0))});
    // r10.x = fade = e(x) e(y), e(v) = min(10 min(v, 1 - v), 1); 0 below 0.001; then / 3.
    s.Op(ADD, R(10), XY, {one, Neg(V(0))});
    // The fade is 1 in the middle and falls to 0 over the outer tenth of each axis, so vertices on
    // the border stay put and the picture keeps covering the screen. At (0.05, 0.5) it is 0.5
    // times 1, and 0.167 after the division by 3.
    s.Op(MIN, R(10), XY, {R(10), V(0)});
    s.Op(MUL, R(10), XY, {R(10), ten});
    s.Op(MIN, R(10), XY, {R(10), one});
    s.Op(MUL, R(10), X, {Sw(R(10), Rep(0)), Sw(R(10), Rep(1))});
    // SGE yields 1 or 0, which stands in for a branch.
    s.Op(SGE, R(11), X, {Sw(R(10), Rep(0)), Sw(C(VC_MISC2), Rep(1))});
    s.Op(MUL, R(10), X, {Sw(R(10), Rep(0)), Sw(R(11), Rep(0))});
    s.Op(MUL, R(10), X, {Sw(R(10), Rep(0)), Sw(C(VC_MISC2), Rep(2))});
    // Copies z 0 and w 1 along with the position, as WritePosition needs them. By now the fade in
    // r10 is used up by the next line, before WritePosition overwrites that register.
    s.Op(MOV, R(3), ALL, {V(0)});
    s.Op(MAD, R(3), XY, {R(9), Sw(R(10), Rep(0)), V(0)});
    WritePosition(s, R(3));
    // The coordinates come from the undisplaced v0. The vertices move while each still shows its
    // original spot, and that is what bends the picture.
    WriteCommonCoords(s);
    return {s.Finish(), 2, {{"ScreenDimsInv", 0}, {"DistortAFT", 1}}};
}

// Pixel constants: c0 "BloomAmount", c1 "PostProcSaturation", c2 "PostProcTintColor",
// c3 "PostProcTintColorComp"; c4 to c7 are the shader's own.
const uint32_t PC_WEIGHTS = 4, PC_LUMA = 7;

// Asking for luma claims c7, which BlurPixel needs for its fourth weight; a shader can have one or
// the other.
CShader PixelHeader(unsigned textures, bool luma) {
    CShader s(PS_1_1);
    if (luma)
        s.Def(PC_LUMA, 0.2125f, 0.7154f, 0.0721f, 0);
    for (uint32_t t = 0; t < textures; ++t)
        s.Tex(t);
    return s;
}

// r1 = 2 B bloom, added to r0.
void AddBloom(CShader& s) {
    // Overwrites t1, so this must follow the last other use of the blurred sample. With an amount
    // of 0.5 the bloom is added exactly once.
    s.Op(MUL, T(1), ALL, {T(1), C(0)}, SHIFT_X2);
    s.Op(ADD, R(0), ALL, {R(0), T(1)});
}

ShaderDesc DownsamplePixel() {
    CShader s = PixelHeader(4, true);
    s.Def(PC_WEIGHTS, 0.25f, 0.25f, 0.25f, 0.25f);
    // Averages the four taps, then multiplies the result by its own luminance. This holds back
    // dark areas: a grey of 0.5 drops to 0.25, while white stays 1.
    s.Op(MUL, R(0), ALL, {T(0), C(PC_WEIGHTS)});
    for (uint32_t t = 1; t < 4; ++t)
        s.Op(MAD, R(0), ALL, {T(t), C(PC_WEIGHTS), R(0)});
    s.Op(DP3, R(1), ALL, {R(0), C(PC_LUMA)});
    s.Op(MUL, R(0), ALL, {R(0), R(1)});
    return {s.Finish(), 0, {}};
}

ShaderDesc BlurPixel() {
    // The weights belong to the taps of BlurVertex in the same order and add up to 1, so
    // brightness is kept. Linear filtering makes the fractional taps read two texels each:
    // -2.24766 splits 0.147914 into 0.0366 for texel -3 and 0.1113 for texel -2, matching the
    // shares of texels 3 and 2. Four reads thus form a symmetric kernel of seven texels.
    const float weights[4] = {0.147914f, 0.487427f, 0.328026f, 0.0366328f};
    CShader s = PixelHeader(4, false);
    for (uint32_t t = 0; t < 4; ++t)
        s.Def(PC_WEIGHTS + t, weights[t], weights[t], weights[t], weights[t]);
    s.Op(MUL, R(0), ALL, {T(0), C(PC_WEIGHTS)});
    for (uint32_t t = 1; t < 4; ++t)
        s.Op(MAD, R(0), ALL, {T(t), C(PC_WEIGHTS + t), R(0)});
    return {s.Finish(), 0, {}};
}

ShaderDesc BloomPixel() {
    CShader s = PixelHeader(2, false);
    s.Op(MOV, R(0), ALL, {T(0)});
    AddBloom(s);
    return {s.Finish(), 1, {{"BloomAmount", 0}}};
}

// 1 - (1 - 2 B bloom) (1 - S).
ShaderDesc BloomAddSmoothPixel() {
    CShader s = PixelHeader(2, false);
    s.Op(MUL, T(1), ALL, {T(1), C(0)}, SHIFT_X2);
    // Multiplying the complements keeps highlights from clipping: a scene of 0.6 with a bloom of
    // 0.5 gives 1 - 0.5 * 0.4 = 0.8, where a plain sum would reach 1.1.
    s.Op(MUL, R(0), ALL, {Comp(T(1)), Comp(T(0))});
    s.Op(MOV, R(0), ALL, {Comp(R(0))});
    return {s.Finish(), 1, {{"BloomAmount", 0}}};
}

// r0 = L + q (S - L), r1 = L.
void Desaturate(CShader& s) {
    // The luminance stays in r1 for TintPixel, which squares it. A c1 of 1 leaves the colour alone
    // and 0 gives grey; (0.8, 0.4, 0.2) at 0.5 becomes about (0.64, 0.44, 0.34).
    s.Op(DP3, R(1), ALL, {T(0), C(PC_LUMA)});
    s.Op(LRP, R(0), ALL, {C(1), T(0), R(1)});
}

ShaderDesc SaturationPixel() {
    CShader s = PixelHeader(2, true);
    Desaturate(s);
    AddBloom(s);
    return {s.Finish(), 2, {{"BloomAmount", 0}, {"PostProcSaturation", 1}}};
}

// t = desaturated, l2 = L^2, n = (1 - t) K, m = t C; r = l2 (1 - n) + (1 - l2) m,
// which with K = 1 - C is m + l2 (t K + (1 - t) C); then C.w r + (1 - C.w) t
// plus the bloom: eight instructions, as version 1.1 allows.
ShaderDesc TintPixel() {
    CShader s = PixelHeader(2, true);
    Desaturate(s);
    s.Op(MUL, R(1), ALL, {R(1), R(1)});
    // t0 serves as a temporary from here on, as version 1.1 has only r0 and r1 and both are in
    // use. A grey of 0.5 ends as 0.625 in a channel whose tint is 1 and as 0.125 where the tint is
    // 0.
    s.Op(LRP, T(0), ALL, {R(0), C(3), C(2)});
    s.Op(MUL, T(0), ALL, {T(0), R(1)});
    s.Op(MAD, T(0), ALL, {R(0), C(2), T(0)});
    // Halved, so that the doubling add of the bloom restores it.
    s.Op(LRP, R(0), ALL, {Sw(C(2), Rep(3)), T(0), R(0)}, SHIFT_D2);
    s.Op(MAD, R(0), ALL, {T(1), C(0), R(0)}, SHIFT_X2);
    return {s.Finish(),
            4,
            {{"BloomAmount", 0}, {"PostProcSaturation", 1}, {"PostProcTintColor", 2}, {"PostProcTintColorComp", 3}}};
}

ShaderDesc ZoomPixel() {
    CShader s = PixelHeader(1, false);
    s.Op(MOV, R(0), ALL, {T(0)});
    // The alpha is the blend weight: the render states Describe sets for this pass mix the sample
    // over the target by it.
    s.Op(MOV, R(0), W, {C(0)});
    return {s.Finish(), 1, {{"MotionBlur", 0}}};
}

ShaderDesc CopyPixel() {
    CShader s = PixelHeader(1, false);
    s.Op(MOV, R(0), ALL, {T(0)});
    return {s.Finish(), 0, {}};
}

// Texture, sampler and coordinate counts must match the shaders chosen in the same case. With one
// texture and four samplers, the four taps read the same picture at different coordinates.
PassDesc Describe(EPostProcImage image) {
    const State blend[3] = {{RS_SRCBLEND, BLEND_SRCALPHA}, {RS_DESTBLEND, BLEND_INVSRCALPHA},
                            {RS_ALPHABLENDENABLE, 1}};
    PassDesc d = {};
    d.sortCode = SORT_OPAQUE;
    switch (image) {
    case POSTPROC_IMAGE_DOWNSAMPLE:
    case POSTPROC_IMAGE_BLUR_H:
    case POSTPROC_IMAGE_BLUR_V:
        d.textureCount = 1;
        d.samplerCount = 4;
        for (ESampler& s : d.samplers)
            s = SAMP_CLAMP_LINEAR_MIP;
        if (image == POSTPROC_IMAGE_DOWNSAMPLE) {
            d.vertex = DownsampleVertex();
            d.pixel = DownsamplePixel();
        } else {
            d.passFlags = PASS_NO_DEPTH_TEST;
            d.vertex = BlurVertex(image == POSTPROC_IMAGE_BLUR_V);
            d.pixel = BlurPixel();
        }
        break;
    case POSTPROC_IMAGE_BLOOM:
    case POSTPROC_IMAGE_SATURATION:
        d.textureCount = 2;
        d.samplerCount = 2;
        d.samplers[0] = SAMP_CLAMP_MIP;
        d.samplers[1] = SAMP_CLAMP_LINEAR_MIP;
        d.vertex = CommonVertex();
        d.pixel = image == POSTPROC_IMAGE_BLOOM ? BloomPixel() : SaturationPixel();
        break;
    case POSTPROC_IMAGE_BLOOM_ADD_SMOOTH:
        d.textureCount = 2;
        d.samplerCount = 2;
        d.samplers[0] = d.samplers[1] = SAMP_CLAMP_LINEAR;
        d.vertex = CommonVertex();
        d.pixel = BloomAddSmoothPixel();
        break;
    case POSTPROC_IMAGE_TINT:
    case POSTPROC_IMAGE_WAVE:
        d.textureCount = 2;
        d.samplerCount = 2;
        // The displaced grid stretches the scene, so its samples fall between texels and need
        // linear filtering; the tint pass draws it undistorted.
        d.samplers[0] = image == POSTPROC_IMAGE_WAVE ? SAMP_LINEAR : SAMP_DEFAULT;
        d.samplers[1] = SAMP_LINEAR;
        d.vertex = image == POSTPROC_IMAGE_WAVE ? WaveVertex() : CommonVertex();
        d.pixel = TintPixel();
        break;
    case POSTPROC_IMAGE_ZOOM:
        d.textureCount = 1;
        // The one pass that blends with what its target already holds, so it takes the translucent
        // sort code and the three blend states.
        d.sortCode = SORT_TRANSLUCENT;
        d.samplerCount = 1;
        d.samplers[0] = SAMP_CLAMP_LINEAR_MIP;
        d.renderStateCount = 3;
        for (unsigned i = 0; i < 3; ++i)
            d.renderStates[i] = blend[i];
        d.vertex = ZoomVertex();
        d.pixel = ZoomPixel();
        break;
    case POSTPROC_IMAGE_COPY:
    // The count shares the copy case only so that every enumerator is handled; PostProcPassImage
    // asserts against it.
    case POSTPROC_IMAGES:
        d.textureCount = 1;
        d.samplerCount = 1;
        d.samplers[0] = SAMP_CLAMP_MIP;
        d.vertex = CommonVertex();
        d.pixel = CopyPixel();
        break;
    }
    return d;
}

void Build(EPostProcImage image, TArray<uint8_t>* out) {
    const PassDesc d = Describe(image);
    GrMatImagePass pass = {};
    pass.textureCount = d.textureCount;
    pass.sortCode = d.sortCode;
    pass.samplerCount = d.samplerCount;
    for (unsigned i = 0; i < d.samplerCount; ++i) {
        const StateList states = SamplerStates(d.samplers[i]);
        // Two textures: sampler n reads texture n; one: every sampler reads it.
        pass.samplers[i].texture = d.textureCount == 2 ? (int32_t)i : 0;
        pass.samplers[i].stateCount = states.count;
        for (unsigned s = 0; s < states.count; ++s)
            pass.samplers[i].states[s] = states.states[s];
    }
    pass.renderStateCount = d.renderStateCount;
    for (unsigned i = 0; i < d.renderStateCount; ++i)
        pass.renderStates[i] = d.renderStates[i];
    pass.passFlags = d.passFlags;
    pass.vertex = d.vertex;
    pass.pixel = d.pixel;
    GrMatImageWrite(pass, out);
}

}  // namespace

const PostProcImage& PostProcPassImage(EPostProcImage image) {
    ASSERT(image < POSTPROC_IMAGES);
    // The images point into these arrays, which are written once per pass and never resized
    // afterwards, so returned pointers stay valid.
    static TArray<uint8_t> s_bytes[POSTPROC_IMAGES];
    static PostProcImage s_images[POSTPROC_IMAGES];
    if (!s_images[image].bytes) {
        Build(image, &s_bytes[image]);
        s_images[image] = {s_bytes[image].Ptr(), s_bytes[image].Count()};
    }
    return s_images[image];
}
