// The generator's vertex lighting into the colour outputs, and haze and fog.
#include "base/os/win32/core/ederror.h"
#include "base/rtl/log.h"
#include "engine/gr/dx9/dx9vsgen.h"

namespace {

const uint32_t OD = VS_ATTROUT;

}  // namespace

// The dot product sits in x alone, so readers must use the XXXX swizzle. It is not clamped: a
// vertex facing away from the eye gives a negative factor. The register is kept in m_temp and
// reused by later calls.
uint32_t Dx9ShaderGen::NdotE() {
    if (m_temp.nDotE != UNSET)
        return m_temp.nDotE;
    const uint32_t n = WorldNormal();
    const uint32_t e = EyeDirWorld();
    m_temp.nDotE = AllocTemp();
    Op(VS_DP3, m_temp.nDotE, VS_X, Src(e), Src(n));
    return m_temp.nDotE;
}

void Dx9ShaderGen::Lighting() {
    const bool diffuse = m_keyBits & DX9_VSKEY_DIFFUSE, dual = m_keyBits & DX9_VSKEY_DUAL;
    if (!diffuse && !dual)
        return;
    // A vertex colour replaces lighting altogether: it is copied to the requested outputs and no
    // light is read.
    if (m_fvf & D3DFVF_DIFFUSE) {
        if (diffuse)
            Op(VS_MOV, OD | 0, VS_XYZW, Src(VS_INPUT | 5));
        if (dual)
            Op(VS_MOV, OD | 1, VS_XYZW, Src(VS_INPUT | 5));
        return;
    }
    // Without a normal nothing can be lit, so the requested outputs become white, which leaves a
    // later multiply unchanged.
    if (!(m_fvf & (D3DFVF_NORMAL | FVF_TANGENT_FRAME))) {
        if (diffuse)
            Op(VS_MOV, OD | 0, VS_XYZW, AllocLiteral(1.0f));
        if (dual)
            Op(VS_MOV, OD | 1, VS_XYZW, AllocLiteral(1.0f));
        return;
    }
    // The factor scales lit colours alone; taking it for a vertex without a
    // normal would read an input the vertex lacks.
    if (m_keyBits & DX9_VSKEY_NDOTE)
        NdotE();
    const VsSrc ambient = Const(DX9_VSC_LIGHT_AMBIENT, 1);
    const VsSrc zero = AllocLiteral(0.0f);
    if (diffuse)
        m_temp.lightAccum = AllocTemp();
    if (dual)
        m_temp.lightAccumDual = AllocTemp();
    // With both outputs on, ambient goes into the second sum alone and the first starts at zero,
    // so ambient is not counted twice. With one output, its sum starts from ambient.
    if (diffuse && dual) {
        Op(VS_MOV, m_temp.lightAccum, VS_XYZW, zero);
        Op(VS_MOV, m_temp.lightAccumDual, VS_XYZW, ambient);
    } else {
        Op(VS_MOV, dual ? m_temp.lightAccumDual : m_temp.lightAccum, VS_XYZW, ambient);
    }
    // The light loops add into the accumulators and LightOutputs() reads them, so the temporaries
    // may be freed only after all three calls.
    DirectionalLights(Dx9VsKeyDirLights(m_keyBits));
    OmniLights(Dx9VsKeyOmniLights(m_keyBits));
    LightOutputs();
    if (diffuse)
        FreeTemp(m_temp.lightAccum);
    if (dual)
        FreeTemp(m_temp.lightAccumDual);
}

// With both outputs on, light 0 feeds the first accumulator and the later lights the second: of
// three lights, 0 goes to output 0, and 1 and 2 to output 1.
void Dx9ShaderGen::DirectionalLights(unsigned n) {
    ASSERT(n <= DX9_VS_MAX_LIGHTS);
    const bool dual = m_keyBits & DX9_VSKEY_DUAL;
    // Without colour output 0, light 0 would only feed it.
    const unsigned first = (m_keyBits & DX9_VSKEY_DIFFUSE) ? 0 : 1;
    // Also covers n = 0, and a lone light when output 0 is off; it returns before a temporary is
    // taken.
    if (first >= n)
        return;
    const uint32_t normal = WorldNormal();
    const uint32_t t = AllocTemp();
    for (unsigned i = first; i < n; ++i) {
        const VsSrc dir = Const(DX9_VSC_LIGHT_DIR_DIR0 + i, 1);
        const VsSrc color = Const(DX9_VSC_LIGHT_DIR_DIFFUSE0 + i, 1);
        const VsSrc tx = Src(t, VS_SWZ_XXXX);
        // The constant points from the light into the scene, so it is negated to get N.L.
        Op(VS_DP3, t, VS_X, Src(normal), Neg(dir));
        // Wrapped lighting squares N.L * 0.5 + 0.5: 1 stays 1, 0 gives 0.25 and -1 gives 0, so the
        // light fades out only at the far side.
        if (m_keyBits & DX9_VSKEY_WRAPPED) {
            const VsSrc half = AllocLiteral(0.5f);
            Op(VS_MAD, t, VS_X, tx, half, half);
            Op(VS_MUL, t, VS_X, tx, tx);
        }
        // The factor takes the place of the clamp at zero, so a term may turn negative here and
        // darken the sum. Lighting() has already filled nDotE.
        if (m_keyBits & DX9_VSKEY_NDOTE)
            Op(VS_MUL, t, VS_X, tx, Src(m_temp.nDotE, VS_SWZ_XXXX));
        else
            Op(VS_MAX, t, VS_X, tx, AllocLiteral(0.0f));
        const uint32_t accum = dual && i > 0 ? m_temp.lightAccumDual : m_temp.lightAccum;
        Op(VS_MAD, accum, VS_XYZW, tx, color, Src(accum));
    }
    FreeTemp(t);
}

void Dx9ShaderGen::OmniLights(unsigned m) {
    ASSERT(m <= DX9_VS_MAX_LIGHTS);
    if (!m)
        return;
    const uint32_t p = WorldPosition();
    const uint32_t normal = WorldNormal();
    const uint32_t accum = (m_keyBits & DX9_VSKEY_DUAL) ? m_temp.lightAccumDual : m_temp.lightAccum;
    ASSERT_TEXT(accum != (unsigned)-1, "outReg != (unsigned)-1");
    const uint32_t t1 = AllocTemp(), t2 = AllocTemp(), t3 = AllocTemp();
    const VsSrc t3w = Src(t3, VS_SWZ_WWWW);
    for (unsigned i = 0; i < m; ++i) {
        const VsSrc pos = Const(DX9_VSC_LIGHT_PT_POS0 + i, 1);
        const VsSrc color = Const(DX9_VSC_LIGHT_PT_DIFFUSE0 + i, 1);
        Op(VS_ADD, t3, VS_XYZW, pos, Neg(Src(p)));
        // Only w is written, so the vector in xyz survives while w goes from squared length to 1 /
        // distance.
        Op(VS_DP3, t3, VS_W, Src(t3), Src(t3));
        Op(VS_RSQ, t3, VS_W, t3w);
        Op(VS_MUL, t3, VS_XYZ, Src(t3), t3w);  // unit vector to the light; w = 1 / distance
        Op(VS_DP3, t2, VS_XYZW, Src(normal), Src(t3));
        if (m_keyBits & DX9_VSKEY_NDOTE)
            Op(VS_MUL, t2, VS_XYZW, Src(t2), Src(m_temp.nDotE, VS_SWZ_XXXX));
        else
            Op(VS_MAX, t2, VS_XYZW, Src(t2), AllocLiteral(0.0f));
        // Attenuation is (far / 32) / distance. With far = 64 the factor is 2 / 4 = 0.5 at
        // distance 4, and 1 / 32 at the far distance, where the cut below drops the rest. This
        // must come before w is turned back into the distance.
        Op(VS_MUL, t2, VS_XYZW, Src(t2), t3w);
        Op(VS_RCP, t3, VS_W, t3w);  // distance
        Op(VS_MUL, t2, VS_XYZW, Src(t2), Swz(pos, VS_SWZ_WWWW));  // far / 32
        // Strictly inside the far distance.
        Op(VS_SLT, t1, VS_X, t3w, Swz(color, VS_SWZ_WWWW));
        Op(VS_MUL, t2, VS_XYZW, Src(t2), Src(t1, VS_SWZ_XXXX));
        Op(VS_MAD, accum, VS_XYZW, Src(t2), color, Src(accum));
    }
    FreeTemp(t1);
    FreeTemp(t2);
    FreeTemp(t3);
}

void Dx9ShaderGen::LightOutputs() {
    const bool halved = m_keyBits & DX9_VSKEY_HALVED;
    const uint32_t accum = m_temp.lightAccum, dualAccum = m_temp.lightAccumDual;
    auto out = [&](uint32_t dst, uint32_t mask, uint32_t value) {
        if (halved)
            Op(VS_MUL, dst, mask, Src(value), AllocLiteral(0.5f));
        else
            Op(VS_MOV, dst, mask, Src(value));
    };
    if (!(m_keyBits & DX9_VSKEY_DUAL)) {
        ASSERT_TEXT(accum != (unsigned)-1, "m_temp.lightAccum != (unsigned)-1");
        out(OD | 0, VS_XYZ, accum);
        Op(VS_MOV, OD | 0, VS_W, AllocLiteral(1.0f));
        return;
    }
    if (m_keyBits & DX9_VSKEY_DIFFUSE)
        ASSERT_TEXT(accum != (unsigned)-1, "m_temp.lightAccum != (unsigned)-1");
    ASSERT_TEXT(dualAccum != (unsigned)-1, "m_temp.lightAccumDual != (unsigned)-1");
    if (m_keyBits & DX9_VSKEY_DIFFUSE) {
        if (Dx9VsKeyDirLights(m_keyBits) + Dx9VsKeyOmniLights(m_keyBits) == 1) {
            out(OD | 0, VS_XYZW, accum);
        } else {
            const uint32_t t = AllocTemp();
            // Only the negative part of the second sum is moved into output 0, so darkening is not
            // lost when output 1 is clamped at zero. Sums of 0.6 and -0.2 give 0.4 in output 0, or
            // 0.2 when halved.
            Op(VS_MIN, t, VS_XYZW, Src(dualAccum), AllocLiteral(0.0f));
            if (halved) {
                Op(VS_ADD, t, VS_XYZW, Src(accum), Src(t));
                Op(VS_MUL, OD | 0, VS_XYZW, Src(t), AllocLiteral(0.5f));
            } else {
                Op(VS_ADD, OD | 0, VS_XYZW, Src(accum), Src(t));
            }
            FreeTemp(t);
        }
    }
    out(OD | 1, VS_XYZ, dualAccum);
    Op(VS_MOV, OD | 1, VS_W, AllocLiteral(1.0f));
}

void Dx9ShaderGen::Haze() {
    bool scratch = false;
    uint32_t d = UNSET;
    switch (Dx9VsKeyHaze(m_keyBits)) {
    case DX9_HAZE_FOG: {
        // (end - depth) / (end - start)
        d = ViewDepth(&scratch);
        const VsSrc params = Const(DX9_VSC_HAZE_PARAMS, 1);
        // With start 100 and end 300, z is 1 / 200 and w is 1.5, so depth 200 gives 1.5 - 1 = 0.5.
        Op(VS_MAD, VS_OFOG, VS_X, Neg(Src(d, VS_SWZ_ZZZZ)), Swz(params, VS_SWZ_ZZZZ), Swz(params, VS_SWZ_WWWW));
        break;
    }
    case DX9_HAZE_HEIGHT: {
        // max(min(depth fog, height fog), 1 - depth / (2 (end - start)))
        const uint32_t p = WorldPosition();
        const VsSrc params = Const(DX9_VSC_HAZE_PARAMS, 1);
        const VsSrc height = Const(DX9_VSC_HAZE_HEIGHT, 1);
        const VsSrc one = AllocLiteral(1.0f);
        const uint32_t t = AllocTemp();
        d = ViewDepth(&scratch);
        const VsSrc depth = Neg(Src(d, VS_SWZ_ZZZZ));
        Op(VS_MAD, t, VS_X, depth, Swz(params, VS_SWZ_ZZZZ), Swz(params, VS_SWZ_WWWW));
        Op(VS_MAD, t, VS_Y, Neg(Src(p, VS_SWZ_ZZZZ)), Swz(height, VS_SWZ_ZZZZ), Swz(height, VS_SWZ_WWWW));
        // A vs_1_1 instruction can read just one constant register. The next one already reads
        // height, so the 1 has to come from a temporary.
        Op(VS_MOV, t, VS_W, one);
        Op(VS_MAD, t, VS_Z, depth, Swz(height, VS_SWZ_YYYY), Src(t, VS_SWZ_WWWW));
        Op(VS_MIN, t, VS_X, Src(t, VS_SWZ_XXXX), Src(t, VS_SWZ_YYYY));
        // The z term is a floor that keeps height fog from closing in too early. With start 100,
        // end 300 and depth 260, depth fog is 0.2 and the floor 1 - 260 / 400 = 0.35; a height fog
        // of 0.1 therefore ends as 0.35.
        Op(VS_MAX, VS_OFOG, VS_X, Src(t, VS_SWZ_XXXX), Src(t, VS_SWZ_ZZZZ));
        FreeTemp(t);
        break;
    }
    case DX9_HAZE_NONE:
        return;
    default:
        // The key's haze field has two bits, so the value 3 can reach this branch; no fog output
        // is written then.
        ASSERT_TEXT(false, "No valid case for switch variable 'hazeMode'");
        return;
    }
    // ViewDepth() reports through scratch whether the register is this caller's to free; a shared
    // one must stay allocated.
    if (scratch)
        FreeTemp(d);
}
