#include "engine/gr/dx9/dx9precomp.h"

#include <bit>
#include <vector>

#include "base/os/win32/core/ederror.h"
#include "base/rtl/endian.h"
#include "base/rtl/log.h"
#include "engine/gr/dx9/dx9state.h"
#include "engine/gr/dx9/dx9vshader.h"
#include "engine/gr/grddi.h"
#include "engine/gr/grdevice.h"

namespace {

const unsigned NONE = 0xFFFFFFFF;

// Chunk header.
const uint32_t H_BLOCK_COUNT = 8, H_BLOCK_TABLE = 12, H_SHADER_COUNT = 16, H_SHADER_TABLE = 20, H_TECH_COUNT = 24,
               H_TECH_TABLE = 28, HEADER_BYTES = 32;
// State-block descriptor.
const uint32_t B_LAYER = 0, B_WORDS = 4, B_WORDS_AT = 8, BLOCK_BYTES = 12;
// Shader entry: compiled shader data behind its id.
const uint32_t S_TOKENS_AT = 12, S_CONSTS = 16, S_CONSTS_AT = 20;
// Technique.
const uint32_t T_NAME_AT = 8, T_PASSES = 16, T_PASSES_AT = 20, T_PS_VERSION = 24, T_VS_VERSION = 26, TECH_BYTES = 28;
// Pass.
const uint32_t P_RS_WORDS = 8, P_RS_AT = 12, P_SAMPLERS = 16, P_SAMPLERS_AT = 20, P_PIXEL = 24, P_VERTEX = 28,
               P_TEXTURES = 32, P_CODES_AT = 36, P_SLOTS_AT = 40, P_KEY_FLAGS = 44, P_FLAGS = 48, PASS_BYTES = 52;

const uint32_t VERSION_PIXEL = 0xFFFF, VERSION_VERTEX = 0xFFFE;
const uint32_t CODE_PROJECTED = 0x100;
const uint32_t SLOT_BUMP = 0x100;
const uint32_t SHADER_CULL_CCW = 0x4, SHADER_CULL_CW = 0x8, SHADER_CULL_NONE = 0x10;
const uint32_t SHADER_KEY_HALVED = 0x1000;
const uint32_t KEY_HALVED = 0x10;

// A chunk's bytes. Offsets count from the field that holds them and wrap as
// 32-bit addresses do, so a record may also point back.
class CChunk {
public:
    CChunk(const uint8_t* data, unsigned bytes) : m_data(data), m_bytes(bytes) {}
    unsigned Bytes() const { return m_bytes; }
    uint32_t U32(uint32_t at) const { return LeGet32(m_data + at); }
    uint32_t U16(uint32_t at) const { return LeGet16(m_data + at); }
    const uint8_t* Ptr(uint32_t at) const { return m_data + at; }
    uint32_t Resolve(uint32_t field) const { return field + U32(field); }

    // `need` bytes from at lie inside [lo, hi).
    static bool Within(uint32_t at, uint64_t need, uint32_t lo, uint32_t hi) {
        return at >= lo && at <= hi && need <= hi - at;
    }
    bool Fits(uint32_t at, uint64_t need) const { return Within(at, need, 0, m_bytes); }
    // The target of the offset at field, with need bytes inside [lo, hi).
    bool Target(uint32_t field, uint64_t need, uint32_t* at, uint32_t lo, uint32_t hi) const {
        *at = Resolve(field);
        return Within(*at, need, lo, hi);
    }
    bool Target(uint32_t field, uint64_t need, uint32_t* at) const { return Target(field, need, at, 0, m_bytes); }
    // A zero-terminated string at the target of field that ends before hi.
    bool String(uint32_t field, uint32_t lo, uint32_t hi) const {
        uint32_t at;
        if (!Target(field, 1, &at, lo, hi))
            return false;
        return memchr(m_data + at, 0, hi - at) != nullptr;
    }
    // Little-endian words into native ones.
    void Words(uint32_t at, unsigned count, TArray<uint32_t>* out) const {
        for (unsigned i = 0; i < count; ++i)
            out->Add(U32(at + 4 * i));
    }

private:
    const uint8_t* m_data;
    unsigned m_bytes;
};

// The registers a shader model has for float constants: a compiled shader
// that names more would fail its constant uploads.
unsigned PixelRegisters(uint32_t versionToken) {
    const unsigned major = versionToken >> 8 & 0xFF;
    return major >= 3 ? 224 : major == 2 ? 32 : 8;
}

struct Validator {
    const CChunk& c;
    unsigned vsRegisters;
    unsigned blockCount, shaderCount;
    uint32_t blockTable, shaderTable;
    std::vector<uint8_t> shaderKinds;  // the version token's upper half >> 8: 0xFF pixel, 0xFE vertex

    bool Block(unsigned i) const {
        const uint32_t at = c.Resolve(blockTable + 4 * i);
        if (!c.Fits(at, BLOCK_BYTES))
            return false;
        const uint32_t words = c.U32(at + B_WORDS);
        if (!words)
            return true;
        uint32_t wordsAt;
        if (!c.Target(at + B_WORDS_AT, 4ull * words, &wordsAt))
            return false;
        TArray<uint32_t> block;
        c.Words(wordsAt, words, &block);
        return Dx9SamplerBlockIsSound(block.Ptr(), block.Count());
    }

    bool Shader(unsigned i) {
        const uint32_t at = c.Resolve(shaderTable + 4 * i);
        if (!c.Fits(at, DX9_SHADER_DATA_HEADER) || c.U32(at) != AMAT_DATA_CHUNK_SHADER ||
            !Dx9ShaderDataIsSound(c.Ptr(at), c.Bytes() - at))
            return false;
        const uint32_t version = c.U32(c.Resolve(at + S_TOKENS_AT));
        const uint32_t kind = version >> 16;
        const unsigned registers = kind == VERSION_PIXEL ? PixelRegisters(version) : vsRegisters;
        const uint32_t descAt = c.Resolve(at + S_CONSTS_AT);
        for (unsigned k = 0; k < c.U32(at + S_CONSTS); ++k) {
            const uint32_t desc = c.U32(descAt + 4 * k);
            const unsigned reg = desc & 0xFFFF, count = desc >> 16;
            if (!count || reg + count > registers)
                return false;
        }
        shaderKinds[i] = (uint8_t)(kind & 0xFF);
        return true;
    }

    bool Pass(uint32_t at) const {
        if (!c.Fits(at, PASS_BYTES) || c.U32(at) != AMAT_DATA_CHUNK_PASS)
            return false;
        uint32_t target;
        if (const uint32_t words = c.U32(at + P_RS_WORDS)) {
            if (!c.Target(at + P_RS_AT, 4ull * words, &target))
                return false;
            TArray<uint32_t> block;
            c.Words(target, words, &block);
            if (!Dx9RenderBlockIsSound(block.Ptr(), block.Count()))
                return false;
        }
        // The state cache holds as many samplers and stages as passes may use.
        if (const uint32_t samplers = c.U32(at + P_SAMPLERS)) {
            if (samplers > SHADER_MAX_STAGES || !c.Target(at + P_SAMPLERS_AT, 4ull * samplers, &target))
                return false;
            for (unsigned s = 0; s < samplers; ++s)
                if (c.U32(target + 4 * s) >= blockCount)
                    return false;
        }
        const uint32_t pixel = c.U32(at + P_PIXEL), vertex = c.U32(at + P_VERTEX);
        if (pixel >= shaderCount || shaderKinds[pixel] != (VERSION_PIXEL & 0xFF))
            return false;
        if (vertex < shaderCount && shaderKinds[vertex] != (VERSION_VERTEX & 0xFF))
            return false;
        if (const uint32_t textures = c.U32(at + P_TEXTURES)) {
            if (textures > SHADER_MAX_STAGES || !c.Target(at + P_CODES_AT, 4ull * textures, &target) ||
                !c.Target(at + P_SLOTS_AT, 4ull * textures, &target))
                return false;
        }
        return true;
    }

    bool Technique(uint32_t at) const {
        if (!c.Fits(at, TECH_BYTES) || c.U32(at) != AMAT_DATA_CHUNK_TECHNIQUE || !c.String(at + T_NAME_AT, 0, c.Bytes()))
            return false;
        const uint32_t passes = c.U32(at + T_PASSES);
        uint32_t table;
        if (passes && !c.Target(at + T_PASSES_AT, 4ull * passes, &table))
            return false;
        for (unsigned p = 0; p < passes; ++p)
            if (!Pass(c.Resolve(table + 4 * p)))
                return false;
        return true;
    }

    bool Run() {
        if (c.Bytes() < HEADER_BYTES || c.U32(0) != DX9_CHUNK_SHADERS || c.U32(4) != c.Bytes() - 8)
            return false;
        blockCount = c.U32(H_BLOCK_COUNT);
        shaderCount = c.U32(H_SHADER_COUNT);
        const uint32_t techniques = c.U32(H_TECH_COUNT);
        uint32_t techTable = 0;
        if ((blockCount && !c.Target(H_BLOCK_TABLE, 4ull * blockCount, &blockTable)) ||
            (shaderCount && !c.Target(H_SHADER_TABLE, 4ull * shaderCount, &shaderTable)) ||
            (techniques && !c.Target(H_TECH_TABLE, 4ull * techniques, &techTable)))
            return false;
        for (unsigned i = 0; i < blockCount; ++i)
            if (!Block(i))
                return false;
        shaderKinds.assign(shaderCount, 0);
        for (unsigned i = 0; i < shaderCount; ++i)
            if (!Shader(i))
                return false;
        for (unsigned i = 0; i < techniques; ++i)
            if (!Technique(c.Resolve(techTable + 4 * i)))
                return false;
        return true;
    }
};

// The anisotropy level the device forces on samplers, 0 for none.
unsigned ForcedAnisotropy(const Dx9Context* context) {
    if (Dx9GetMetricOr(context, GR_METRIC_TEXTURE_FILTER, 0) != 1)
        return 0;
    const int caps = Dx9GetMetricOr(context, GR_METRIC_CAPS, 0);
    return caps & 0x8 ? 16 : caps & 0x4 ? 8 : caps & 0x2 ? 4 : 0;
}

// A sampler block as the pass keeps it: forced anisotropy goes in, unless the
// block asks for point filtering or for more anisotropy itself.
void AppendSamplerBlock(const uint32_t* block, unsigned count, unsigned anisotropy, TArray<uint32_t>* out) {
    CDxStateBlock sampler(CDxStateBlock::SAMPLER);
    bool keep = !anisotropy;
    const uint32_t* value = block + 1;
    for (uint32_t bits = count ? block[0] : 0; bits; bits &= bits - 1) {
        const unsigned state = std::countr_zero(bits);
        const uint32_t v = *value++;
        sampler.Set(state, v);
        if ((state == D3DSAMP_MINFILTER && v == D3DTEXF_POINT) ||
            (state == D3DSAMP_MIPFILTER && (v == D3DTEXF_POINT || v == D3DTEXF_NONE)) ||
            (state == D3DSAMP_MAXANISOTROPY && v > anisotropy))
            keep = true;
    }
    if (!keep) {
        sampler.Set(D3DSAMP_MINFILTER, D3DTEXF_ANISOTROPIC);
        sampler.Set(D3DSAMP_MIPFILTER, D3DTEXF_LINEAR);
        sampler.Set(D3DSAMP_MAXANISOTROPY, anisotropy);
    }
    sampler.Append(out);
}

class CDxPrecompShader : public CDxShader {
public:
    CDxPrecompShader(Dx9Context* context, int shaderId) : m_context(context), m_shaderId(shaderId) {}
    ~CDxPrecompShader() override;

    // False when the shader has no technique that runs here.
    bool Create();
    void Apply(Dx9Context* context, unsigned pass, Dx9PassWords* words) const override;
    unsigned PassCount() const override { return m_passes.Count(); }
    void GetPassTextures(unsigned pass, Dx9PassVertex* out) const override;
    bool IsValid() const override { return m_technique != NONE; }
    unsigned Technique() const { return m_technique; }

private:
    struct Pass {
        uint32_t cull;
        int pixelShader;   // the shader cache's id
        int vertexShader;  // the shader cache's id, -1: generated
        uint32_t keyFlags;
        uint32_t flags;
        unsigned samplerCount, textureCount;
        int32_t samplerLayers[SHADER_MAX_STAGES];
        int32_t coordCodes[SHADER_MAX_STAGES];
        int32_t transforms[SHADER_MAX_STAGES];
        TArray<uint32_t> renderBlock;  // with the cull mode
        TArray<uint32_t> samplerProgram;  // count, word offsets, blocks
    };

    unsigned ChooseTechnique(const CChunk& c) const;
    bool PreparePass(const CChunk& c, uint32_t at, uint32_t shaderFlags, unsigned transformCount,
                     const int transforms[], Pass* pass);
    int CacheId(const CChunk& c, unsigned index);

    Dx9Context* m_context;
    int m_shaderId;
    unsigned m_technique = NONE;
    TArray<Pass> m_passes;
    Dx9ShaderCache* m_cache = nullptr;
    TArray<int> m_cacheIds;  // by the chunk's shader index, -1 until a pass uses it
};

CDxPrecompShader::~CDxPrecompShader() {
    // A pixel shader goes with its last id: the state cache must not keep it as the bound one.
    Dx9StateCache& state = m_context->stateCache;
    for (const Pass& pass : m_passes) {
        const Dx9ConstMap* map;
        if (m_context->device && state.pixelShaderBound &&
            state.pixelShader == Dx9ShaderCacheGetPixelShader(m_cache, &map, pass.pixelShader)) {
            DX9_CHECK(m_context->device->SetPixelShader(nullptr));
            state.pixelShaderBound = 0;
        }
    }
    for (int id : m_cacheIds)
        if (id >= 0)
            Dx9ShaderCacheReleaseShader(m_cache, id);
}

unsigned CDxPrecompShader::ChooseTechnique(const CChunk& c) const {
    const unsigned level = m_context->shaderLevel;
    if (!level)
        return NONE;
    const uint32_t psVersion = m_context->adapter.psVersion & 0xFFFF, vsVersion = m_context->adapter.vsVersion & 0xFFFF;
    const unsigned techniques = c.U32(H_TECH_COUNT);
    unsigned fallback = NONE;
    for (unsigned i = 0; i < techniques; ++i) {
        const uint32_t at = c.Resolve(c.Resolve(H_TECH_TABLE) + 4 * i);
        if (c.U16(at + T_PS_VERSION) > psVersion || c.U16(at + T_VS_VERSION) > vsVersion)
            continue;
        fallback = i;
        switch (*c.Ptr(c.Resolve(at + T_NAME_AT))) {
        case 'h':
            if (level >= 3)
                return i;
            break;
        case 'm':
            if (level >= 2)
                return i;
            break;
        case 'l':
            return i;
        default:
            LogPrintf(LOG_ERROR, "Invalid shader technique name for %u.", (unsigned)m_shaderId);
            return i;
        }
    }
    return fallback;
}

int CDxPrecompShader::CacheId(const CChunk& c, unsigned index) {
    while (m_cacheIds.Count() <= index)
        m_cacheIds.Add(-1);
    int& id = m_cacheIds[index];
    if (id < 0) {
        const uint32_t at = c.Resolve(c.Resolve(H_SHADER_TABLE) + 4 * index);
        id = Dx9ShaderCacheAddShader(m_cache, c.Ptr(at), c.Bytes() - at);
        ASSERT(id >= 0);  // the chunk was validated whole
    }
    return id;
}

bool CDxPrecompShader::PreparePass(const CChunk& c, uint32_t at, uint32_t shaderFlags, unsigned transformCount,
                                   const int transforms[], Pass* pass) {
    const uint32_t flags = c.U32(at + P_FLAGS);
    pass->flags = flags;
    if (shaderFlags & SHADER_CULL_CCW)
        pass->cull = D3DCULL_CCW;
    else if (shaderFlags & SHADER_CULL_CW)
        pass->cull = D3DCULL_CW;
    else if (shaderFlags & SHADER_CULL_NONE)
        pass->cull = D3DCULL_NONE;
    else
        pass->cull = flags & DX9_PASS_CULL_CCW ? D3DCULL_CCW : flags & DX9_PASS_CULL_CW ? D3DCULL_CW : D3DCULL_NONE;

    const unsigned samplers = c.U32(at + P_SAMPLERS);
    pass->samplerCount = samplers;
    const uint32_t blockTable = c.Resolve(H_BLOCK_TABLE);
    const uint32_t samplerList = samplers ? c.Resolve(at + P_SAMPLERS_AT) : 0;
    const unsigned anisotropy = ForcedAnisotropy(m_context);
    pass->samplerProgram.Add(samplers);
    for (unsigned s = 0; s < samplers; ++s)
        pass->samplerProgram.Add(0);
    for (unsigned s = 0; s < samplers; ++s) {
        const uint32_t block = c.Resolve(blockTable + 4 * c.U32(samplerList + 4 * s));
        pass->samplerLayers[s] = (int32_t)c.U32(block + B_LAYER);
        pass->samplerProgram[1 + s] = pass->samplerProgram.Count();
        TArray<uint32_t> words;
        if (const uint32_t count = c.U32(block + B_WORDS))
            c.Words(c.Resolve(block + B_WORDS_AT), count, &words);
        AppendSamplerBlock(words.Ptr(), words.Count(), anisotropy, &pass->samplerProgram);
    }

    const unsigned textures = c.U32(at + P_TEXTURES);
    pass->textureCount = textures;
    if (textures) {
        const uint32_t codes = c.Resolve(at + P_CODES_AT), slots = c.Resolve(at + P_SLOTS_AT);
        for (unsigned t = 0; t < textures; ++t) {
            pass->coordCodes[t] = (int32_t)c.U32(codes + 4 * t);
            const uint32_t slot = c.U32(slots + 4 * t);
            const unsigned index = slot & 0xFF;
            pass->transforms[t] = slot == 0xFFFFFFFF || index >= transformCount
                                      ? -1
                                      : transforms[index] + (slot & SLOT_BUMP ? (int)SLOT_BUMP : 0);
        }
    }

    // The cull mode joins the pass's render block: a repeated pass then sends nothing.
    CDxStateBlock render(CDxStateBlock::RENDER);
    if (const uint32_t words = c.U32(at + P_RS_WORDS)) {
        TArray<uint32_t> block;
        c.Words(c.Resolve(at + P_RS_AT), words, &block);
        const uint32_t* value = block.Ptr() + 2;
        for (unsigned w = 0; w < 2; ++w)
            for (uint32_t bits = block[w]; bits; bits &= bits - 1)
                render.Set(w * 32 + std::countr_zero(bits), *value++);
    }
    render.Set(D3DRS_CULLMODE, pass->cull);
    render.Append(&pass->renderBlock);

    pass->keyFlags = c.U32(at + P_KEY_FLAGS) | (shaderFlags & SHADER_KEY_HALVED ? KEY_HALVED : 0);
    pass->pixelShader = CacheId(c, c.U32(at + P_PIXEL));
    const uint32_t vertex = c.U32(at + P_VERTEX);
    pass->vertexShader = vertex < c.U32(H_SHADER_COUNT) ? CacheId(c, vertex) : -1;
    // Tokens that pass validation may still be refused by the runtime: that
    // is bad content, not a broken device.
    const Dx9ConstMap* map;
    return Dx9ShaderCacheGetPixelShader(m_cache, &map, pass->pixelShader) &&
           (pass->vertexShader < 0 ||
            Dx9ShaderCacheGetVertexShader(m_cache, &map, pass->vertexShader, 0, 0, 0, nullptr, 0));
}

bool CDxPrecompShader::Create() {
    uint32_t shaderFlags = 0;
    unsigned transformCount = 0, bytes = 0;
    const int* transforms = nullptr;
    const uint8_t* data =
        g_dx9Services.programGetBinary(m_shaderId, "DX9S", &shaderFlags, &transformCount, &transforms, &bytes);
    if (!data)
        return false;
    const CChunk c(data, bytes);
    // The ids inside the chunk are checked here too: bad content falls back
    // to the fixed-function passes instead of stopping the program.
    // Without hardware vertex shaders they run in software, with 256 registers at least.
    const unsigned vsRegisters = m_context->adapter.vsConstants ? m_context->adapter.vsConstants : 256;
    Validator validator{c, vsRegisters, 0, 0, 0, 0, {}};
    if (!validator.Run()) {
        LogPrintf(LOG_ERROR, "Invalid shader data for %u.", (unsigned)m_shaderId);
        return false;
    }
    const unsigned technique = ChooseTechnique(c);
    if (technique == NONE)
        return false;
    m_cache = Dx9ShaderCacheOf(m_context);
    const uint32_t at = c.Resolve(c.Resolve(H_TECH_TABLE) + 4 * technique);
    const unsigned passes = c.U32(at + T_PASSES);
    m_passes.SetCount(passes);
    for (unsigned p = 0; p < passes; ++p) {
        const uint32_t passAt = c.Resolve(c.Resolve(at + T_PASSES_AT) + 4 * p);
        if (!PreparePass(c, passAt, shaderFlags, transformCount, transforms, &m_passes[p])) {
            LogPrintf(LOG_ERROR, "Invalid shader data for %u.", (unsigned)m_shaderId);
            m_passes.SetCount(0);
            return false;
        }
    }
    if (!passes)
        return false;
    m_technique = technique;
    g_dx9Services.idSetResident(m_context->deviceIndex, DDI_MATERIAL_SHADER, m_shaderId);
    return true;
}

void CDxPrecompShader::Apply(Dx9Context* context, unsigned index, Dx9PassWords* words) const {
    ASSERT_TEXT(m_technique != NONE, "m_technique != (unsigned)-1");
    ASSERT_TEXT(index < m_passes.Count(), "index < technique->passCount");
    const Pass& pass = m_passes[index];
    const Dx9ConstMap* pixelConstants;
    IDirect3DPixelShader9* pixel = Dx9ShaderCacheGetPixelShader(m_cache, &pixelConstants, pass.pixelShader);
    words->coordCodes = pass.coordCodes;
    words->layers = pass.samplerLayers;
    words->transforms = pass.transforms;
    words->stageCount = pass.textureCount;
    words->samplerCount = pass.samplerCount;
    words->flags = pass.flags;
    words->usesDiffuse = 0;
    words->pixelConstants = pixelConstants->Ptr();
    words->pixelConstantCount = pixelConstants->Count() / 2;

    Dx9ApplyRenderBlock(context, pass.renderBlock.Ptr(), pass.renderBlock.Count());
    const uint32_t* program = pass.samplerProgram.Ptr();
    const uint32_t projected[2] = {1u << D3DTSS_TEXTURETRANSFORMFLAGS, D3DTTFF_PROJECTED}, empty = 0;
    for (unsigned s = 0; s < pass.samplerCount; ++s) {
        const bool isProjected = s < pass.textureCount && pass.coordCodes[s] != -1 &&
                                 ((uint32_t)pass.coordCodes[s] & CODE_PROJECTED);
        if (isProjected)
            Dx9ApplyStageBlock(context, s, projected, 2);
        else
            Dx9ApplyStageBlock(context, s, &empty, 1);
        const uint32_t* block = program + program[1 + s];
        Dx9ApplySamplerBlock(context, s, block, 1 + std::popcount(block[0]));
    }
    Dx9StateCache& cache = context->stateCache;
    if (!cache.pixelShaderBound || cache.pixelShader != pixel) {
        DX9_CHECK(context->device->SetPixelShader(pixel));
        cache.pixelShaderBound = 1;
        cache.pixelShader = pixel;
    }
    if (context->fogEnabled) {
        const uint32_t fog = pass.flags & DX9_PASS_FOG_BLACK  ? 0
                             : pass.flags & DX9_PASS_FOG_GREY ? 0xFF7F7F7F
                             : pass.flags & DX9_PASS_FOG_WHITE ? 0xFFFFFFFF
                                                               : context->fogColor;
        Dx9SetRenderStateCached(context, D3DRS_FOGCOLOR, fog);
    }
}

void CDxPrecompShader::GetPassTextures(unsigned index, Dx9PassVertex* out) const {
    ASSERT_TEXT(index < m_passes.Count(), "passIndex < m_passes.Count()");
    ASSERT_TEXT(m_technique != NONE, "m_technique != (unsigned)-1");
    const Pass& pass = m_passes[index];
    if (pass.vertexShader >= 0) {
        const Dx9ConstMap* constants;
        out->shader = Dx9ShaderCacheGetVertexShader(m_cache, &constants, pass.vertexShader, 0, 0, 0, nullptr, 0);
        out->constants = constants;
    } else {
        out->shader = nullptr;
        out->constants = nullptr;
    }
    out->keyFlags = pass.keyFlags;
    out->texCount = pass.textureCount;
    out->coordCodes = pass.coordCodes;
}

}  // namespace

bool Dx9PrecompValidate(const uint8_t* chunk, unsigned bytes, unsigned vsRegisters) {
    const CChunk c(chunk, bytes);
    Validator validator{c, vsRegisters, 0, 0, 0, 0, {}};
    return validator.Run();
}

CDxShader* IDxPrecompCreate(Dx9Context* context, int shaderId) {
    CDxPrecompShader* shader = new CDxPrecompShader(context, shaderId);
    if (!shader->Create()) {
        delete shader;
        return nullptr;
    }
    return shader;
}

unsigned IDxPrecompTechnique(const CDxShader* shader) {
    return static_cast<const CDxPrecompShader*>(shader)->Technique();
}
