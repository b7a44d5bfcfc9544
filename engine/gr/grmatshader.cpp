// Material shaders of the staged, layered and program kinds, and the
// materials made from them.
#include <climits>

#include "base/rtl/log.h"
#include "base/rtl/rtlmath.h"
#include "engine/gr/grmatpriv.h"
#include "engine/gr/grmatprog.h"
#include "engine/gr/grstage.h"

namespace {

// Operations after which an alpha-cutout layer keeps its flag.
bool KeepsCutout(int op) {
    // Any other op makes GrMaterialCreate clear GR_TEXFLAG_ALPHA_CUTOUT on the layer. Register
    // then counts that layer as one without cutout, which is one of the conditions for marking the
    // whole shader translucent.
    return op == 1 || op == 2 || op == 4 || op == 5 || op == 7 || op == 8;
}

// A shader whose passes are stored in full (the staged and program kinds).
class CGrPassShader : public CGrMaterialShader {
public:
    using CGrMaterialShader::CGrMaterialShader;

    // On entry stageCount[pass] is the room in stages; on success it becomes the number written.
    // On false nothing is written, neither stages nor stageCount nor isLast. Only the entry for
    // this pass is read or changed.
    bool GetPass(unsigned pass, unsigned stageCount[], GrStageDef stages[], bool* isLast) override {
        ASSERT(pass < m_stageCount.Count());
        // Passes lie end to end in m_stages, so the start is the sum of the earlier counts. With
        // counts 3, 2, 4 and pass 2, first is 5 and entries 5 to 8 are copied to the front of
        // stages.
        unsigned first = 0;
        for (unsigned p = 0; p < pass; ++p)
            first += m_stageCount[p];
        const unsigned count = m_stageCount[pass];
        if (count > stageCount[pass])
            return false;
        memcpy(stages, m_stages.Ptr() + first, count * sizeof(GrStageDef));
        stageCount[pass] = count;
        *isLast = pass + 1 == m_stageCount.Count();
        return true;
    }

    // Entries per pass, counting the closing one: a pass with two texture stages has 3 here. The
    // entries add up to m_stages.Count().
    TArray<unsigned> m_stageCount;
    // Each pass is its texture stages followed by one closing entry, which has GR_TEXOPS as
    // alphaOp and the frame blend as colorOp. Code that walks the array tells the two apart by
    // that alphaOp alone.
    TArray<GrStageDef> m_stages;
};

// Made from explicit stages. Two candidates are the same shader when their creation flags, pass
// lengths and stage bytes agree; textures enter only as layer indices, so materials with different
// textures can share one.
class CGrStagedShader : public CGrPassShader {
public:
    CGrStagedShader() : CGrPassShader(GR_SHADER_KIND_STAGED) {}
    // The body runs before the arrays are destroyed, so the shader leaves the table while Hash and
    // Equals can still read them.
    ~CGrStagedShader() override { m_link.Unlink(); }

    // The raw bytes are hashed, so every byte of GrStageDef counts, including fields this kind
    // leaves at a filler value. Those fillers have to be the same each time, or equal shaders
    // would not be found.
    unsigned Hash() const { return HashData(m_stages.Ptr(), m_stages.Bytes()); }
    bool Equals(const CGrStagedShader& other) const {
        // Registration adds flags that it derives from the stages, and a fresh candidate doesn't
        // have them yet. Comparing only the creation bits lets the candidate match a registered
        // shader.
        return ((m_flags ^ other.m_flags) & GR_SHADER_CREATION_MASK) == 0 &&
               m_stageCount.Count() == other.m_stageCount.Count() &&
               !memcmp(m_stageCount.Ptr(), other.m_stageCount.Ptr(), m_stageCount.Bytes()) &&
               m_stages.Count() == other.m_stages.Count() &&
               !memcmp(m_stages.Ptr(), other.m_stages.Ptr(), m_stages.Bytes());
    }
};

// Each pass runs a pixel program and optionally a second one. The shader holds a reference on
// every program it lists, taken in GrMaterialCreateFromProgram and given back in the destructor.
class CGrProgramShader : public CGrPassShader {
public:
    // The creation flags and what material flags claim outright.
    static const uint32_t KEY_MASK = GR_SHADER_CREATION_MASK | GR_SHADER_CONSTANT_COLOR | GR_SHADER_LIT;

    CGrProgramShader() : CGrPassShader(GR_SHADER_KIND_PROGRAM) {}
    ~CGrProgramShader() override {
        m_link.Unlink();
        // Second programs may be null and are stored as such, hence the test.
        for (CGrMaterialProgram* program : m_programs)
            if (program)
                program->Release();
    }

    unsigned Hash() const {
        TArray<int32_t> key;
        // Pass lengths are left out of the key. Shaders that differ only there get the same hash,
        // and Equals separates them.
        for (const GrStageDef& def : m_stages) {
            key.Add(def.colorOp);
            key.Add(def.flags);
            key.Add(def.texArray);
            key.Add(def.texTransform);
        }
        key.Add((int32_t)(m_flags & KEY_MASK));
        for (CGrMaterialProgram* program : m_programs)
            key.Add(program ? program->GetId() : -1);
        return HashData(key.Ptr(), key.Bytes());
    }
    bool Equals(const CGrProgramShader& other) const {
        // The lengths of m_programs needn't be compared before the memcmp: there are two entries
        // per pass, and the pass counts were found equal just before.
        if (((m_flags ^ other.m_flags) & KEY_MASK) || m_stages.Count() != other.m_stages.Count() ||
            m_stageCount.Count() != other.m_stageCount.Count() ||
            memcmp(m_stageCount.Ptr(), other.m_stageCount.Ptr(), m_stageCount.Bytes()) ||
            memcmp(m_programs.Ptr(), other.m_programs.Ptr(), m_programs.Bytes()))
            return false;
        // The fields not compared here follow from the position. Texture stages share fixed args
        // and alphaOp and number their layers in sequence, and closing entries are fixed except
        // for the blend and the program ids, which m_programs already covers.
        for (unsigned i = 0; i < m_stages.Count(); ++i) {
            const GrStageDef& a = m_stages[i];
            const GrStageDef& b = other.m_stages[i];
            if (a.colorOp != b.colorOp || a.flags != b.flags || a.texArray != b.texArray ||
                a.texTransform != b.texTransform)
                return false;
        }
        return true;
    }

    // Two per pass: the pixel program and the second one (or null).
    TArray<CGrMaterialProgram*> m_programs;
    // Texture stages per pass, one less than the matching m_stageCount entry, as the closing entry
    // is not counted.
    TArray<unsigned> m_textureCount;
};

// Keeps the layers as given, in four parallel arrays with one entry per layer, and works out the
// stages of a pass only when GetPass asks for them.
class CGrLayeredShader : public CGrMaterialShader {
public:
    CGrLayeredShader() : CGrMaterialShader(GR_SHADER_KIND_LAYERED) {}
    ~CGrLayeredShader() override { m_link.Unlink(); }

    bool GetPass(unsigned pass, unsigned stageCount[], GrStageDef stages[], bool* isLast) override {
        // A pass needs room for at least one texture stage and the closing entry.
        if (stageCount[pass] < 2)
            return false;
        *isLast = GrStageCompile(m_ops.Count(), m_ops.Ptr(), m_texFlags.Ptr(), pass, stageCount, stages);
        GrStageFillArgs(stages, stageCount[pass]);
        // The last entry is the closing one and reads no texture, so the loop stops before it. The
        // compiled stages name their layer; the coordinate source and transform slot are looked up
        // from that layer here.
        for (unsigned i = 0; i + 1 < stageCount[pass]; ++i) {
            GrStageDef& def = stages[i];
            if (def.texLayer < 0)
                continue;
            ASSERT_TEXT((unsigned)def.texLayer < m_texArray.Count(), "curr->texLayer < m_data->normal.texArray.Count()");
            ASSERT_TEXT((unsigned)def.texLayer < m_texTransform.Count(),
                        "curr->texLayer < m_data->normal.texTransform.Count()");
            def.texArray = m_texArray[(unsigned)def.texLayer];
            def.texTransform = m_texTransform[(unsigned)def.texLayer];
        }
        return true;
    }

    // Covers the same data as Equals, the creation flags and the four values of each layer, so
    // equal shaders hash alike.
    unsigned Hash() const {
        TArray<int32_t> key;
        key.Add((int32_t)(m_flags & GR_SHADER_CREATION_MASK));
        for (unsigned i = 0; i < m_ops.Count(); ++i) {
            key.Add(m_ops[i]);
            key.Add((int32_t)m_texFlags[i]);
            key.Add(m_texArray[i]);
            key.Add(m_texTransform[i]);
        }
        return HashData(key.Ptr(), key.Bytes());
    }
    // Checking the length of m_ops is enough, because GrMaterialCreate adds to all four arrays
    // together.
    bool Equals(const CGrLayeredShader& other) const {
        return !((m_flags ^ other.m_flags) & GR_SHADER_CREATION_MASK) && m_ops.Count() == other.m_ops.Count() &&
               !memcmp(m_ops.Ptr(), other.m_ops.Ptr(), m_ops.Bytes()) &&
               !memcmp(m_texFlags.Ptr(), other.m_texFlags.Ptr(), m_texFlags.Bytes()) &&
               !memcmp(m_texArray.Ptr(), other.m_texArray.Ptr(), m_texArray.Bytes()) &&
               !memcmp(m_texTransform.Ptr(), other.m_texTransform.Ptr(), m_texTransform.Bytes());
    }
    void Register();

    TArray<int> m_ops;
    TArray<uint32_t> m_texFlags;
    TArray<int> m_texArray;
    TArray<int> m_texTransform;
};

// One table per shader class, built on first use. Kinds are never compared with each other, so
// Equals can take its own class.
template <class T>
THashTable<T, T>& Table() {
    static THashTable<T, T> s_table(&T::m_link);
    return s_table;
}

// Callers must go on with the returned shader, which may be an older equal one, and not with the
// candidate. The candidate's flags and arrays must be complete beforehand, because they are its
// key.
template <class T, class FRegister>
T* Share(T* candidate, FRegister registerNew) {
    return IGrShaderShare(Table<T>(), candidate, registerNew);
}

// Derives the ranges and flags from the layers. At least one layer is needed, since the first and
// last ops are read without a check; GrMaterialCreate keeps the top-most layer at the least.
void CGrLayeredShader::Register() {
    // Qualified because this class's own Register hides the inherited one.
    CGrIdObject::Register(DDI_MATERIAL_SHADER);
    // Drops all but the key bits first, so the rest of the flags come from the layers alone.
    m_flags &= GR_SHADER_CREATION_MASK;
    const unsigned count = m_ops.Count();
    bool anyDxtl = false, anyConstant = false, anyDiffuse = false, anyWithoutCutout = false;
    bool sameOps = true;
    for (unsigned i = 0; i < count; ++i) {
        const uint32_t flags = m_texFlags[i];
        if (m_texArray[i] >= 0 && (unsigned)m_texArray[i] + 1 > m_texArrayRange)
            m_texArrayRange = (unsigned)m_texArray[i] + 1;
        if (m_texArray[i] == -2 || m_texArray[i] == -3)
            m_flags |= GR_SHADER_GENERATED_COORDS;
        // A slot of -1 wraps to 0 in the unsigned sum and never raises the range; slot 2 raises it
        // to 3.
        if ((flags & GR_TEXFLAG_TRANSFORM) && (unsigned)m_texTransform[i] + 1 > m_texTransformRange)
            m_texTransformRange = (unsigned)m_texTransform[i] + 1;
        anyDxtl = anyDxtl || (flags & GR_TEXFLAG_DXTL);
        anyConstant = anyConstant || (flags & (GR_TEXFLAG_ARG_COLOR_CONSTANT | GR_TEXFLAG_ARG_ALPHA_CONSTANT));
        anyDiffuse = anyDiffuse || (flags & (GR_TEXFLAG_ARG_COLOR_DIFFUSE | GR_TEXFLAG_ARG_ALPHA_DIFFUSE));
        anyWithoutCutout = anyWithoutCutout || !(flags & GR_TEXFLAG_ALPHA_CUTOUT);
        sameOps = sameOps && m_ops[i] == m_ops[0];
        if (flags & GR_TEXFLAG_WIREFRAME)
            m_flags |= GR_SHADER_WIREFRAME;
    }
    // DXTL wins over the constant colour: a shader with both is marked DXTL only.
    if (anyDxtl)
        m_flags |= GR_SHADER_DXTL;
    else if (anyConstant)
        m_flags |= GR_SHADER_CONSTANT_COLOR;
    if (anyDiffuse)
        m_flags |= GR_SHADER_LIT;
    const int first = m_ops[0];
    const int last = m_ops[count - 1];
    if (first != GR_TEXOP_LOAD)
        m_flags |= GR_SHADER_BLENDS_ONTO_FRAME;
    // Two GR_TEXOP_ADD layers without cutout give a translucent shader that may be drawn in any
    // order, as adding commutes. GR_TEXOP_ADD under GR_TEXOP_MODULATE is translucent too, but the
    // ops differ, so it also becomes order dependent.
    if (!GrTexOpIsLoad(first) && last != 1 && last != 2 && anyWithoutCutout) {
        m_flags |= GR_SHADER_TRANSLUCENT;
        if ((first != GR_TEXOP_ADD && first != GR_TEXOP_MODULATE) || !sameOps)
            m_flags |= GR_SHADER_ORDER_DEPENDENT;
    }
}

// Translucency of full passes: the first pass that decides, decides.
bool PassesTranslucent(const TArray<GrStageDef>& stages) {
    // Says whether the alpha of the pass being walked is a cutout; reset at each closing entry so
    // that it can't leak into the next pass.
    bool cutout = false;
    for (const GrStageDef& def : stages) {
        if (def.alphaOp != GR_TEXOPS) {
            // A stage that keeps the alpha also keeps the earlier verdict; otherwise the last
            // stage that writes alpha decides.
            if (def.alphaOp != GR_TEXOP_KEEP)
                cutout = def.flags & GR_TEXFLAG_ALPHA_CUTOUT;
            continue;
        }
        const int op = def.colorOp;
        // A plain load replaces whatever the frame held, so passes after it can't make the result
        // translucent.
        if (op == GR_TEXOP_LOAD)
            return false;
        if (op == 1 || op == 2 || op == 16 || op == 17 || op == 18) {
            cutout = false;
            continue;
        }
        // A blend of cutout alpha leaves the question open. If pass 0 blends a cutout and pass 1
        // loads, the result is false; if pass 1 blends without a cutout, it is true.
        if (!cutout)
            return true;
        cutout = false;
    }
    return false;
}

// Only passes that all add or all modulate commute. ADD, ADD gives false; ADD, MODULATE gives true
// at the second pass, because seen already holds ADD.
bool PassesOrderDependent(const TArray<GrStageDef>& stages) {
    int seen = GR_TEXOPS;
    for (const GrStageDef& def : stages) {
        if (def.alphaOp != GR_TEXOPS)
            continue;
        if ((def.colorOp != GR_TEXOP_ADD && def.colorOp != GR_TEXOP_MODULATE) || (seen != GR_TEXOPS && seen != def.colorOp))
            return true;
        seen = def.colorOp;
    }
    return false;
}

// Raises the ranges to one past the highest coordinate set and transform slot in use. Closing
// entries are skipped, as their INT_MAX fillers are not indices.
void SetRanges(CGrMaterialShader* shader, const TArray<GrStageDef>& stages, bool checkContiguous) {
    uint32_t texArrayBits = 0;
    for (const GrStageDef& def : stages) {
        if (def.alphaOp == GR_TEXOPS)
            continue;
        if (def.texArray >= 0 && def.texArray != INT_MAX) {
            // The set is used as a bit number in a 32-bit mask.
            ASSERT(def.texArray < 32);
            texArrayBits |= 1u << def.texArray;
            if ((unsigned)def.texArray + 1 > shader->m_texArrayRange)
                shader->m_texArrayRange = (unsigned)def.texArray + 1;
        }
        if ((def.flags & GR_TEXFLAG_TRANSFORM) && def.texTransform >= 0 &&
            (unsigned)def.texTransform + 1 > shader->m_texTransformRange)
            shader->m_texTransformRange = (unsigned)def.texTransform + 1;
    }
    // Staged shaders must use coordinate sets without gaps. Sets 0 and 2 give a range of 3 and a
    // full mask of 7, but the bits seen are 5, so the assertion fails.
    if (checkContiguous)
        ASSERT_TEXT((1u << shader->m_texArrayRange) - 1 == texArrayBits, "(1u << m_texArrayRange) - 1 == texArrayBits");
}

// Runs as the callback of Share. Bits outside the creation mask are dropped first and then built
// again from the stages, so Equals, which looks at creation bits only, is not affected.
void RegisterStaged(CGrStagedShader* shader) {
    shader->Register(DDI_MATERIAL_SHADER);
    shader->m_flags &= GR_SHADER_CREATION_MASK;
    SetRanges(shader, shader->m_stages, true);
    bool anyLoadPass = false;
    for (const GrStageDef& def : shader->m_stages) {
        if (def.alphaOp == GR_TEXOPS) {
            anyLoadPass = anyLoadPass || def.colorOp == GR_TEXOP_LOAD;
            continue;
        }
        if (def.colorOp == GR_TEXOP_BUMP_ENV || def.alphaOp == GR_TEXOP_BUMP_ENV)
            shader->m_flags |= GR_SHADER_BUMP;
        if (def.texArray == -2 || def.texArray == -3)
            shader->m_flags |= GR_SHADER_GENERATED_COORDS;
        if (def.args & 0x30c)
            shader->m_flags |= GR_SHADER_CONSTANT_COLOR;
        if (def.args & 0xc30)
            shader->m_flags |= GR_SHADER_LIT;
        if (def.flags & GR_TEXFLAG_WIREFRAME)
            shader->m_flags |= GR_SHADER_WIREFRAME;
    }
    // One loading pass is enough, wherever it stands in the order.
    if (!anyLoadPass)
        shader->m_flags |= GR_SHADER_BLENDS_ONTO_FRAME;
    if (PassesTranslucent(shader->m_stages)) {
        shader->m_flags |= GR_SHADER_TRANSLUCENT;
        if (PassesOrderDependent(shader->m_stages))
            shader->m_flags |= GR_SHADER_ORDER_DEPENDENT;
    }
}

// What material flags claim of a program shader outright.
uint32_t ProgramClaims(uint32_t materialFlags) {
    // RegisterProgram never derives these two flags from the stages, so the material has to state
    // them. They are part of KEY_MASK, so shaders that differ in them stay apart.
    return (materialFlags & 0x800000 ? GR_SHADER_CONSTANT_COLOR : 0) | (materialFlags & 0x1000000 ? GR_SHADER_LIT : 0);
}

void RegisterProgram(CGrProgramShader* shader) {
    shader->Register(DDI_MATERIAL_SHADER);
    shader->m_flags &= CGrProgramShader::KEY_MASK;
    SetRanges(shader, shader->m_stages, false);
    for (const GrStageDef& def : shader->m_stages)
        if (def.alphaOp != GR_TEXOPS && (def.flags & GR_TEXFLAG_BUMP))
            shader->m_flags |= GR_SHADER_BUMP;
    // The closing entry of pass 0 holds its frame blend: with two textures the pass has 3 entries
    // and the blend is at index 2. Later passes have no say in translucency, only in order
    // dependence.
    const int firstBlend = shader->m_stages[shader->m_stageCount[0] - 1].colorOp;
    if (!GrTexOpIsLoad(firstBlend)) {
        shader->m_flags |= GR_SHADER_TRANSLUCENT;
        if (PassesOrderDependent(shader->m_stages))
            shader->m_flags |= GR_SHADER_ORDER_DEPENDENT;
    }
}

// Stage flags as the caller gave them become the stored form.
uint32_t StageFlags(uint32_t flags, int texArray) {
    // A negative coordinate source means the coordinates are not read from a vertex set. For a
    // real set the projected flag is cleared, so stages that differ only in it become equal.
    if (texArray < 0)
        flags |= DDI_TEXFLAG_PROCEDURAL_3D;
    else
        flags &= ~GR_TEXFLAG_PROJECTED;
    return flags;
}

void ValidateLayerFlags(uint32_t flags) {
    // The operand bits go together: GR_TEXFLAG_OP_ARG_MASK needs a colour or alpha argument, and
    // an argument needs it. At most one colour and one alpha argument may be chosen, and DXTL
    // excludes them all.
    ASSERT_TEXT(!(flags & GR_TEXFLAG_TEXTURE_IDENTITY) || (flags & GR_TEXFLAG_OP_ARG_MASK),
                "!(flags & GR_TEXFLAG_TEXTURE_IDENTITY) || (flags & GR_TEXFLAG_OP_ARG_MASK)");
    const uint32_t argBits = flags & (GR_TEXFLAG_ARG_COLOR_MASK | GR_TEXFLAG_ARG_ALPHA_MASK);
    ASSERT(!(flags & GR_TEXFLAG_OP_ARG_MASK) || argBits);
    ASSERT(!argBits || (flags & GR_TEXFLAG_OP_ARG_MASK));
    const uint32_t color = flags & GR_TEXFLAG_ARG_COLOR_MASK;
    const uint32_t alpha = flags & GR_TEXFLAG_ARG_ALPHA_MASK;
    ASSERT(color == MathLowBitValue(color));
    ASSERT(alpha == MathLowBitValue(alpha));
    ASSERT(!(flags & GR_TEXFLAG_DXTL) || !(flags & GR_TEXFLAG_OP_ARG_MASK));
}

}  // namespace

HGrMaterial GrMaterialCreate(unsigned layerCount, const HGrTexture textures[], const int texOps[],
                             const uint32_t texFlags[], const int texArrays[], const int texTransforms[],
                             uint32_t materialFlags, unsigned sortOrder) {
    ASSERT(layerCount);
    ASSERT_TEXT(textures, "texture");
    ASSERT_TEXT(texOps, "texOp");
    ASSERT(sortOrder < GR_SORTS);
    if (!layerCount || !textures || !texOps)
        return nullptr;
    for (unsigned layer = 0; layer < layerCount; ++layer)
        ASSERT_TEXT(texOps[layer] >= 0 && texOps[layer] < GR_TEXOP_FIRST_EFFECT, "texOp[layer] < GR_TEXOP_FIRST_EFFECT");
    // Whatever lies below the top-most load is covered by it.
    unsigned first = 0;
    // Searches from the top. With four layers and loads at 0 and 2, first becomes 2 and two layers
    // remain. Layer 0 needs no test, since first is already 0. Only GR_TEXOP_LOAD itself counts.
    for (unsigned layer = layerCount; layer-- > 1;) {
        if (texOps[layer] == GR_TEXOP_LOAD) {
            first = layer;
            break;
        }
    }
    const unsigned count = layerCount - first;
    TArray<CGrIdObject*> objects;
    IGrMaterialGetTextures(count, textures + first, &objects, "texturePtr[layer]");
    CGrTextureSet* set = IGrTextureSetGet(count, objects.Ptr());

    CGrLayeredShader* shader = new CGrLayeredShader;
    bool anyDxtl = false, anyConstant = false;
    for (unsigned i = 0; i < count; ++i) {
        // The caller's arrays are indexed by the original layer, the shader's by position after
        // the covered layers are gone.
        const unsigned layer = first + i;
        uint32_t flags = texFlags ? texFlags[layer] : 0;
        ValidateLayerFlags(flags);
        anyDxtl = anyDxtl || (flags & GR_TEXFLAG_DXTL);
        anyConstant = anyConstant || (flags & (GR_TEXFLAG_ARG_COLOR_CONSTANT | GR_TEXFLAG_ARG_ALPHA_CONSTANT));
        const int op = texOps[layer];
        const int texArray = texArrays ? texArrays[layer] : 0;
        if (!KeepsCutout(op))
            flags &= ~GR_TEXFLAG_ALPHA_CUTOUT;
        flags = StageFlags(flags, texArray);
        shader->m_ops.Add(op);
        shader->m_texFlags.Add(flags);
        shader->m_texArray.Add(texArray);
        // Without the transform flag the slot is stored as -1 whatever the caller passed, so an
        // ignored value can't keep two equal shaders apart. With the flag but no array it is slot
        // 0.
        shader->m_texTransform.Add((flags & GR_TEXFLAG_TRANSFORM) && texTransforms ? texTransforms[layer]
                                   : (flags & GR_TEXFLAG_TRANSFORM)              ? 0
                                                                                 : -1);
    }
    // ValidateLayerFlags rules out the mix within one layer; this rules it out across layers.
    ASSERT_TEXT(!anyDxtl || !anyConstant, "!anyDxtl || !anyConstant");
    shader->m_flags = IGrMaterialMapFlags(materialFlags, sortOrder);
    CGrLayeredShader* shared = Share(shader, [](CGrLayeredShader* s) { s->Register(); });
    return IGrMaterialMake(set, shared, materialFlags, sortOrder);
}

HGrMaterial GrMaterialCreateStaged(unsigned passCount, const int bufferOp[], const unsigned stageCount[],
                                   unsigned stageTotalCount, const int texArgs[], const HGrTexture textures[],
                                   const int texColorOp[], const int texAlphaOp[], const uint32_t texFlags[],
                                   const int texArrays[], const int texTransforms[], uint32_t materialFlags,
                                   unsigned sortOrder) {
    ASSERT(passCount);
    ASSERT(bufferOp);
    ASSERT(stageCount);
    ASSERT(stageTotalCount);
    ASSERT_TEXT(textures, "texture");
    ASSERT(texColorOp);
    ASSERT(texAlphaOp);
    ASSERT(sortOrder < GR_SORTS);
    if (!passCount || !bufferOp || !stageCount || !stageTotalCount || !textures || !texColorOp || !texAlphaOp)
        return nullptr;
    unsigned sum = 0;
    for (unsigned p = 0; p < passCount; ++p)
        sum += stageCount[p];
    // The loops below walk the per-stage arrays by the pass counts, while layerOf is filled by the
    // total, so the two must agree.
    ASSERT(sum == stageTotalCount);

    TArray<CGrIdObject*> objects;
    TArray<int> layerOf;
    for (unsigned i = 0; i < stageTotalCount; ++i) {
        CGrIdObject* texture = nullptr;
        if (textures[i]) {
            texture = IGrTextureFromHandle(textures[i]);
            ASSERT_TEXT(texture, "texturePtr[index]");
        }
        // Repeated textures take one place in the set, and a null handle gives -1. Textures A, B,
        // A, null make a set of A and B with layers 0, 1, 0, -1.
        int layer = -1;
        if (texture) {
            for (unsigned j = 0; j < objects.Count() && layer < 0; ++j)
                if (objects[j] == texture)
                    layer = (int)j;
            if (layer < 0)
                layer = (int)objects.Add(texture);
        }
        layerOf.Add(layer);
    }
    CGrTextureSet* set = IGrTextureSetGet(objects.Count(), objects.Ptr());

    CGrStagedShader* shader = new CGrStagedShader;
    unsigned at = 0;
    for (unsigned p = 0; p < passCount; ++p) {
        uint32_t passBits = 0;
        for (unsigned s = 0; s < stageCount[p]; ++s, ++at) {
            ASSERT(texColorOp[at] >= 0 && texColorOp[at] < GR_TEXOPS);
            ASSERT(texAlphaOp[at] >= 0 && texAlphaOp[at] < GR_TEXOPS);
            const int texArray = texArrays ? texArrays[at] : 0;
            uint32_t flags = StageFlags((texFlags ? texFlags[at] : 0) | passBits, texArray);
            if (texColorOp[at] == GR_TEXOP_BUMP_ENV || texAlphaOp[at] == GR_TEXOP_BUMP_ENV)
                flags |= GR_TEXFLAG_BUMP;
            // Pass-wide bits found on a stage carry over to the later stages of the pass and to
            // its closing entry; earlier stages are not changed.
            passBits |= flags & GR_TEXFLAG_PASS_BITS;
            const int transform = (flags & GR_TEXFLAG_TRANSFORM) ? (texTransforms ? texTransforms[at] : 0) : -1;
            shader->m_stages.Add(GrStageDef{texArgs ? texArgs[at] : 0, texColorOp[at], texAlphaOp[at], (int32_t)flags,
                                            layerOf[at], texArray, transform, {-1, -1}});
        }
        int op = bufferOp[p];
        ASSERT(op >= 0 && op < GR_TEXOPS);
        // The six reversed ops must stay consecutive and in this order, as the offset from the
        // first is the index. The third one, at offset 2, becomes op 4.
        static const int FORWARD[6] = {1, 2, 4, 5, 7, 8};
        if (op >= GR_TEXOP_REV_LOAD_ALPHA_TEST_INV && op <= GR_TEXOP_REV_BLEND_ALPHA)
            op = FORWARD[op - GR_TEXOP_REV_LOAD_ALPHA_TEST_INV];
        // GR_TEXOPS is past every real op, and the assertions above keep texture stages below it,
        // so it marks the closing entry without doubt.
        shader->m_stages.Add(GrStageDef{INT_MAX, op, GR_TEXOPS, (int32_t)passBits, -1, INT_MAX, INT_MAX, {-1, -1}});
        shader->m_stageCount.Add(stageCount[p] + 1);
    }
    shader->m_flags = IGrMaterialMapFlags(materialFlags, sortOrder);
    CGrStagedShader* shared = Share(shader, RegisterStaged);
    return IGrMaterialMake(set, shared, materialFlags, sortOrder);
}

HGrMaterial GrMaterialCreateFromProgram(unsigned count, const HGrMaterialProgram pixelProgram[],
                                        const HGrMaterialProgram secondProgram[], const unsigned textureCount[],
                                        const HGrTexture textures[], const uint32_t texFlags[],
                                        const int texArrays[], const int texTransforms[], const int frameBlend[],
                                        uint32_t materialFlags, unsigned sortOrder) {
    ASSERT(count);
    ASSERT(pixelProgram);
    ASSERT(textureCount);
    ASSERT(frameBlend);
    ASSERT(sortOrder < GR_SORTS);
    if (!count || !pixelProgram || !textureCount || !frameBlend)
        return nullptr;
    unsigned total = 0;
    for (unsigned i = 0; i < count; ++i)
        total += textureCount[i];
    // Passes without any texture are allowed, and then textures may be null.
    ASSERT_TEXT(!total || textures, "texture");
    TArray<CGrIdObject*> objects;
    IGrMaterialGetTextures(total, textures, &objects, "texturePtr[index]");
    CGrTextureSet* set = IGrTextureSetGet(total, objects.Ptr());

    CGrProgramShader* shader = new CGrProgramShader;
    unsigned at = 0;
    for (unsigned i = 0; i < count; ++i) {
        for (unsigned t = 0; t < textureCount[i]; ++t, ++at) {
            const int texArray = texArrays ? texArrays[at] : 0;
            const uint32_t flags = StageFlags(texFlags ? texFlags[at] : 0, texArray);
            const int transform = (flags & GR_TEXFLAG_TRANSFORM) ? (texTransforms ? texTransforms[at] : 0) : -1;
            // Every texture stage has the same args and ops here; what is done with the samples is
            // up to the programs. The layer is the running texture index, with repeats kept.
            shader->m_stages.Add(GrStageDef{GR_STAGEARG_COLOR1_TEXTURE | GR_STAGEARG_ALPHA1_TEXTURE, GR_TEXOP_LOAD,
                                            GR_TEXOP_KEEP, (int32_t)flags, (int)at, texArray, transform, {-1, -1}});
        }
        CGrMaterialProgram* pixel = IGrMaterialProgramFromHandle(pixelProgram[i]);
        // A pixel program is required for each pass, since its id is read below; the second may be
        // absent for single passes or altogether.
        ASSERT(pixel);
        CGrMaterialProgram* second = secondProgram ? IGrMaterialProgramFromHandle(secondProgram[i]) : nullptr;
        ASSERT_TEXT(frameBlend[i] >= 0 && frameBlend[i] < GR_TEXOPS, "stage->colorOp < GR_TEXOPS");
        shader->m_stages.Add(GrStageDef{INT_MAX, frameBlend[i], GR_TEXOPS, 0, -1, INT_MAX, INT_MAX,
                                        {pixel->GetId(), second ? second->GetId() : -1}});
        shader->m_stageCount.Add(textureCount[i] + 1);
        // The shader's own references, which its destructor releases, so the programs live at
        // least as long as it does.
        pixel->AddRef();
        shader->m_programs.Add(pixel);
        if (second)
            second->AddRef();
        shader->m_programs.Add(second);
        shader->m_textureCount.Add(textureCount[i]);
    }
    // GR_SHADER_SECOND_PROGRAMS depends on whether the array was given, even if all its handles
    // are null.
    shader->m_flags = (IGrMaterialMapFlags(materialFlags, sortOrder) & 0x2381b9fe) | GR_SHADER_PROGRAMS |
                      (secondProgram ? GR_SHADER_SECOND_PROGRAMS : 0) | ProgramClaims(materialFlags);
    CGrProgramShader* shared = Share(shader, RegisterProgram);
    return IGrMaterialMake(set, shared, materialFlags, sortOrder);
}
