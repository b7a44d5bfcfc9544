/*
 * Turns texture operations and stage definitions into Direct3D 9 state values. One table indexed
 * by operation holds the frame-buffer blend, the alpha test, the in-stage operation and the fog
 * colour; Dx9PassRenderStates reads its blend half, Dx9StageStates its stage half. Neither calls
 * the device: both write into CDxStateBlock objects the caller owns, which drop values equal to
 * the default, so leaving a state unset here means asking for its default. An operation whose
 * stage form is D3DTOP_DISABLE makes Dx9StageStates return false.
 */
#include "engine/gr/dx9/dx9texop.h"

#include <cstring>

#include "base/os/win32/core/ederror.h"
#include "engine/gr/grmaterial.h"

namespace {

const uint32_t NO_FOG = 0;
// Stencil uses of the shader flags.
const uint32_t SHADER_STENCIL_INCREMENT = 0x800000, SHADER_STENCIL_DECREMENT = 0x1000000, SHADER_STENCIL_TEST = 0x2000000;
// The arguments must keep the field order of Dx9TexOp; the blend names get their prefix here, so
// ONE becomes D3DBLEND_ONE.
#define OP(src, dest, test, stage, swap, complement, fog, color) \
    {D3DBLEND_##src, D3DBLEND_##dest, test, stage, swap, complement, fog, color}
#define NONE D3DTOP_DISABLE
// A row's position is the operation's number, so rows cannot be reordered or left out. The fog
// colours go with the blend: black for ONE, ONE adds nothing, white for DESTCOLOR, ZERO multiplies
// by 1, and 0x7F grey for DESTCOLOR, SRCCOLOR gives 2 * 127 / 255, about 1.
const Dx9TexOp TEX_OPS[GR_TEXOPS] = {
    OP(ONE, ZERO, false, D3DTOP_SELECTARG1, false, false, false, NO_FOG),
    OP(ONE, ZERO, true, NONE, false, false, false, NO_FOG),
    OP(ONE, ZERO, true, NONE, false, false, false, NO_FOG),
    OP(ONE, ONE, false, D3DTOP_ADD, false, false, true, 0x00000000),
    OP(SRCALPHA, ONE, true, NONE, false, false, true, 0x00000000),
    OP(ONE, SRCALPHA, true, D3DTOP_MODULATEALPHA_ADDCOLOR, false, false, true, 0x00000000),
    OP(ONE, INVSRCCOLOR, false, D3DTOP_ADDSMOOTH, false, false, true, 0x00000000),
    OP(SRCALPHA, INVSRCALPHA, true, D3DTOP_BLENDTEXTUREALPHA, false, false, false, NO_FOG),
    OP(INVSRCALPHA, SRCALPHA, true, NONE, false, false, false, NO_FOG),
    OP(SRCCOLOR, INVSRCCOLOR, false, NONE, false, false, true, 0x00000000),
    OP(INVSRCCOLOR, SRCCOLOR, false, NONE, false, false, true, 0xFFFFFFFF),
    OP(ONE, INVSRCALPHA, false, D3DTOP_BLENDTEXTUREALPHAPM, false, false, true, 0x00000000),
    OP(INVSRCALPHA, ONE, true, NONE, false, false, true, 0x00000000),
    OP(DESTCOLOR, ZERO, false, D3DTOP_MODULATE, false, false, true, 0xFFFFFFFF),
    OP(DESTCOLOR, SRCCOLOR, false, D3DTOP_MODULATE2X, false, false, true, 0xFF7F7F7F),
    OP(ZERO, INVSRCCOLOR, false, D3DTOP_MODULATE, false, true, true, 0x00000000),
    OP(ZERO, ONE, false, D3DTOP_SELECTARG2, false, false, false, NO_FOG),
    OP(ONE, ZERO, true, NONE, false, false, false, NO_FOG),
    OP(ONE, ZERO, true, NONE, false, false, false, NO_FOG),
    OP(SRCALPHA, ONE, true, D3DTOP_MODULATEALPHA_ADDCOLOR, true, false, true, 0x00000000),
    OP(ONE, SRCALPHA, true, NONE, false, false, true, 0x00000000),
    OP(SRCALPHA, INVSRCALPHA, true, D3DTOP_BLENDCURRENTALPHA, false, false, false, NO_FOG),
    OP(INVSRCALPHA, SRCALPHA, true, D3DTOP_BLENDCURRENTALPHA, true, false, false, NO_FOG),
    OP(ZERO, ZERO, false, D3DTOP_BUMPENVMAP, false, false, false, NO_FOG),
};
#undef OP
#undef NONE

}  // namespace

const Dx9TexOp& Dx9GetTexOp(unsigned op) {
    ASSERT(op < GR_TEXOPS);
    return TEX_OPS[op];
}

void Dx9PassRenderStates(CDxStateBlock* block, unsigned fbOp, uint32_t shaderFlags, uint32_t terminatorFlags,
                         bool cutout) {
    const Dx9TexOp& op = Dx9GetTexOp(fbOp);
    // A plain load replaces the frame buffer, so blending and alpha test stay at their defaults.
    if (fbOp != GR_TEXOP_LOAD) {
        block->Set(D3DRS_ALPHABLENDENABLE, 1);
        block->Set(D3DRS_SRCBLEND, op.srcBlend);
        block->Set(D3DRS_DESTBLEND, op.destBlend);
        if (op.alphaTest) {
            block->Set(D3DRS_ALPHATESTENABLE, 1);
            // GREATEREQUAL with reference 0 lets any alpha pass, so this operation discards no
            // pixel.
            if (fbOp == GR_TEXOP_ADD_MODULATE_ALPHA) {
                block->Set(D3DRS_ALPHAFUNC, D3DCMP_GREATEREQUAL);
                block->Set(D3DRS_ALPHAREF, 0);
            } else {
                const bool twoStep = fbOp == GR_TEXOP_LOAD_ALPHA_TEST || fbOp == GR_TEXOP_LOAD_ALPHA_TEST_INV;
                // The base is 192 for a cut-out, 128 for the two alpha-tested loads and otherwise
                // 1, which drops just the fully transparent pixels. The inverse operations mirror
                // it: 128 becomes LESSEQUAL 127, so the two loads split the alpha range without
                // overlap, and 192 becomes LESSEQUAL 63.
                const uint32_t base = cutout ? 192 : twoStep ? 128 : 1;
                const bool below = fbOp == GR_TEXOP_LOAD_ALPHA_TEST_INV || fbOp == GR_TEXOP_BLEND_INV_ALPHA;
                block->Set(D3DRS_ALPHAFUNC, below ? D3DCMP_LESSEQUAL : D3DCMP_GREATEREQUAL);
                block->Set(D3DRS_ALPHAREF, below ? 255 - base : base);
            }
        }
    }
    block->Set(D3DRS_CULLMODE, (shaderFlags & GR_SHADER_CULL_CCW)  ? D3DCULL_CCW
                               : (shaderFlags & GR_SHADER_CULL_CW) ? D3DCULL_CW
                                                                   : D3DCULL_NONE);
    // One stencil use is taken, in the order increment, decrement, test. The test branch changes
    // the comparison and leaves the pass operation at its default; with no stencil flag the pass
    // operation is REPLACE.
    if (shaderFlags & SHADER_STENCIL_INCREMENT)
        block->Set(D3DRS_STENCILPASS, D3DSTENCILOP_INCRSAT);
    else if (shaderFlags & SHADER_STENCIL_DECREMENT)
        block->Set(D3DRS_STENCILPASS, D3DSTENCILOP_DECRSAT);
    else if (shaderFlags & SHADER_STENCIL_TEST)
        block->Set(D3DRS_STENCILFUNC, D3DCMP_LESS);
    else
        block->Set(D3DRS_STENCILPASS, D3DSTENCILOP_REPLACE);
    if (terminatorFlags & GR_TEXFLAG_WIREFRAME)
        block->Set(D3DRS_FILLMODE, D3DFILL_WIREFRAME);
}

namespace {

// Argument bits of a stage definition.
const uint32_t ARG1_COLOR_TEXTURE = 0x1, ARG1_ALPHA_TEXTURE = 0x2, ARG1_COLOR_CONSTANT = 0x4,
               ARG1_ALPHA_CONSTANT = 0x8, ARG1_COLOR_DIFFUSE = 0x10, ARG1_ALPHA_DIFFUSE = 0x20,
               ARG1_COLOR_COMPLEMENT = 0x40, ARG1_ALPHA_COMPLEMENT = 0x80, ARG2_COLOR_CONSTANT = 0x100,
               ARG2_ALPHA_CONSTANT = 0x200, ARG2_COLOR_DIFFUSE = 0x400, ARG2_ALPHA_DIFFUSE = 0x800,
               ARG2_COLOR_COMPLEMENT = 0x1000, ARG2_ALPHA_COMPLEMENT = 0x2000;
const uint32_t COMPAT_NO_BUMP_ENV = 0x400;

// The argument bits of one channel. Colour and alpha differ just in which bits they use, so
// SetOperation applies the same rules to COLOR_ARGS and ALPHA_ARGS.
struct ArgBits {
    uint32_t texture, diffuse, constant, complement1;
    uint32_t diffuse2, constant2, complement2;
};
const ArgBits COLOR_ARGS = {ARG1_COLOR_TEXTURE, ARG1_COLOR_DIFFUSE,  ARG1_COLOR_CONSTANT,  ARG1_COLOR_COMPLEMENT,
                            ARG2_COLOR_DIFFUSE, ARG2_COLOR_CONSTANT, ARG2_COLOR_COMPLEMENT};
const ArgBits ALPHA_ARGS = {ARG1_ALPHA_TEXTURE, ARG1_ALPHA_DIFFUSE,  ARG1_ALPHA_CONSTANT,  ARG1_ALPHA_COMPLEMENT,
                            ARG2_ALPHA_DIFFUSE, ARG2_ALPHA_CONSTANT, ARG2_ALPHA_COMPLEMENT};

// One operation with its two arguments; the stage-0 rule keeps the cascade's
// first stage off the (undefined) current colour.
void SetOperation(CDxStateBlock* block, const Dx9TexOp& op, uint32_t args, const ArgBits& bits, unsigned stage,
                  unsigned opState, unsigned arg1State, unsigned arg2State) {
    // With several source bits set the first match counts: texture, then diffuse, then constant.
    // No bit means the result of the stage before.
    uint32_t arg1 = (args & bits.texture)    ? D3DTA_TEXTURE
                    : (args & bits.diffuse)  ? D3DTA_DIFFUSE
                    : (args & bits.constant) ? D3DTA_TFACTOR
                                             : D3DTA_CURRENT;
    ASSERT_TEXT(stage || arg1 != D3DTA_CURRENT, "stage");
    // The definition's complement bit and the operation's own cancel out: the modifier is set when
    // exactly one of them asks for it.
    if (((args & bits.complement1) != 0) != op.complement)
        arg1 |= D3DTA_COMPLEMENT;
    uint32_t arg2 = (args & bits.diffuse2) ? D3DTA_DIFFUSE : (args & bits.constant2) ? D3DTA_TFACTOR : D3DTA_CURRENT;
    if (args & bits.complement2)
        arg2 |= D3DTA_COMPLEMENT;
    block->Set(opState, op.stageOp);
    // The finished arguments are exchanged, so a complement travels with its source: complemented
    // texture and diffuse become ARG1 diffuse and ARG2 complemented texture.
    block->Set(arg1State, op.swap ? arg2 : arg1);
    block->Set(arg2State, op.swap ? arg1 : arg2);
}

// State values are 32-bit words, so a float state takes the float's bit pattern: 0.5f goes in as
// 0x3F000000, -0.5f as 0xBF000000.
uint32_t FloatBits(float value) {
    uint32_t bits;
    memcpy(&bits, &value, sizeof bits);
    return bits;
}

}  // namespace

// Gives up at the first operation a stage cannot do. The colour states are already in stageBlock
// when the alpha operation is refused, so after false the caller must not use that block.
bool Dx9StageStates(const GrStageDef& def, unsigned stage, const Dx9StageTraits& traits, CDxStateBlock* stageBlock,
                    CDxStateBlock* samplerBlock, bool* cutout) {
    const uint32_t flags = (uint32_t)def.flags, args = (uint32_t)def.args;
    ASSERT((unsigned)def.colorOp < GR_TEXOPS && (unsigned)def.alphaOp <= GR_TEXOPS);
    const bool bump = def.colorOp == GR_TEXOP_BUMP_ENV || def.alphaOp == GR_TEXOP_BUMP_ENV;
    if (bump && (traits.compatFlags & COMPAT_NO_BUMP_ENV))
        return false;
    const Dx9TexOp& color = Dx9GetTexOp(def.colorOp);
    if (color.stageOp == D3DTOP_DISABLE)
        return false;
    SetOperation(stageBlock, color, args, COLOR_ARGS, stage, D3DTSS_COLOROP, D3DTSS_COLORARG1, D3DTSS_COLORARG2);
    if (def.alphaOp == GR_TEXOP_KEEP) {
        // Passes the second argument through; D3DTSS_ALPHAARG2 is not set, so its default decides
        // which alpha that is.
        stageBlock->Set(D3DTSS_ALPHAOP, D3DTOP_SELECTARG2);
    } else {
        const Dx9TexOp& alpha = Dx9GetTexOp(def.alphaOp);
        if (alpha.stageOp == D3DTOP_DISABLE)
            return false;
        SetOperation(stageBlock, alpha, args, ALPHA_ARGS, stage, D3DTSS_ALPHAOP, D3DTSS_ALPHAARG1, D3DTSS_ALPHAARG2);
    }
    // Raised but never cleared here, so the caller must start it at false.
    if (flags & GR_TEXFLAG_ALPHA_CUTOUT)
        *cutout = true;

    samplerBlock->Set(D3DSAMP_MAGFILTER, D3DTEXF_LINEAR);
    // DX9_CAP_ANISO_4 is the gate: the 8 and 16 bits count only when it is set too. Bump stages
    // keep linear filtering.
    const bool anisotropic = (traits.caps & DX9_CAP_ANISO_4) &&
                             ((flags & GR_TEXFLAG_ANISOTROPIC) || traits.filterAlways) && !bump;
    if (anisotropic) {
        samplerBlock->Set(D3DSAMP_MINFILTER, D3DTEXF_ANISOTROPIC);
        samplerBlock->Set(D3DSAMP_MAXANISOTROPY, (traits.caps & DX9_CAP_ANISO_16)  ? 16
                                                 : (traits.caps & DX9_CAP_ANISO_8) ? 8
                                                                                   : 4);
    } else {
        samplerBlock->Set(D3DSAMP_MINFILTER, D3DTEXF_LINEAR);
    }
    // GR_TEXFLAG_MIP_POINT overrides all three reasons for blending between mip levels.
    const bool mipLinear = (traits.mipLinear || (flags & GR_TEXFLAG_MIP_LINEAR) || traits.filterAlways) &&
                           !(flags & GR_TEXFLAG_MIP_POINT);
    samplerBlock->Set(D3DSAMP_MIPFILTER, mipLinear ? D3DTEXF_LINEAR : D3DTEXF_POINT);
    if (flags & GR_TEXFLAG_LOD_BIAS_DOWN)
        samplerBlock->Set(D3DSAMP_MIPMAPLODBIAS, FloatBits(-0.5f));
    else if (flags & GR_TEXFLAG_LOD_BIAS_UP)
        samplerBlock->Set(D3DSAMP_MIPMAPLODBIAS, FloatBits(0.5f));

    // A negative texLayer leaves projection and clamping at their defaults, whatever the flags
    // say.
    if (def.texLayer >= 0) {
        if (flags & GR_TEXFLAG_PROJECTED)
            stageBlock->Set(D3DTSS_TEXTURETRANSFORMFLAGS, D3DTTFF_PROJECTED);
        if (flags & GR_TEXFLAG_CLAMP_U)
            samplerBlock->Set(D3DSAMP_ADDRESSU, D3DTADDRESS_CLAMP);
        if (flags & GR_TEXFLAG_CLAMP_V)
            samplerBlock->Set(D3DSAMP_ADDRESSV, D3DTADDRESS_CLAMP);
    }
    return true;
}
