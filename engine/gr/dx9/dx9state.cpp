/*
 * Keeps the device's render, sampler and texture stage states in step with a cache, so that only
 * changes are sent. CDxStateBlock collects the states that differ from their defaults and Append
 * writes them as a block: mask words, then one value per set bit, lowest state first. ApplyBlock
 * compares such a block with the cache, sends the differences and puts states the block lacks back
 * to their defaults. This rests on one rule: a clear bit in a cache mask means the device holds
 * the default, a set bit that it holds the cached value. Dx9ResetStateDefaults establishes that
 * rule.
 */
#include "engine/gr/dx9/dx9state.h"

#include <bit>

#include "base/os/win32/core/ederror.h"
#include "base/rtl/log.h"
#include "engine/gr/dx9/dx9context.h"

namespace {

struct StateDefault {
    unsigned state;
    uint32_t value;
};

// Serves both as the list that Dx9ResetStateDefaults sends and as the source of the lookup table.
// A render state missing here has no default, so a block with it is not sound and
// Dx9RenderStateDefault asserts on it.
const StateDefault RENDER_DEFAULTS[] = {
    {D3DRS_FILLMODE, D3DFILL_SOLID},         {D3DRS_ALPHATESTENABLE, 0},     {D3DRS_SRCBLEND, D3DBLEND_ONE},
    {D3DRS_DESTBLEND, D3DBLEND_ZERO},        {D3DRS_CULLMODE, D3DCULL_CCW},  {D3DRS_ALPHAREF, 0},
    {D3DRS_ALPHAFUNC, D3DCMP_ALWAYS},        {D3DRS_ALPHABLENDENABLE, 0},    {D3DRS_FOGCOLOR, 0},
    {D3DRS_STENCILPASS, D3DSTENCILOP_KEEP},  {D3DRS_STENCILFUNC, D3DCMP_ALWAYS},
};
const StateDefault SAMPLER_DEFAULTS[] = {
    {D3DSAMP_ADDRESSU, D3DTADDRESS_WRAP}, {D3DSAMP_ADDRESSV, D3DTADDRESS_WRAP}, {D3DSAMP_MAGFILTER, D3DTEXF_POINT},
    {D3DSAMP_MINFILTER, D3DTEXF_POINT},   {D3DSAMP_MIPFILTER, D3DTEXF_NONE},     {D3DSAMP_MIPMAPLODBIAS, 0},
    {D3DSAMP_MAXANISOTROPY, 1},
};
// Stage 0 and the other stages.
struct StageDefault {
    unsigned state;
    uint32_t first, other;
};
// Stage 0 starts out showing its texture while the others are disabled, hence two columns of
// defaults.
const StageDefault STAGE_DEFAULTS[] = {
    {D3DTSS_COLOROP, D3DTOP_MODULATE, D3DTOP_DISABLE},
    {D3DTSS_COLORARG1, D3DTA_TEXTURE, D3DTA_TEXTURE},
    {D3DTSS_COLORARG2, D3DTA_CURRENT, D3DTA_CURRENT},
    {D3DTSS_ALPHAOP, D3DTOP_SELECTARG1, D3DTOP_DISABLE},
    {D3DTSS_ALPHAARG1, D3DTA_TEXTURE, D3DTA_TEXTURE},
    {D3DTSS_ALPHAARG2, D3DTA_CURRENT, D3DTA_CURRENT},
    {D3DTSS_BUMPENVMAT00, 0, 0},
    {D3DTSS_BUMPENVMAT01, 0, 0},
    {D3DTSS_BUMPENVMAT10, 0, 0},
    {D3DTSS_BUMPENVMAT11, 0, 0},
    {D3DTSS_TEXCOORDINDEX, 0, 0},  // the stage's own number
    {D3DTSS_TEXTURETRANSFORMFLAGS, 0, 0},
};

// The default lists spread out by state number for direct lookup. Entries start as NODEF, so a
// state that no list names can be told from one whose default is 0.
struct Tables {
    uint32_t render[SHADER_RS_COUNT];
    uint32_t sampler[SHADER_SAMPLER_STATE_COUNT];
    uint32_t stage[2][SHADER_TSS_COUNT];
    Tables() {
        for (uint32_t& v : render)
            v = NODEF;
        for (uint32_t& v : sampler)
            v = NODEF;
        for (auto& column : stage)
            for (uint32_t& v : column)
                v = NODEF;
        for (const StateDefault& d : RENDER_DEFAULTS)
            render[d.state] = d.value;
        for (const StateDefault& d : SAMPLER_DEFAULTS)
            sampler[d.state] = d.value;
        for (const StageDefault& d : STAGE_DEFAULTS) {
            stage[0][d.state] = d.first;
            stage[1][d.state] = d.other;
        }
    }
};
const Tables s_tables;

unsigned MaskBits(const uint32_t* masks, unsigned words) {
    unsigned bits = 0;
    for (unsigned i = 0; i < words; ++i)
        bits += std::popcount(masks[i]);
    return bits;
}

// The walk shared by the three kinds of block: defaults back where the cache
// had a value the block lacks, then the block's values that differ.
template <class SET, class DEFAULT>
void ApplyBlock(uint32_t* cachedMask, uint32_t* cached, unsigned words, const uint32_t* block, unsigned count,
                SET set, DEFAULT defaultOf) {
    const uint32_t* values = block + words;
    const uint32_t* const term = block + count;
    for (unsigned w = 0; w < words; ++w) {
        // Each round takes the lowest set bit and then clears it. With a cached mask of 0x6 and a
        // block mask of 0x5, state 1 goes back to its default, state 0 is sent, and state 2 is
        // sent only if its value differs.
        for (uint32_t gone = cachedMask[w] & ~block[w]; gone; gone &= gone - 1) {
            const unsigned state = w * 32 + std::countr_zero(gone);
            set(state, defaultOf(state));
        }
        for (uint32_t bits = block[w]; bits; bits &= bits - 1) {
            const unsigned state = w * 32 + std::countr_zero(bits);
            // Advances even when nothing is sent, since the values lie in bit order, and it runs
            // on from the first mask word into the second.
            const uint32_t value = *values++;
            if (!(cachedMask[w] & (1u << (state & 31))) || cached[state] != value) {
                set(state, value);
                cached[state] = value;
            }
        }
        // Bits that went away leave old values behind in cached; with the bit clear they are not
        // read again.
        cachedMask[w] = block[w];
    }
    ASSERT_TEXT(values == term, "state == term");
}

}  // namespace

// Checks a block before ApplyBlock walks it: the count must match the mask bits exactly, so the
// walk stays inside the block, and each state needs a default it can later be put back to. The
// test for two words comes first because MaskBits reads both masks.
bool Dx9RenderBlockIsSound(const uint32_t* block, unsigned count) {
    if (count < 2 || count != 2 + MaskBits(block, 2))
        return false;
    for (unsigned w = 0; w < 2; ++w)
        for (uint32_t bits = block[w]; bits; bits &= bits - 1)
            if (s_tables.render[w * 32 + std::countr_zero(bits)] == NODEF)
                return false;
    return true;
}

// As for render blocks, with one mask word: mask 0x60 names two states, so the count must be 3.
bool Dx9SamplerBlockIsSound(const uint32_t* block, unsigned count) {
    if (count < 1 || count != 1 + MaskBits(block, 1))
        return false;
    for (uint32_t bits = block[0]; bits; bits &= bits - 1)
        if (s_tables.sampler[std::countr_zero(bits)] == NODEF)
            return false;
    return true;
}

uint32_t Dx9RenderStateDefault(unsigned renderState) {
    ASSERT_TEXT(renderState < SHADER_RS_COUNT, "renderState < SHADER_RS_COUNT");
    const uint32_t result = s_tables.render[renderState];
    // Logged ahead of the assertion, whose text does not say which state it was.
    if (result == NODEF)
        LogPrintf(LOG_ERROR, "index %u", renderState);
    ASSERT_TEXT(result != NODEF, "result != NODEF");
    return result;
}

uint32_t Dx9SamplerStateDefault(unsigned index) {
    ASSERT_TEXT(index < SHADER_SAMPLER_STATE_COUNT, "index < SHADER_SAMPLER_STATE_COUNT");
    const uint32_t result = s_tables.sampler[index];
    ASSERT_TEXT(result != NODEF, "result != NODEF");
    return result;
}

uint32_t Dx9StageStateDefault(unsigned stage, unsigned index) {
    ASSERT_TEXT(index < SHADER_TSS_COUNT, "index < SHADER_TSS_COUNT");
    // This default depends on the stage number itself, which the two table columns cannot express;
    // the 0 stored there is not used.
    if (index == D3DTSS_TEXCOORDINDEX)
        return stage;
    const uint32_t result = s_tables.stage[stage ? 1 : 0][index];
    ASSERT_TEXT(result != NODEF, "result != NODEF");
    return result;
}

// m_stage matters for the stage kind only, where stage 0 has other defaults than the rest.
uint32_t CDxStateBlock::Default(unsigned state) const {
    switch (m_kind) {
    case RENDER:
        return Dx9RenderStateDefault(state);
    case SAMPLER:
        return Dx9SamplerStateDefault(state);
    default:
        return Dx9StageStateDefault(m_stage, state);
    }
}

void CDxStateBlock::Set(unsigned state, uint32_t value) {
    ASSERT(state < (m_kind == RENDER ? SHADER_RS_COUNT : 32u));
    const uint32_t bit = 1u << (state & 31);
    // A default is left out of the block, because applying the block restores missing states
    // anyway. Clearing the bit also withdraws a different value set earlier, so the last Set of a
    // state wins.
    if (value == Default(state)) {
        m_mask[state / 32] &= ~bit;
        return;
    }
    m_mask[state / 32] |= bit;
    m_values[state] = value;
}

// Writes the layout that ApplyBlock reads. A sampler block with D3DSAMP_MAGFILTER (5) and
// D3DSAMP_MINFILTER (6) both linear becomes 0x60, 2, 2; an empty one is a single 0.
void CDxStateBlock::Append(TArray<uint32_t>* words) const {
    const unsigned maskWords = m_kind == RENDER ? 2 : 1;
    for (unsigned w = 0; w < maskWords; ++w)
        words->Add(m_mask[w]);
    for (unsigned w = 0; w < maskWords; ++w)
        for (uint32_t bits = m_mask[w]; bits; bits &= bits - 1)
            words->Add(m_values[w * 32 + std::countr_zero(bits)]);
}

// Sets the whole render state: whatever the block does not name ends up at its default, including
// states set through Dx9SetRenderStateCached.
void Dx9ApplyRenderBlock(Dx9Context* context, const uint32_t* block, unsigned count) {
    ASSERT_TEXT(count >= 2, "count >= 2");
    ASSERT_TEXT(count == 2 + MaskBits(block, 2), "count == 2 + bits");
    IDirect3DDevice9* device = context->device;
    Dx9StateCache& cache = context->stateCache;
    ApplyBlock(
        cache.renderMask, cache.render, 2, block, count,
        [device](unsigned state, uint32_t value) { DX9_CHECK(device->SetRenderState((D3DRENDERSTATETYPE)state, value)); },
        Dx9RenderStateDefault);
}

bool Dx9ApplySamplerBlock(Dx9Context* context, unsigned sampler, const uint32_t* block, unsigned count) {
    ASSERT_TEXT(count >= 1, "count >= 1");
    ASSERT_TEXT(count == 1 + MaskBits(block, 1), "count == 1 + bits");
    // Refused before the number is used as an index into the cache; nothing is sent.
    if (sampler >= SHADER_MAX_STAGES) {
        LogPrintf(LOG_WARNING, "sampler %u beyond the %u in use", sampler, SHADER_MAX_STAGES);
        return false;
    }
    IDirect3DDevice9* device = context->device;
    Dx9StateCache& cache = context->stateCache;
    ApplyBlock(
        &cache.samplerMask[sampler], cache.sampler[sampler], 1, block, count,
        [device, sampler](unsigned state, uint32_t value) {
            DX9_CHECK(device->SetSamplerState(sampler, (D3DSAMPLERSTATETYPE)state, value));
        },
        Dx9SamplerStateDefault);
    return true;
}

bool Dx9ApplyStageBlock(Dx9Context* context, unsigned stage, const uint32_t* block, unsigned count) {
    ASSERT_TEXT(count >= 1, "count >= 1");
    ASSERT_TEXT(count == 1 + MaskBits(block, 1), "count == 1 + bits");
    if (stage >= SHADER_MAX_STAGES) {
        LogPrintf(LOG_WARNING, "texture stage %u beyond the %u in use", stage, SHADER_MAX_STAGES);
        return false;
    }
    IDirect3DDevice9* device = context->device;
    Dx9StateCache& cache = context->stateCache;
    ApplyBlock(
        &cache.stageMask[stage], cache.stage[stage], 1, block, count,
        [device, stage](unsigned state, uint32_t value) {
            DX9_CHECK(device->SetTextureStageState(stage, (D3DTEXTURESTAGESTATETYPE)state, value));
        },
        [stage](unsigned state) { return Dx9StageStateDefault(stage, state); });
    return true;
}

// Changes one render state between blocks and records it in the cache. A fog colour set here after
// a render block gets its mask bit, so the next block without a fog colour puts it back to 0.
void Dx9SetRenderStateCached(Dx9Context* context, unsigned renderState, uint32_t value) {
    const uint32_t defaultValue = Dx9RenderStateDefault(renderState);
    Dx9StateCache& cache = context->stateCache;
    uint32_t& mask = cache.renderMask[renderState / 32];
    const uint32_t bit = 1u << (renderState & 31);
    // With the bit clear the cached entry may be old, so the default stands for what the device
    // holds.
    const uint32_t current = (mask & bit) ? cache.render[renderState] : defaultValue;
    if (value == current)
        return;
    DX9_CHECK(context->device->SetRenderState((D3DRENDERSTATETYPE)renderState, value));
    // Keeps the mask to states that are off their default, so the next block does not send this
    // one again.
    if (value == defaultValue) {
        mask &= ~bit;
    } else {
        mask |= bit;
        cache.render[renderState] = value;
    }
}

// Sends the listed defaults without comparing, so that device and cache agree whatever either held
// before. The lambdas and the cached setter rely on this starting point to skip calls.
void Dx9ResetStateDefaults(Dx9Context* context) {
    Dx9StateCache& cache = context->stateCache;
    // Clear masks declare the states to be at their defaults, which the calls below then make
    // true.
    cache.renderMask[0] = cache.renderMask[1] = 0;
    for (unsigned i = 0; i < SHADER_MAX_STAGES; ++i)
        cache.samplerMask[i] = cache.stageMask[i] = 0;
    for (uint32_t& value : cache.render)
        value = 0;
    IDirect3DDevice9* device = context->device;
    for (const StateDefault& d : RENDER_DEFAULTS)
        DX9_CHECK(device->SetRenderState((D3DRENDERSTATETYPE)d.state, d.value));
    for (unsigned stage = 0; stage < SHADER_RESET_STAGES; ++stage) {
        for (const StateDefault& d : SAMPLER_DEFAULTS)
            DX9_CHECK(device->SetSamplerState(stage, (D3DSAMPLERSTATETYPE)d.state, d.value));
        for (const StageDefault& d : STAGE_DEFAULTS)
            DX9_CHECK(device->SetTextureStageState(stage, (D3DTEXTURESTAGESTATETYPE)d.state,
                                                   Dx9StageStateDefault(stage, d.state)));
    }
    // The constant shadows are not cleared but sent as they stand, which brings the registers back
    // in line with what dx9shconst.cpp compares against.
    DX9_CHECK(device->SetPixelShaderConstantF(0, &cache.psConstants[0][0], SHADER_PS_REGISTERS));
    DX9_CHECK(device->SetVertexShaderConstantF(0, &cache.vsConstants[0][0], SHADER_VS_REGISTERS));
}

// Sets up alpha-blended drawing of one texture modulated by the diffuse colour, going through the
// block functions so that the cache stays right for the next pass.
void Dx9RestoreOverlayState(Dx9Context* context) {
    Dx9StateCache& cache = context->stateCache;
    if (cache.pixelShaderBound) {
        DX9_CHECK(context->device->SetPixelShader(nullptr));
        cache.pixelShaderBound = 0;
    }
    // The three blocks share one array and are told apart by offsets: 5 words of render block (two
    // masks, three values), 1 of sampler block and 3 of stage block put samplerAt at 5 and stageAt
    // at 6.
    TArray<uint32_t> words;
    CDxStateBlock render(CDxStateBlock::RENDER);
    render.Set(D3DRS_SRCBLEND, D3DBLEND_SRCALPHA);
    render.Set(D3DRS_DESTBLEND, D3DBLEND_INVSRCALPHA);
    render.Set(D3DRS_ALPHABLENDENABLE, 1);
    render.Append(&words);
    const unsigned samplerAt = words.Count();
    CDxStateBlock sampler(CDxStateBlock::SAMPLER);
    // Point filtering is the default, so both calls leave the mask at 0; applying the empty block
    // is what removes other filters and address modes from sampler 0.
    sampler.Set(D3DSAMP_MAGFILTER, D3DTEXF_POINT);
    sampler.Set(D3DSAMP_MINFILTER, D3DTEXF_POINT);
    sampler.Append(&words);
    const unsigned stageAt = words.Count();
    CDxStateBlock stage(CDxStateBlock::STAGE, 0);
    // Of these five, only D3DTSS_COLORARG2 and D3DTSS_ALPHAOP differ from the defaults of stage 0
    // and are stored. D3DTSS_ALPHAARG2 stays at D3DTA_CURRENT, which on stage 0 means the diffuse
    // colour.
    stage.Set(D3DTSS_COLOROP, D3DTOP_MODULATE);
    stage.Set(D3DTSS_COLORARG1, D3DTA_TEXTURE);
    stage.Set(D3DTSS_COLORARG2, D3DTA_DIFFUSE);
    stage.Set(D3DTSS_ALPHAOP, D3DTOP_MODULATE);
    stage.Set(D3DTSS_ALPHAARG1, D3DTA_TEXTURE);
    stage.Append(&words);
    // Applied only after the last Append, since the array may move while it grows and Ptr() would
    // then be out of date.
    Dx9ApplyRenderBlock(context, words.Ptr(), samplerAt);
    Dx9ApplySamplerBlock(context, 0, words.Ptr() + samplerAt, stageAt - samplerAt);
    Dx9ApplyStageBlock(context, 0, words.Ptr() + stageAt, words.Count() - stageAt);
}
