// Texture coordinates of generated shaders, and the vectors they are made
// from in object, tangent, view and world space. Each vector is computed once
// per program and shared with lighting.
#include "base/os/win32/core/ederror.h"
#include "base/rtl/log.h"
#include "engine/gr/dx9/dx9vsgen.h"

namespace {

// The low four bits of a word. Values 0-7 name the vertex's own coordinate sets, so the computed
// sources start at 8 and end at 13.
enum Source : unsigned { SRC_EYE = 8, SRC_HALF_ANGLE, SRC_LIGHT_DIR, SRC_NORMAL, SRC_POSITION, SRC_DEPTH };
// The next four bits of a word. Word 0x2038, for example, is source 8 (eye) in space 3 (world)
// with the reflect flag 0x2000.
enum Space : unsigned { SPACE_OBJECT, SPACE_TANGENT, SPACE_VIEW, SPACE_WORLD };

const uint32_t TEXGEN_FOUR = 0x100, TEXGEN_THREE = 0x200, TEXGEN_SPHERE = 0x400, TEXGEN_REFLECT = 0x2000;
const uint32_t TEXGEN_MATRIX_2D = 0x8000, TEXGEN_MATRIX_3D = 0x10000, TEXGEN_TO_COLOR = 0x20000,
               TEXGEN_COLOR_WYZX = 0x40000;

}  // namespace

uint32_t Dx9ShaderGen::EyeDirWorld() {
    if (m_temp.eyeDirWorld != UNSET)
        return m_temp.eyeDirWorld;
    const uint32_t p = WorldPosition();
    // The register is recorded in m_temp as it is allocated and belongs to the whole program from
    // then on; callers must not free it.
    const uint32_t e = m_temp.eyeDirWorld = AllocTemp();
    Op(VS_ADD, e, VS_XYZ, Const(DX9_VSC_CAMERA_POSITION, 1), Neg(Src(p)));
    Normalize(e);
    return e;
}

// The camera is the origin of view space, so the direction to it is the negated position. The
// register's own w serves as scratch for 1 / length, which saves a temporary.
uint32_t Dx9ShaderGen::EyeDirView() {
    if (m_temp.eyeDirView != UNSET)
        return m_temp.eyeDirView;
    const uint32_t v = ViewPosition();
    const uint32_t r = m_temp.eyeDirView = AllocTemp();
    Op(VS_DP3, r, VS_W, Src(v), Src(v));
    Op(VS_RSQ, r, VS_W, Src(r, VS_SWZ_WWWW));
    Op(VS_MUL, r, VS_XYZ, Neg(Src(v)), Src(r, VS_SWZ_WWWW));
    return r;
}

// Takes a world vector to object space, then projects it on the vertex's tangent, binormal and
// normal. The result is a new register that the caller owns; the object-space one is freed here.
// With negate set the result points the opposite way, which EyeDirTangent() asks for and
// HalfAngleTangent() does not.
uint32_t Dx9ShaderGen::TangentSpace(uint32_t world, bool negate) {
    const uint32_t s = WorldToObject(Src(world));
    const uint32_t r = AllocTemp();
    const VsSrc object = negate ? Neg(Src(s)) : Src(s);
    Op(VS_DP3, r, VS_X, Src(m_temp.tangent), object);
    Op(VS_DP3, r, VS_Y, Src(m_temp.binormal), object);
    Op(VS_DP3, r, VS_Z, Src(m_temp.normal), object);
    Normalize(r);
    FreeTemp(s);
    return r;
}

uint32_t Dx9ShaderGen::EyeDirTangent() {
    if (m_temp.eyeDirTangent == UNSET)
        m_temp.eyeDirTangent = TangentSpace(EyeDirWorld(), true);
    return m_temp.eyeDirTangent;
}

uint32_t Dx9ShaderGen::HalfAngleTangent() {
    if (m_temp.halfAngleTangent == UNSET)
        m_temp.halfAngleTangent = TangentSpace(HalfAngleWorld(), false);
    return m_temp.halfAngleTangent;
}

// Adds the unit vector to the eye and the reversed direction of light 0, then normalizes. The
// other lights have no half angle.
uint32_t Dx9ShaderGen::HalfAngleWorld() {
    if (m_temp.halfAngleWorld != UNSET)
        return m_temp.halfAngleWorld;
    const uint32_t e = EyeDirWorld();
    const uint32_t h = m_temp.halfAngleWorld = AllocTemp();
    Op(VS_ADD, h, VS_XYZ, Src(e), Neg(Const(DX9_VSC_LIGHT_DIR_DIR0, 1)));
    Normalize(h);
    return h;
}

uint32_t Dx9ShaderGen::HalfAngleView() {
    if (m_temp.halfAngleView != UNSET)
        return m_temp.halfAngleView;
    // Every component through its own column of the view rotation.
    const uint32_t h = HalfAngleWorld();
    const uint32_t r = m_temp.halfAngleView = AllocTemp();
    Op(VS_M3X3, r, VS_XYZ, Src(h), Const(DX9_VSC_VIEW, 3));
    Normalize(r);
    return r;
}

uint32_t Dx9ShaderGen::LightDirObject() {
    if (m_temp.lightDirObject != UNSET)
        return m_temp.lightDirObject;
    const uint32_t s = AllocTemp();
    // The constant is copied to a temporary first, which leaves the one constant read a vs_1_1
    // instruction has free for the conversion.
    Op(VS_MOV, s, VS_XYZW, Const(DX9_VSC_LIGHT_DIR_DIR0, 1));
    m_temp.lightDirObject = WorldToObject(Neg(Src(s)));
    FreeTemp(s);
    return m_temp.lightDirObject;
}

uint32_t Dx9ShaderGen::LightDirTangent() {
    if (m_temp.lightDirTangent != UNSET)
        return m_temp.lightDirTangent;
    // The result register first carries the world direction. It may be overwritten by the dot
    // products because WorldToObject() has finished reading it by then.
    const uint32_t r = m_temp.lightDirTangent = AllocTemp();
    Op(VS_MOV, r, VS_XYZW, Const(DX9_VSC_LIGHT_DIR_DIR0, 1));
    const uint32_t s = WorldToObject(Neg(Src(r)));
    Op(VS_DP3, r, VS_X, Src(m_temp.tangent), Src(s));
    Op(VS_DP3, r, VS_Y, Src(m_temp.binormal), Src(s));
    Op(VS_DP3, r, VS_Z, Src(m_temp.normal), Src(s));
    Normalize(r);
    FreeTemp(s);
    return r;
}

// The vector towards light 0. It is not normalized here, so its length is that of the constant;
// the tangent-space version is normalized.
uint32_t Dx9ShaderGen::LightDirWorld() {
    if (m_temp.lightDirWorld != UNSET)
        return m_temp.lightDirWorld;
    const uint32_t r = m_temp.lightDirWorld = AllocTemp();
    Op(VS_MOV, r, VS_XYZW, Const(DX9_VSC_LIGHT_DIR_DIR0, 1));
    Op(VS_MOV, r, VS_XYZW, Neg(Src(r)));
    return r;
}

// In tangent space the normal is the z axis by definition, so the register holds the fixed value
// (0, 0, 1, 1).
uint32_t Dx9ShaderGen::NormalTangent() {
    if (m_temp.normalTangent != UNSET)
        return m_temp.normalTangent;
    const uint32_t r = m_temp.normalTangent = AllocTemp();
    Op(VS_MOV, r, VS_XY, AllocLiteral(0.0f));
    Op(VS_MOV, r, VS_ZW, AllocLiteral(1.0f));
    return r;
}

uint32_t Dx9ShaderGen::NormalView() {
    if (m_temp.normalView != UNSET)
        return m_temp.normalView;
    // With transform groups the normal goes through WorldNormal() and then the view rotation;
    // otherwise the combined world-view matrix does both in one step.
    if (m_transformGroups) {
        const uint32_t w = WorldNormal();
        const uint32_t r = m_temp.normalView = AllocTemp();
        Op(VS_M3X3, r, VS_XYZ, Src(w), Const(DX9_VSC_VIEW, 3));
    } else {
        const uint32_t r = m_temp.normalView = AllocTemp();
        Op(VS_M3X3, r, VS_XYZ, Src(m_temp.normal), Const(DX9_VSC_WORLD_VIEW, 3));
    }
    Normalize(m_temp.normalView);
    return m_temp.normalView;
}

// Logs the pair and hands back a zero literal, so the shader can still be built and the coordinate
// is just constant.
VsSrc Dx9ShaderGen::Unhandled(unsigned source, unsigned space) {
    LogPrintf(LOG_ERROR, "Unhandled vector / space combination %u, %u.", source, space);
    return AllocLiteral(0.0f);
}

VsSrc Dx9ShaderGen::SpaceNormal(unsigned space) {
    switch (space) {
    case SPACE_OBJECT:
        return Src(m_temp.normal);
    case SPACE_TANGENT:
        return Src(NormalTangent());
    case SPACE_VIEW:
        return Src(NormalView());
    case SPACE_WORLD:
        return Src(WorldNormal());
    default:
        return Unhandled(SRC_NORMAL, space);
    }
}

// Pairs without a case leave the switch and end in Unhandled(), such as the eye or half angle in
// object space, or the light direction in view space.
VsSrc Dx9ShaderGen::Derived(unsigned source, unsigned space) {
    switch (source) {
    case SRC_EYE:
        if (space == SPACE_TANGENT)
            return Src(EyeDirTangent());
        if (space == SPACE_VIEW)
            return Src(EyeDirView());
        if (space == SPACE_WORLD)
            return Src(EyeDirWorld());
        break;
    case SRC_HALF_ANGLE:
        if (space == SPACE_TANGENT)
            return Src(HalfAngleTangent());
        if (space == SPACE_VIEW)
            return Src(HalfAngleView());
        if (space == SPACE_WORLD)
            return Src(HalfAngleWorld());
        break;
    case SRC_LIGHT_DIR:
        if (space == SPACE_OBJECT)
            return Src(LightDirObject());
        if (space == SPACE_TANGENT)
            return Src(LightDirTangent());
        if (space == SPACE_WORLD)
            return Src(LightDirWorld());
        break;
    case SRC_NORMAL:
        return SpaceNormal(space);
    case SRC_POSITION:
        // Tangent space has no position of its own here; the object position from input 0 serves
        // both.
        if (space == SPACE_OBJECT || space == SPACE_TANGENT)
            return Src(VS_INPUT | 0);
        if (space == SPACE_VIEW)
            return Src(ViewPosition());
        if (space == SPACE_WORLD)
            return Src(WorldPosition());
        break;
    default:
        break;
    }
    return Unhandled(source, space);
}

// Turns each word into one output. Coordinates and colours are numbered separately: for the words
// set 0, a colour, set 1 the outputs are texture 0, colour 0, texture 1. The texture matrix,
// however, is picked by the word's index.
void Dx9ShaderGen::TexCoords(unsigned count, const uint32_t words[]) {
    const unsigned sets = (m_fvf & D3DFVF_TEXCOUNT_MASK) >> D3DFVF_TEXCOUNT_SHIFT;
    unsigned texOut = 0, colorOut = 0;
    // An output that cannot be filled is still written with zero and counted, so the numbers of
    // later outputs do not shift.
    auto zero = [&](bool toColor) {
        if (toColor)
            Op(VS_MOV, VS_ATTROUT | colorOut++, VS_XYZW, AllocLiteral(0.0f));
        else
            Op(VS_MOV, VS_TEXOUT | texOut++, VS_XY, AllocLiteral(0.0f));
    };
    for (unsigned i = 0; i < count; ++i) {
        const uint32_t w = words[i];
        // Must be tested before the fields are read, since a word of all ones would set every
        // flag.
        if (w == DX9_TEXGEN_NONE) {
            zero(false);
            continue;
        }
        const unsigned source = w & 0xF, space = (w >> 4) & 0xF;
        uint32_t owned = UNSET;  // a temporary of this word's alone
        // Frees the previous step's register, so it may be called only after the last instruction
        // that reads it. Registers shared through m_temp never get into owned.
        auto replace = [&](uint32_t reg) {
            if (owned != UNSET)
                FreeTemp(owned);
            owned = reg;
        };
        VsSrc a;
        if (source < 8) {
            if (source >= sets) {
                zero(w & TEXGEN_TO_COLOR);
                continue;
            }
            a = Src(VS_INPUT | (7 + source));
        } else if (source == SRC_DEPTH) {
            // Depth is z / w of the transformed position, so that position must have been made
            // before. The result is in x; y keeps 1 / w.
            ASSERT_TEXT(m_temp.oPos != (unsigned)-1, "m_temp.oPos != (unsigned)-1");
            const uint32_t q = AllocTemp();
            Op(VS_RCP, q, VS_Y, Src(m_temp.oPos, VS_SWZ_WWWW));
            Op(VS_MUL, q, VS_X, Src(m_temp.oPos, VS_SWZ_ZZZZ), Src(q, VS_SWZ_YYYY));
            replace(q);
            a = Src(q);
        } else {
            ASSERT_TEXT(source < 14, "No valid case for switch variable 'coordIndex'");
            a = Derived(source, space);
        }
        const bool three = (w & TEXGEN_THREE) || source == SRC_HALF_ANGLE || source == SRC_LIGHT_DIR ||
                           (source == SRC_EYE && space == SPACE_TANGENT);
        // Four components win over three; some computed vectors get three without asking, and the
        // rest get two.
        uint32_t mask = (w & TEXGEN_FOUR) ? VS_XYZW : three ? VS_XYZ : VS_XY;
        if (w & TEXGEN_REFLECT) {
            const VsSrc n = SpaceNormal(space);
            const uint32_t r = AllocTemp();
            // Builds 2 (a.n) n - a, doubling by an addition instead of spending a literal. For a =
            // (0.6, 0, 0.8) and n = (0, 0, 1) the dot is -0.8, doubled -1.6, and the result (-0.6,
            // 0, 0.8).
            Op(VS_DP3, r, VS_XYZW, Neg(a), n);
            Op(VS_ADD, r, VS_XYZW, Src(r), Src(r));
            Op(VS_MAD, r, VS_XYZ, Neg(Src(r)), n, Neg(a));
            replace(r);
            a = Src(r);
        }
        if (w & TEXGEN_SPHERE) {
            const uint32_t r = AllocTemp();
            const VsSrc half = AllocLiteral(0.5f);
            // Maps -1..1 to 0..1 with y flipped, as texture v runs downwards: (1, 1) becomes (1,
            // 0). Just x and y are made, hence the mask of two.
            Op(VS_MAD, r, VS_X, Swz(a, VS_SWZ_XXXX), half, half);
            Op(VS_MAD, r, VS_Y, Neg(Swz(a, VS_SWZ_YYYY)), half, half);
            replace(r);
            a = Src(r);
            mask = VS_XY;
        }
        if (w & (TEXGEN_MATRIX_2D | TEXGEN_MATRIX_3D)) {
            const bool volume = w & TEXGEN_MATRIX_3D;
            const VsSrc matrix = Const(DX9_VSC_TEX_TRANS0 + i, 3);
            const VsSrc one = AllocLiteral(1.0f);
            const uint32_t u = AllocTemp(), r = AllocTemp();
            // Unused components are set to 1 so that the matrix's translation takes part. With the
            // row (1, 0, 0, 0.25), u = 0.5 becomes 0.75.
            Op(VS_MOV, u, volume ? VS_XYZ : VS_XY, a);
            Op(VS_MOV, u, volume ? VS_W : VS_ZW, one);
            Op(VS_DP4, r, VS_X, Src(u), matrix);
            Op(VS_DP4, r, VS_Y, Src(u), Src(matrix.token + 1));
            // The third row is made only to be written: a volume coordinate
            // that asked for three components gets all three.
            const bool third = (w & TEXGEN_FOUR) || (volume && three);
            // The third row goes to both z and w, so a four-component coordinate has it in w as
            // the divisor for projection.
            if (third)
                Op(VS_DP4, r, VS_ZW, Src(u), Src(matrix.token + 2));
            FreeTemp(u);
            replace(r);
            a = Src(r);
            mask = (w & TEXGEN_FOUR) ? VS_XYZW : third ? VS_XYZ : VS_XY;
        }
        if (w & TEXGEN_TO_COLOR) {
            ASSERT_TEXT(colorOut < 2, "colorOut < 2");
            const VsSrc half = AllocLiteral(0.5f);
            const VsSrc value = (w & TEXGEN_COLOR_WYZX) ? Swz(a, VS_SWZ_WYZX) : a;
            // Colour outputs hold 0..1, so the signed vector is packed as v * 0.5 + 0.5: -1
            // becomes 0 and 1 stays 1. The mask is not used here; all four components are written.
            Op(VS_MAD, VS_ATTROUT | colorOut++, VS_XYZW, value, half, half);
        } else {
            Op(VS_MOV, VS_TEXOUT | texOut++, mask, a);
        }
        if (owned != UNSET)
            FreeTemp(owned);
    }
}
