// Shader token streams walked as Direct3D reads them: instruction by
// instruction, so that a comment is one only where an instruction may start.
#include "base/rtl/endian.h"
#include "engine/gr/dx9/dx9vshader.h"

namespace {

const uint32_t PIXEL_VERSION = 0xFFFF0000, VERTEX_VERSION = 0xFFFE0000;
const uint32_t END_TOKEN = 0x0000FFFF;
const uint32_t PARAMETER_BIT = 0x80000000;
const int NOT_MODEL_1 = -1;

// Model 1 instruction tokens carry no length: the operand tokens that follow
// each opcode. ps_1_4 gave texcoord and tex a source operand.
int Model1Operands(uint32_t opcode, bool ps14) {
    switch (opcode) {
    case D3DSIO_NOP:
    case D3DSIO_PHASE:
        return 0;
    case D3DSIO_TEXKILL:
    case D3DSIO_TEXDEPTH:
        return 1;
    case D3DSIO_TEXCOORD:
    case D3DSIO_TEX:
        return ps14 ? 2 : 1;
    case D3DSIO_MOV:
    case D3DSIO_RCP:
    case D3DSIO_RSQ:
    case D3DSIO_EXP:
    case D3DSIO_LOG:
    case D3DSIO_LIT:
    case D3DSIO_FRC:
    case D3DSIO_EXPP:
    case D3DSIO_LOGP:
    case D3DSIO_DCL:
    case D3DSIO_TEXBEM:
    case D3DSIO_TEXBEML:
    case D3DSIO_TEXREG2AR:
    case D3DSIO_TEXREG2GB:
    case D3DSIO_TEXREG2RGB:
    case D3DSIO_TEXM3x2PAD:
    case D3DSIO_TEXM3x2TEX:
    case D3DSIO_TEXM3x2DEPTH:
    case D3DSIO_TEXM3x3PAD:
    case D3DSIO_TEXM3x3TEX:
    case D3DSIO_TEXM3x3DIFF:
    case D3DSIO_TEXM3x3VSPEC:
    case D3DSIO_TEXM3x3:
    case D3DSIO_TEXDP3:
    case D3DSIO_TEXDP3TEX:
        return 2;
    case D3DSIO_ADD:
    case D3DSIO_SUB:
    case D3DSIO_MUL:
    case D3DSIO_DP3:
    case D3DSIO_DP4:
    case D3DSIO_MIN:
    case D3DSIO_MAX:
    case D3DSIO_SLT:
    case D3DSIO_SGE:
    case D3DSIO_DST:
    case D3DSIO_M4x4:
    case D3DSIO_M4x3:
    case D3DSIO_M3x4:
    case D3DSIO_M3x3:
    case D3DSIO_M3x2:
    case D3DSIO_TEXM3x3SPEC:
    case D3DSIO_BEM:
        return 3;
    case D3DSIO_MAD:
    case D3DSIO_LRP:
    case D3DSIO_CND:
    case D3DSIO_CMP:
        return 4;
    case D3DSIO_DEF:
        return 5;  // the register and four literal floats
    default:
        return NOT_MODEL_1;
    }
}

}  // namespace

bool Dx9ShaderTokensEnd(const uint8_t* tokens, unsigned count) {
    if (!count)
        return false;
    const uint32_t version = LeGet32(tokens);
    const uint32_t kind = version & 0xFFFF0000;
    if (kind != PIXEL_VERSION && kind != VERTEX_VERSION)
        return false;
    const unsigned major = version >> 8 & 0xFF;
    const bool ps14 = kind == PIXEL_VERSION && major == 1 && (version & 0xFF) == 4;
    uint64_t i = 1;
    while (i < count) {
        const uint32_t token = LeGet32(tokens + 4 * i);
        if (token == END_TOKEN)
            return i == count - 1;
        if ((token & (PARAMETER_BIT | 0xFFFF)) == D3DSIO_COMMENT) {
            i += 1 + (token >> D3DSI_COMMENTSIZE_SHIFT & 0x7FFF);
        } else if (major >= 2) {
            // Tokens out of place are the runtime's to refuse.
            i += token & PARAMETER_BIT ? 1 : 1 + (token >> 24 & 0xF);
        } else {
            const int operands = token & PARAMETER_BIT ? NOT_MODEL_1 : Model1Operands(token & 0xFFFF, ps14);
            if (operands == NOT_MODEL_1)
                return false;
            i += 1 + operands;
        }
    }
    return false;
}
