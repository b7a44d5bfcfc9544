// Model material forms: how one layer list becomes a graphics material, by
// what the device can do and whom the material serves.
#include "engine/model/mdlmtlform.h"

#include <algorithm>
#include <cstring>

#include "base/os/win32/core/ederror.h"
#include "base/rtl/handle.h"
#include "base/rtl/log.h"
#include "engine/gr/grdevice.h"
#include "engine/gr/grmatprog.h"
#include "engine/gr/grmatwrite.h"
#include "engine/model/mdlpriv.h"
#include "engine/model/model.h"

namespace {

const uint32_t CAPS_PIXEL_PROGRAMS = 0x8000;
const uint32_t CAPS_GLOW_PROGRAM = 0x200;
const uint32_t FLAG_MODULATE_DIFFUSE = 0x22;  // modulate by the diffuse colour
const uint32_t MTL_FLAG_OVERBRIGHT = 0x2000;
const uint32_t MTL_FLAG_GLOW_PROGRAM = 0x1800000;
const unsigned SORT_NO_EFFECT = 11, SORT_FADING = 15;
const unsigned MAX_STAGES = 8, MAX_PASSES = 3;

// The glow: the base texture tinted by the constant colour, the glow texture
// added in the glow colour. Pixel shader 1.1 tokens:
//   tex t0; tex t1; mul r0, t0, c0; mad r0, t1, c4, r0
const uint32_t GLOW_PROGRAM[] = {
    0xFFFF0101,                                      // ps_1_1
    0x00000042, 0xB00F0000,                          // tex t0
    0x00000042, 0xB00F0001,                          // tex t1
    0x00000005, 0x800F0000, 0xB0E40000, 0xA0E40000,  // mul r0, t0, c0 (grConstColor)
    0x00000004, 0x800F0000, 0xB0E40001, 0xA0E40004, 0x80E40000,  // mad r0, t1, c4 (mdlGlowColor), r0
    0x0000FFFF,
};
const char* const GLOW_CONSTANTS[] = {"grConstColor", "mdlGlowExtrude", "grCamera",     "mdlGlowAnim",
                                      "mdlGlowColor", "grZhot",         "grViewProjT0", "grViewProjT1",
                                      "grViewProjT2", "grViewProjT3",   "grOne",        "grHalf"};
HGrMaterialProgram s_glow;

const uint32_t FILE_MODULATE_DIFFUSE = 0x2 | 0x10 | 0x20, FILE_MODULATE_2X_DIFFUSE = 0x200000 | 0x10 | 0x20;

enum EImage { IMAGE_OPAQUE, IMAGE_OPAQUE_BRIGHT, IMAGE_BLENDED, IMAGE_BLENDED_BRIGHT, IMAGE_THREE_BRIGHT, IMAGES };

const TArray<uint8_t>& BuiltinImage(EImage which) {
    static const TArray<uint8_t> images[IMAGES] = {
        MtlImage(MTL_SORT_CODE_OPAQUE, {{0, FILE_MODULATE_DIFFUSE}, {3, 0}}),
        MtlImage(MTL_SORT_CODE_OPAQUE, {{0, FILE_MODULATE_2X_DIFFUSE}, {3, 0}}),
        MtlImage(MTL_SORT_CODE_FADING, {{6, FILE_MODULATE_DIFFUSE}, {3, 0}}),
        MtlImage(MTL_SORT_CODE_FADING, {{6, FILE_MODULATE_2X_DIFFUSE}, {3, 0}}),
        MtlImage(MTL_SORT_CODE_OPAQUE, {{0, FILE_MODULATE_2X_DIFFUSE}, {3, 0}, {13, 0}}),
    };
    return images[which];
}

// A staged material described pass by pass.
class CStaged {
public:
    explicit CStaged(const MdlLayerList& layers) : m_layers(layers) {}
    ~CStaged() { HandleCloseSafe(HandleToRec(m_white)); }
    void Pass(int bufferOp) {
        ASSERT(m_passes < MAX_PASSES);
        m_bufferOp[m_passes] = bufferOp;
        m_stageCount[m_passes++] = 0;
    }
    void Stage(int word, unsigned layer, int colourOp, int alphaOp, uint32_t flags) {
        ASSERT(m_passes && m_stages < MAX_STAGES && layer < m_layers.n);
        m_args[m_stages] = word;
        m_textures[m_stages] = m_layers.textures[layer];
        // A layer that takes its colour from its argument alone names a texture
        // it never shows (for a file's layer without one, the missing-texture
        // colour); these stages read their layer's texture, so it reads white.
        if (m_layers.flags[layer] & GR_TEXFLAG_TEXTURE_IDENTITY) {
            if (!m_white)
                m_white = ModelTexWhite();
            m_textures[m_stages] = m_white;
        }
        m_colourOp[m_stages] = colourOp;
        m_alphaOp[m_stages] = alphaOp;
        m_flags[m_stages] = flags;
        m_coords[m_stages] = m_layers.coords[layer];
        m_transforms[m_stages] = m_layers.transforms[layer];
        ++m_stages;
        ++m_stageCount[m_passes - 1];
    }
    HGrMaterial Create(uint32_t mtlFlags, unsigned sort) const {
        // Staged materials read coordinate sets 0..k-1 without a gap; the
        // passes leave layer 0 out, so its set may be the one missing.
        uint32_t sets = 0;
        for (unsigned i = 0; i < m_stages; ++i) {
            if (m_coords[i] >= 0)
                sets |= 1u << m_coords[i];
        }
        if (sets & (sets + 1))
            return nullptr;
        HGrMaterial material =
            GrMaterialCreateStaged(m_passes, m_bufferOp, m_stageCount, m_stages, m_args, m_textures, m_colourOp,
                                   m_alphaOp, m_flags, m_coords, m_transforms, mtlFlags, sort);
        if (material && !GrDeviceValidateMaterial(nullptr, material)) {
            GrMaterialClose(material);
            return nullptr;
        }
        return material;
    }

private:
    const MdlLayerList& m_layers;
    unsigned m_passes = 0, m_stages = 0;
    int m_bufferOp[MAX_PASSES];
    unsigned m_stageCount[MAX_PASSES];
    int m_args[MAX_STAGES], m_colourOp[MAX_STAGES], m_alphaOp[MAX_STAGES], m_coords[MAX_STAGES],
        m_transforms[MAX_STAGES];
    HGrTexture m_textures[MAX_STAGES];
    uint32_t m_flags[MAX_STAGES];
    HGrTexture m_white = nullptr;
};

// The colour op that lights a layer: twice the diffuse colour when overbright.
int LitColourOp() {
    return ModelGetOverbright() ? GR_TEXOP_MODULATE_2X : GR_TEXOP_MODULATE;
}

// Frame blending of a program's pass: none for the opaque set of sort 2.
int FrameBlend(unsigned sort, EMtlKind kind) {
    return sort == 2 && kind == MTL_KIND_NORMAL ? GR_TEXOP_LOAD : GR_TEXOP_BLEND_ALPHA;
}

bool AnyModulatesDiffuse(const MdlLayerList& a) {
    for (unsigned i = 0; i < a.n; ++i) {
        if ((a.flags[i] & FLAG_MODULATE_DIFFUSE) == FLAG_MODULATE_DIFFUSE)
            return true;
    }
    return false;
}

HGrMaterial FromImage(EImage which, const MdlLayerList& a, uint32_t mtlFlags) {
    const TArray<uint8_t>& image = BuiltinImage(which);
    // A material image carries its own parameters: flags that would contradict them stay off.
    return GrMaterialCreateFromData(image.Count(), image.Ptr(), a.n, a.textures, 0, nullptr,
                                    mtlFlags & ~GR_MATERIAL_FILE_INVALID_FLAGS);
}

HGrMaterial FromGlowProgram(const MdlLayerList& a, uint32_t mtlFlags, unsigned sort, EMtlKind kind) {
    if (!s_glow)
        s_glow = GrMaterialProgramCreate(0, sizeof(GLOW_PROGRAM), GLOW_PROGRAM,
                                         sizeof(GLOW_CONSTANTS) / sizeof(GLOW_CONSTANTS[0]), GLOW_CONSTANTS);
    const unsigned textureCount = 2;
    const int frameBlend = FrameBlend(sort, kind);
    return GrMaterialCreateFromProgram(1, &s_glow, nullptr, &textureCount, a.textures, a.flags, a.coords,
                                       a.transforms, &frameBlend, mtlFlags | MTL_FLAG_GLOW_PROGRAM, sort);
}


}  // namespace

TArray<uint8_t> MtlImage(unsigned sortCode, std::initializer_list<MtlImageLayer> layers) {
    const unsigned n = (unsigned)layers.size();
    ASSERT(n <= MAX_STAGES);
    GrMatImageLayer stack[MAX_STAGES];
    int transforms = 0;
    unsigned i = 0;
    for (const MtlImageLayer& l : layers) {
        stack[i] = {l.op, 0, l.transform, l.flags, i};  // texture i on vertex coordinates 0
        transforms = std::max(transforms, l.transform + 1);
        ++i;
    }
    // One coordinate set; every texture is worth preloading.
    const GrMatImageParams params = {1, (uint8_t)n, (uint8_t)transforms, (uint8_t)sortCode, (1u << n) - 1, 0};
    TArray<uint8_t> out;
    GrMatImageWriteLayers(params, n, stack, &out);
    return out;
}

// The graphics layer takes layers whose operation is a layer operation, whose
// argument bits name one colour and one alpha source exactly when an operation
// takes an argument (always for a layer without a texture, never beside DXTL),
// and whose coordinate sets lie below 32; file data that breaks this is refused.
bool MtlLayersValid(const MdlLayerList& a) {
    bool anyDxtl = false, anyConstant = false;
    for (unsigned i = 0; i < a.n; ++i) {
        const uint32_t f = a.flags[i];
        const uint32_t colour = f & GR_TEXFLAG_ARG_COLOR_MASK, alpha = f & GR_TEXFLAG_ARG_ALPHA_MASK;
        const bool opArg = f & GR_TEXFLAG_OP_ARG_MASK;
        if (a.ops[i] < 0 || a.ops[i] >= GR_TEXOP_FIRST_EFFECT || a.coords[i] >= 32 ||
            ((f & GR_TEXFLAG_TEXTURE_IDENTITY) && !opArg) || opArg != ((colour | alpha) != 0) ||
            (colour & (colour - 1)) || (alpha & (alpha - 1)) || ((f & GR_TEXFLAG_DXTL) && opArg))
            return false;
        anyDxtl = anyDxtl || (f & GR_TEXFLAG_DXTL);
        anyConstant = anyConstant || (f & (GR_TEXFLAG_ARG_COLOR_CONSTANT | GR_TEXFLAG_ARG_ALPHA_CONSTANT));
    }
    return a.n && !(anyDxtl && anyConstant);
}

unsigned MtlAlternateSort(unsigned sort, int op) {
    const bool blends = op == GR_TEXOP_LOAD_ALPHA_TEST || op == GR_TEXOP_LOAD_ALPHA_TEST_INV ||
                        op == GR_TEXOP_BLEND_ALPHA || op == GR_TEXOP_BLEND_INV_ALPHA;
    return sort == SORT_NO_EFFECT || blends ? SORT_FADING : SORT_NO_EFFECT;
}

HGrMaterial MtlCreateLayers(const MdlLayerList& a, uint32_t mtlFlags, unsigned sort) {
    if (!MtlLayersValid(a)) {
        LogPrintf(LOG_WARNING, "Model: a material of %u layers was refused", a.n);
        return nullptr;
    }
    uint32_t flags[MDL_MAX_LAYERS + 1];
    for (unsigned i = 0; i < a.n; ++i) {
        flags[i] = a.flags[i];
        // Overbright: a layer that modulates by the diffuse colour doubles it.
        if (ModelGetOverbright() && (flags[i] & FLAG_MODULATE_DIFFUSE) == FLAG_MODULATE_DIFFUSE) {
            flags[i] = (flags[i] & ~GR_TEXFLAG_MODULATE_ARG) | GR_TEXFLAG_MODULATE_2X_ARG;
            mtlFlags |= MTL_FLAG_OVERBRIGHT;
        }
    }
    return GrMaterialCreate(a.n, a.textures, a.ops, flags, a.coords, a.transforms, mtlFlags, sort);
}

HGrMaterial MtlCreateProgram(const MdlLayerList& a, uint32_t mtlFlags, unsigned sort, bool effectTint,
                             EMtlKind kind) {
    if (!MtlLayersValid(a))
        return nullptr;
    const uint32_t caps = (uint32_t)GrDeviceGetMetric(nullptr, GR_METRIC_CAPS);
    if (!(caps & CAPS_PIXEL_PROGRAMS))
        return MtlCreatePasses(a, mtlFlags, sort, effectTint, kind);
    if (caps & CAPS_GLOW_PROGRAM)
        return a.n == 2 ? FromGlowProgram(a, mtlFlags, sort, kind) : MtlCreatePasses(a, mtlFlags, sort, effectTint, kind);
    const bool bright = ModelGetOverbright();
    if (a.n == 2 && sort == 2 && kind == MTL_KIND_NORMAL)
        return FromImage(bright ? IMAGE_OPAQUE_BRIGHT : IMAGE_OPAQUE, a, mtlFlags);
    if (a.n == 2)
        return FromImage(bright ? IMAGE_BLENDED_BRIGHT : IMAGE_BLENDED, a, mtlFlags);
    if (a.n == 3 && a.ops[2] == GR_TEXOP_MODULATE_2X && bright)
        return FromImage(IMAGE_THREE_BRIGHT, a, mtlFlags);
    return MtlCreatePasses(a, mtlFlags, sort, effectTint, kind);
}

HGrMaterial MtlCreatePasses(const MdlLayerList& a, uint32_t mtlFlags, unsigned sort, bool effectTint,
                            EMtlKind kind) {
    if (!MtlLayersValid(a) || a.n < 2)
        return nullptr;
    const int lit = LitColourOp();
    // A layer that adds is drawn by adding its alpha-weighted colour.
    auto passOp = [&a](unsigned i) { return a.ops[i] == GR_TEXOP_ADD ? GR_TEXOP_ADD_ALPHA : a.ops[i]; };
    auto alphaOp = [&a](unsigned i) { return a.ops[i] == GR_TEXOP_BLEND_ALPHA ? 21 : 16; };
    const uint32_t LATER = 0x80000;  // a stage of a later pass
    CStaged m(a);
    m.Pass(FrameBlend(sort, kind));
    if (a.n == 2) {
        m.Stage(0x603, 1, 14, 14, a.flags[1]);
        return m.Create(mtlFlags, sort);
    }
    m.Stage(0xC03, 1, lit, 14, a.flags[1]);
    m.Pass(passOp(2));
    const bool tintLast = effectTint && a.n == 3;
    m.Stage(tintLast ? 0x303 : 3, 2, tintLast ? 13 : 0, alphaOp(2), a.flags[2] | LATER);
    m.Stage(2, 1, 16, 14, a.flags[1] | LATER);
    if (a.n >= 4) {
        m.Pass(passOp(3));
        m.Stage(effectTint ? 0x303 : 3, 3, effectTint ? 13 : 0, alphaOp(3), a.flags[3] | LATER);
        m.Stage(2, 1, 16, 14, a.flags[1] | LATER);
    }
    return m.Create(mtlFlags, sort);
}

HGrMaterial MtlCreateSinglePass(const MdlLayerList& a, uint32_t mtlFlags, unsigned sort) {
    if (!MtlLayersValid(a) || a.n > 4)
        return nullptr;
    const int first = a.ops[0];
    if (first != GR_TEXOP_LOAD && first != GR_TEXOP_LOAD_ALPHA_TEST && first != GR_TEXOP_LOAD_ALPHA_TEST_INV &&
        first != GR_TEXOP_BLEND_ALPHA && first != GR_TEXOP_BLEND_INV_ALPHA)
        return nullptr;
    for (unsigned i = 1; i < a.n; ++i) {
        if (a.ops[i] != GR_TEXOP_MODULATE && a.ops[i] != GR_TEXOP_MODULATE_2X)
            return nullptr;
    }
    const bool lit = AnyModulatesDiffuse(a);
    const uint32_t KEEP = ~0x4007Bu;
    CStaged m(a);
    m.Pass(GR_TEXOP_BLEND_ALPHA);
    m.Stage((lit ? 0x601 : 0x201) | (first == GR_TEXOP_LOAD ? 0x20 : 0x02), 0, lit ? LitColourOp() : 0, 13,
            a.flags[0] & KEEP);
    for (unsigned i = 1; i < a.n; ++i) {
        if ((a.flags[i] & 0x200022) != 0x200022)
            m.Stage(1, i, a.ops[i], 16, a.flags[i] & KEEP);
    }
    return m.Create(mtlFlags, MtlAlternateSort(sort, first));
}

HGrMaterial MtlCreateTwoLayer(const MdlLayerList& a, uint32_t mtlFlags, unsigned sort) {
    if (!MtlLayersValid(a))
        return nullptr;
    if (a.n != 2 || a.ops[0] != GR_TEXOP_LOAD || a.ops[1] != GR_TEXOP_ADD_MODULATE_ALPHA ||
        (a.flags[1] & FLAG_MODULATE_DIFFUSE) != FLAG_MODULATE_DIFFUSE)
        return nullptr;
    const uint32_t KEEP = ~0x7Bu;
    CStaged m(a);
    m.Pass(GR_TEXOP_BLEND_ALPHA);
    m.Stage(0xC03, 1, LitColourOp(), 0, a.flags[1] & KEEP);
    m.Stage(9, 0, 19, 0, a.flags[0] & KEEP);
    return m.Create(mtlFlags, MtlAlternateSort(sort, GR_TEXOP_LOAD));
}

HGrMaterial MtlCreateAlphaTest(const MdlLayerList& a, uint32_t mtlFlags, unsigned sort) {
    if (!MtlLayersValid(a))
        return nullptr;
    MdlLayerList b = a;
    for (unsigned i = 0; i < a.n; ++i) {
        if (a.ops[i] != GR_TEXOP_ADD || (a.flags[i] & 0x07))
            return nullptr;
        b.ops[i] = GR_TEXOP_ADD_ALPHA;
        b.flags[i] = a.flags[i] | 0x12;
    }
    return GrMaterialCreate(b.n, b.textures, b.ops, b.flags, b.coords, b.transforms, mtlFlags,
                            sort == SORT_NO_EFFECT ? SORT_FADING : SORT_NO_EFFECT);
}

HGrMaterial MtlCreateAlternate(const MdlLayerList& a, unsigned pixelShaderId, uint32_t mtlFlags, unsigned sort) {
    HGrMaterial material = nullptr;
    if (pixelShaderId == 1 || pixelShaderId == 2)
        material = MtlCreateProgram(a, mtlFlags, SORT_FADING, false, MTL_KIND_ALTERNATE);
    if (!material)
        material = MtlCreateSinglePass(a, mtlFlags, sort);
    if (!material)
        material = MtlCreateTwoLayer(a, mtlFlags, sort);
    if (!material)
        material = MtlCreateAlphaTest(a, mtlFlags, sort);
    return material;
}

void MtlFormsShutdown() {
    if (s_glow)
        GrMaterialProgramClose(s_glow);
    s_glow = nullptr;
}
