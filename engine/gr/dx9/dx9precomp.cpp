#include "engine/gr/dx9/dx9precomp.h"

#include <bit>
#include <vector>

#include "base/os/win32/core/ederror.h"
#include "base/rtl/endian.h"
#include "base/rtl/log.h"
#include "engine/gr/dx9/dx9state.h"
#include "engine/gr/dx9/dx9test.h"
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
// Shader entry: compiled shader data (the shader cache reads its layout) whose unread first word is the id.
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

// What the rest of this file takes from a chunk, in native values. Only the
// reader below knows the chunk's layout.
struct ChunkBlock {
    int32_t layer;  // of the material's textures, -1 none
    TArray<uint32_t> words;
};
struct ChunkPass {
    TArray<uint32_t> renderBlock;
    unsigned samplerCount, textureCount;
    uint32_t samplers[SHADER_MAX_STAGES];  // block indexes
    int32_t codes[SHADER_MAX_STAGES];
    uint32_t slots[SHADER_MAX_STAGES];
    uint32_t pixel, vertex;  // shader indexes; vertex NONE: generated
    uint32_t keyFlags, flags;
};
struct ChunkTechnique {
    char initial;  // of its name
    uint32_t psVersion, vsVersion;
    TArray<ChunkPass> passes;
};
struct ChunkData {
    TArray<ChunkBlock> blocks;
    TArray<uint32_t> shaders;  // each entry's offset in the chunk
    TArray<ChunkTechnique> techniques;
};

// What the device and the material allow.
struct ChunkLimits {
    unsigned vsRegisters;  // vertex shaders name constants below
    unsigned layerCount;   // samplers name textures below
};

// The key flags a generated vertex shader takes, and the coordinate codes it
// has a case for: sources 0-13 and at most two into colour outputs.
const uint32_t KEY_FLAGS = 0x1F;
const uint32_t CODE_SOURCE = 0xF, CODE_SOURCES = 14, CODE_TO_COLOR = 0x20000;
const unsigned COLOR_OUTPUTS = 2;

// Reads the whole chunk and checks every record, table, block, shader and
// name its offsets reach, every id and index against what its place needs,
// and every value the draw reads against what it handles.
class CChunkReader {
public:
    CChunkReader(const CChunk& c, const ChunkLimits& limits) : m_c(c), m_limits(limits) {}

    bool Read(ChunkData* out) {
        if (m_c.Bytes() < HEADER_BYTES || m_c.U32(0) != DX9_CHUNK_SHADERS || m_c.U32(4) != m_c.Bytes() - 8)
            return false;
        m_data = out;
        return Records(H_BLOCK_COUNT, H_BLOCK_TABLE, &out->blocks, &CChunkReader::Block) &&
               Records(H_SHADER_COUNT, H_SHADER_TABLE, &out->shaders, &CChunkReader::Shader) &&
               Records(H_TECH_COUNT, H_TECH_TABLE, &out->techniques, &CChunkReader::Technique);
    }

private:
    // A count and the offset of its table, one offset to each record; every
    // record read in table order.
    template <class T>
    bool Records(uint32_t countField, uint32_t tableField, TArray<T>* out,
                 bool (CChunkReader::*read)(uint32_t at, T* record)) {
        const uint32_t count = m_c.U32(countField);
        uint32_t table = 0;
        if (count && !m_c.Target(tableField, 4ull * count, &table))
            return false;
        out->SetCount(count);
        for (unsigned i = 0; i < count; ++i)
            if (!(this->*read)(m_c.Resolve(table + 4 * i), &(*out)[i]))
                return false;
        return true;
    }

    bool Block(uint32_t at, ChunkBlock* out) {
        if (!m_c.Fits(at, BLOCK_BYTES))
            return false;
        out->layer = (int32_t)m_c.U32(at + B_LAYER);
        if (out->layer != -1 && (out->layer < 0 || (unsigned)out->layer >= m_limits.layerCount))
            return false;
        const uint32_t words = m_c.U32(at + B_WORDS);
        if (!words)
            return true;
        uint32_t wordsAt;
        if (!m_c.Target(at + B_WORDS_AT, 4ull * words, &wordsAt))
            return false;
        m_c.Words(wordsAt, words, &out->words);
        return Dx9SamplerBlockIsSound(out->words.Ptr(), out->words.Count());
    }

    // Its kind, the version token's upper half >> 8 (0xFF pixel, 0xFE vertex), joins m_kinds.
    bool Shader(uint32_t at, uint32_t* out) {
        uint32_t version;
        TArray<uint32_t> constants;
        if (!m_c.Fits(at, DX9_SHADER_DATA_HEADER) || m_c.U32(at) != AMAT_DATA_CHUNK_SHADER ||
            !Dx9ShaderDataRead(m_c.Ptr(at), m_c.Bytes() - at, &version, &constants))
            return false;
        const unsigned registers = version >> 16 == VERSION_PIXEL ? PixelRegisters(version) : m_limits.vsRegisters;
        for (uint32_t desc : constants) {
            const unsigned reg = desc & 0xFFFF, count = desc >> 16;
            if (!count || reg + count > registers)
                return false;
        }
        *out = at;
        m_kinds.push_back((uint8_t)(version >> 16 & 0xFF));
        return true;
    }

    bool IsShader(uint32_t index, uint32_t version) const {
        return index < m_kinds.size() && m_kinds[index] == (version & 0xFF);
    }

    // Whether a generated vertex shader has a case for each code.
    static bool GeneratorTakes(const int32_t codes[], unsigned count) {
        unsigned toColor = 0;
        for (unsigned t = 0; t < count; ++t) {
            const uint32_t code = (uint32_t)codes[t];
            if (code == DX9_TEXGEN_NONE)
                continue;
            if ((code & CODE_SOURCE) >= CODE_SOURCES)
                return false;
            toColor += (code & CODE_TO_COLOR) != 0;
        }
        return toColor <= COLOR_OUTPUTS;
    }

    bool Pass(uint32_t at, ChunkPass* out) {
        if (!m_c.Fits(at, PASS_BYTES) || m_c.U32(at) != AMAT_DATA_CHUNK_PASS)
            return false;
        uint32_t target;
        if (const uint32_t words = m_c.U32(at + P_RS_WORDS)) {
            if (!m_c.Target(at + P_RS_AT, 4ull * words, &target))
                return false;
            m_c.Words(target, words, &out->renderBlock);
            if (!Dx9RenderBlockIsSound(out->renderBlock.Ptr(), out->renderBlock.Count()))
                return false;
        }
        // The state cache holds as many samplers and stages as passes may use.
        out->samplerCount = m_c.U32(at + P_SAMPLERS);
        if (out->samplerCount) {
            if (out->samplerCount > SHADER_MAX_STAGES ||
                !m_c.Target(at + P_SAMPLERS_AT, 4ull * out->samplerCount, &target))
                return false;
            for (unsigned s = 0; s < out->samplerCount; ++s)
                if ((out->samplers[s] = m_c.U32(target + 4 * s)) >= m_data->blocks.Count())
                    return false;
        }
        out->pixel = m_c.U32(at + P_PIXEL);
        out->vertex = m_c.U32(at + P_VERTEX);
        if (!IsShader(out->pixel, VERSION_PIXEL))
            return false;
        if (out->vertex >= m_kinds.size())
            out->vertex = NONE;
        else if (!IsShader(out->vertex, VERSION_VERTEX))
            return false;
        out->textureCount = m_c.U32(at + P_TEXTURES);
        if (out->textureCount) {
            uint32_t codes, slots;
            if (out->textureCount > SHADER_MAX_STAGES ||
                !m_c.Target(at + P_CODES_AT, 4ull * out->textureCount, &codes) ||
                !m_c.Target(at + P_SLOTS_AT, 4ull * out->textureCount, &slots))
                return false;
            for (unsigned t = 0; t < out->textureCount; ++t) {
                out->codes[t] = (int32_t)m_c.U32(codes + 4 * t);
                out->slots[t] = m_c.U32(slots + 4 * t);
            }
        }
        if (out->vertex == NONE && !GeneratorTakes(out->codes, out->textureCount))
            return false;
        out->keyFlags = m_c.U32(at + P_KEY_FLAGS);
        out->flags = m_c.U32(at + P_FLAGS);
        return !(out->keyFlags & ~KEY_FLAGS);
    }

    bool Technique(uint32_t at, ChunkTechnique* out) {
        if (!m_c.Fits(at, TECH_BYTES) || m_c.U32(at) != AMAT_DATA_CHUNK_TECHNIQUE ||
            !m_c.String(at + T_NAME_AT, 0, m_c.Bytes()))
            return false;
        out->initial = (char)*m_c.Ptr(m_c.Resolve(at + T_NAME_AT));
        out->psVersion = m_c.U16(at + T_PS_VERSION);
        out->vsVersion = m_c.U16(at + T_VS_VERSION);
        return Records(at + T_PASSES, at + T_PASSES_AT, &out->passes, &CChunkReader::Pass);
    }

    const CChunk& m_c;
    ChunkLimits m_limits;
    const ChunkData* m_data = nullptr;  // what is read so far
    std::vector<uint8_t> m_kinds;       // of each shader read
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

    unsigned ChooseTechnique(const ChunkData& chunk) const;
    bool PreparePass(const CChunk& c, const ChunkData& chunk, const ChunkPass& data, uint32_t shaderFlags,
                     unsigned transformCount, const int transforms[], Pass* pass);
    int CacheId(const CChunk& c, const ChunkData& chunk, unsigned index);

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

unsigned CDxPrecompShader::ChooseTechnique(const ChunkData& chunk) const {
    const unsigned level = m_context->shaderLevel;
    if (!level)
        return NONE;
    const uint32_t psVersion = m_context->adapter.psVersion & 0xFFFF, vsVersion = m_context->adapter.vsVersion & 0xFFFF;
    unsigned fallback = NONE;
    for (unsigned i = 0; i < chunk.techniques.Count(); ++i) {
        const ChunkTechnique& t = chunk.techniques[i];
        if (t.psVersion > psVersion || t.vsVersion > vsVersion)
            continue;
        fallback = i;
        switch (t.initial) {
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

int CDxPrecompShader::CacheId(const CChunk& c, const ChunkData& chunk, unsigned index) {
    while (m_cacheIds.Count() <= index)
        m_cacheIds.Add(-1);
    int& id = m_cacheIds[index];
    if (id < 0) {
        const uint32_t at = chunk.shaders[index];
        id = Dx9ShaderCacheAddShader(m_cache, c.Ptr(at), c.Bytes() - at);
        ASSERT(id >= 0);  // the chunk was read whole
    }
    return id;
}

bool CDxPrecompShader::PreparePass(const CChunk& c, const ChunkData& chunk, const ChunkPass& data,
                                   uint32_t shaderFlags, unsigned transformCount, const int transforms[],
                                   Pass* pass) {
    const uint32_t flags = data.flags;
    pass->flags = flags;
    if (shaderFlags & SHADER_CULL_CCW)
        pass->cull = D3DCULL_CCW;
    else if (shaderFlags & SHADER_CULL_CW)
        pass->cull = D3DCULL_CW;
    else if (shaderFlags & SHADER_CULL_NONE)
        pass->cull = D3DCULL_NONE;
    else
        pass->cull = flags & DX9_PASS_CULL_CCW ? D3DCULL_CCW : flags & DX9_PASS_CULL_CW ? D3DCULL_CW : D3DCULL_NONE;

    const unsigned samplers = data.samplerCount;
    pass->samplerCount = samplers;
    const unsigned anisotropy = ForcedAnisotropy(m_context);
    pass->samplerProgram.Add(samplers);
    for (unsigned s = 0; s < samplers; ++s)
        pass->samplerProgram.Add(0);
    for (unsigned s = 0; s < samplers; ++s) {
        const ChunkBlock& block = chunk.blocks[data.samplers[s]];
        pass->samplerLayers[s] = block.layer;
        pass->samplerProgram[1 + s] = pass->samplerProgram.Count();
        AppendSamplerBlock(block.words.Ptr(), block.words.Count(), anisotropy, &pass->samplerProgram);
    }

    pass->textureCount = data.textureCount;
    for (unsigned t = 0; t < data.textureCount; ++t) {
        pass->coordCodes[t] = data.codes[t];
        const uint32_t slot = data.slots[t];
        const unsigned index = slot & 0xFF;
        pass->transforms[t] = slot == 0xFFFFFFFF || index >= transformCount
                                  ? -1
                                  : transforms[index] + (slot & SLOT_BUMP ? (int)SLOT_BUMP : 0);
    }

    // The cull mode joins the pass's render block: a repeated pass then sends nothing.
    CDxStateBlock render(CDxStateBlock::RENDER);
    if (data.renderBlock.Count()) {
        const uint32_t* block = data.renderBlock.Ptr();
        const uint32_t* value = block + 2;
        for (unsigned w = 0; w < 2; ++w)
            for (uint32_t bits = block[w]; bits; bits &= bits - 1)
                render.Set(w * 32 + std::countr_zero(bits), *value++);
    }
    render.Set(D3DRS_CULLMODE, pass->cull);
    render.Append(&pass->renderBlock);

    pass->keyFlags = data.keyFlags | (shaderFlags & SHADER_KEY_HALVED ? KEY_HALVED : 0);
    pass->pixelShader = CacheId(c, chunk, data.pixel);
    pass->vertexShader = data.vertex != NONE ? CacheId(c, chunk, data.vertex) : -1;
    // Tokens that pass validation may still be refused by the runtime: that
    // is bad content, not a broken device.
    const Dx9ConstMap* map;
    return Dx9ShaderCacheGetPixelShader(m_cache, &map, pass->pixelShader) &&
           (pass->vertexShader < 0 ||
            Dx9ShaderCacheGetVertexShader(m_cache, &map, pass->vertexShader, 0, 0, 0, nullptr, 0));
}

bool CDxPrecompShader::Create() {
    uint32_t shaderFlags = 0;
    unsigned transformCount = 0, textureCount = 0, bytes = 0;
    const int* transforms = nullptr;
    const uint8_t* data = g_dx9Services.programGetBinary(m_shaderId, "DX9S", &shaderFlags, &transformCount,
                                                         &transforms, &textureCount, &bytes);
    if (!data)
        return false;
    const CChunk c(data, bytes);
    // Bad content falls back to the fixed-function passes instead of
    // stopping the program. Without hardware vertex shaders they run in
    // software, with 256 registers at least.
    const ChunkLimits limits = {m_context->adapter.vsConstants ? m_context->adapter.vsConstants : 256, textureCount};
    ChunkData chunk;
    if (!CChunkReader(c, limits).Read(&chunk)) {
        LogPrintf(LOG_ERROR, "Invalid shader data for %u.", (unsigned)m_shaderId);
        return false;
    }
    const unsigned technique = ChooseTechnique(chunk);
    if (technique == NONE)
        return false;
    m_cache = Dx9ShaderCacheOf(m_context);
    const TArray<ChunkPass>& passes = chunk.techniques[technique].passes;
    m_passes.SetCount(passes.Count());
    for (unsigned p = 0; p < passes.Count(); ++p) {
        if (!PreparePass(c, chunk, passes[p], shaderFlags, transformCount, transforms, &m_passes[p])) {
            LogPrintf(LOG_ERROR, "Invalid shader data for %u.", (unsigned)m_shaderId);
            m_passes.SetCount(0);
            return false;
        }
    }
    if (!passes.Count())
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

bool Dx9PrecompValidate(const uint8_t* chunk, unsigned bytes, unsigned vsRegisters, unsigned layerCount) {
    ChunkData data;
    return CChunkReader(CChunk(chunk, bytes), {vsRegisters, layerCount}).Read(&data);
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
