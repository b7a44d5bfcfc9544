// The shaded prints' material image. A print darkens (or lightens) the ground
// under it: the frame is multiplied by twice the atlas colour, drawn toward
// neutral grey by the print's opacity. The opacity is the squared length of
// the print's tangent against that of a print of strength 2 at scale 1, so
// snow and mud take deep prints and stone faint ones.
#include "engine/gr/grmatwrite.h"
#include "engine/gr/grsm1.h"
#include "qm/agentview/avfootprintint.h"

using namespace sm1;

namespace {

const float FULL_TANGENT = 3.5f * 2;  // a print of strength 2 at scale 1
const uint32_t VC_OPACITY = 90;       // (1 / FULL_TANGENT^2, 1, 0, 0)
const uint32_t PC_GREY = 0;

// Direct3D 9 states.
const uint32_t RS_SRCBLEND = 19, RS_DESTBLEND = 20, RS_ALPHABLENDENABLE = 27;
const uint32_t BLEND_SRCCOLOR = 3, BLEND_DESTCOLOR = 9;
const uint32_t SAMP_ADDRESSU = 1, SAMP_ADDRESSV = 2, SAMP_MAGFILTER = 5, SAMP_MINFILTER = 6;
const uint32_t ADDRESS_CLAMP = 3, FILTER_LINEAR = 2;
const uint8_t SORT_CODE = 3;  // sort order 4, as the plain prints
// Drawn after the ground it blends onto, in order; the material's flags keep
// its depth out of the depth buffer.
const uint16_t PARAM_TRANSLUCENT = 0x80, PARAM_ORDER_DEPENDENT = 0x100;

// Position, tangent and atlas coordinates in; the opacity in every channel
// of the vertex colour.
TArray<uint32_t> Vertex() {
    CShader s(VS_1_1);
    s.Def(VC_OPACITY, 1 / (FULL_TANGENT * FULL_TANGENT), 1, 0, 0);
    s.Dcl(USAGE_POSITION, 0).Dcl(USAGE_TANGENT, 1).Dcl(USAGE_TEXCOORD, 2);
    s.Op(M4X4, OPos(), ALL, {V(0), C(0)});
    s.Op(DP3, R(0), X, {V(1), V(1)});
    s.Op(MUL, R(0), X, {Sw(R(0), Rep(0)), Sw(C(VC_OPACITY), Rep(0))});
    s.Op(MIN, R(0), X, {Sw(R(0), Rep(0)), Sw(C(VC_OPACITY), Rep(1))});
    s.Op(MOV, OD(0), ALL, {Sw(R(0), Rep(0))});
    s.Op(MOV, OT(0), XY, {V(2)});
    // Unfogged: a fogged print would take the fog's colour, not the ground's.
    s.Op(MOV, OFog(), X, {Sw(C(VC_OPACITY), Rep(1))});
    return s.Finish();
}

// lerp(opacity, atlas, grey): grey leaves the frame as it is.
TArray<uint32_t> Pixel() {
    CShader s(PS_1_1);
    s.Def(PC_GREY, 0.5f, 0.5f, 0.5f, 0.5f);
    s.Tex(0);
    s.Op(LRP, R(0), ALL, {V(0), T(0), C(PC_GREY)});
    return s.Finish();
}

TArray<uint8_t> Image() {
    GrMatImagePass pass = {};
    pass.textureCount = 1;
    pass.sortCode = SORT_CODE;
    pass.paramFlags = PARAM_TRANSLUCENT | PARAM_ORDER_DEPENDENT;
    pass.samplerCount = 1;
    pass.samplers[0] = {0,
                        4,
                        {{SAMP_ADDRESSU, ADDRESS_CLAMP},
                         {SAMP_ADDRESSV, ADDRESS_CLAMP},
                         {SAMP_MAGFILTER, FILTER_LINEAR},
                         {SAMP_MINFILTER, FILTER_LINEAR}}};
    pass.renderStateCount = 3;
    pass.renderStates[0] = {RS_ALPHABLENDENABLE, 1};
    pass.renderStates[1] = {RS_SRCBLEND, BLEND_DESTCOLOR};
    pass.renderStates[2] = {RS_DESTBLEND, BLEND_SRCCOLOR};
    pass.vertex = {Vertex(), 1, {{"grWorldViewProj", 0, 4}}};
    pass.pixel = {Pixel(), 0, {}};
    TArray<uint8_t> image;
    GrMatImageWrite(pass, &image);
    return image;
}

}  // namespace

const TArray<uint8_t>& AvFootprintShadedImage() {
    static const TArray<uint8_t> s_image = Image();
    return s_image;
}
