#include "engine/gr/dx9/dx9texop.h"

#include "base/os/win32/core/ederror.h"
#include "engine/gr/grmaterial.h"

namespace {

const uint32_t NO_FOG = 0;
// Stencil uses of the shader flags.
const uint32_t SHADER_STENCIL_INCREMENT = 0x800000, SHADER_STENCIL_DECREMENT = 0x1000000, SHADER_STENCIL_TEST = 0x2000000;
#define OP(src, dest, test, stage, swap, complement, fog, color) \
    {D3DBLEND_##src, D3DBLEND_##dest, test, stage, swap, complement, fog, color}
#define NONE D3DTOP_DISABLE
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
    if (fbOp != GR_TEXOP_LOAD) {
        block->Set(D3DRS_ALPHABLENDENABLE, 1);
        block->Set(D3DRS_SRCBLEND, op.srcBlend);
        block->Set(D3DRS_DESTBLEND, op.destBlend);
        if (op.alphaTest) {
            block->Set(D3DRS_ALPHATESTENABLE, 1);
            if (fbOp == GR_TEXOP_ADD_MODULATE_ALPHA) {
                block->Set(D3DRS_ALPHAFUNC, D3DCMP_GREATEREQUAL);
                block->Set(D3DRS_ALPHAREF, 0);
            } else {
                const bool twoStep = fbOp == GR_TEXOP_LOAD_ALPHA_TEST || fbOp == GR_TEXOP_LOAD_ALPHA_TEST_INV;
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
