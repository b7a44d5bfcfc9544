/*
 * Translates the passes of a material shader once into words in m_program, and replays those words
 * when a pass is drawn. IDxShaderGet makes a shader at first use and keeps it in the context's
 * table. Build asks the graphics layer for one pass after another, and BuildPass lays each out as
 * three head words, three arrays of n words, a stage and a sampler block per definition, and one
 * render block. Apply and GetPassTextures read the same layout, so a change to it has to be made
 * in all three.
 */
#include "engine/gr/dx9/dx9stageshader.h"

#include <bit>

#include "base/os/win32/core/ederror.h"
#include "base/rtl/log.h"
#include "engine/gr/dx9/dx9precomp.h"
#include "engine/gr/dx9/dx9state.h"
#include "engine/gr/dx9/dx9texop.h"
#include "engine/gr/grddi.h"
#include "engine/gr/grdevice.h"
#include "engine/gr/grmaterial.h"

namespace {

// Program words before the per-definition arrays.
const unsigned WORD_FB_OP = 0, WORD_FLAGS = 1, WORD_DIFFUSE = 2, WORD_ARRAYS = 3;

const uint32_t SHADER_NO_COLOR_WRITES = 0x20 | 0x800000 | 0x1000000;
const uint32_t SHADER_ALPHA_WRITES_ONLY = 0x40;
const uint32_t SHADER_OVERLAYS = 0x44000000;  // translucent, or a wireframe layer

// Packs a definition's coordinate source into one word, or -1 when it has no texture layer. Array
// -1, projected and without a transform, gives 0x2C + 0x100 + 0x200 = 0x32C; array 1 with a
// transform gives 0x8001.
int32_t CoordCode(const GrStageDef& def) {
    if (def.texLayer < 0)
        return -1;
    int32_t code;
    switch (def.texArray) {
    case -1:
        code = 0x2C;
        break;
    case -2:
        code = 0x2B;
        break;
    case -3:
        code = 0x2028;
        break;
    default:
        ASSERT_TEXT(def.texArray >= 0, "No valid case for switch variable 'texArray'");
        code = def.texArray;
    }
    if (def.flags & GR_TEXFLAG_PROJECTED) {
        ASSERT_TEXT(def.flags & DDI_TEXFLAG_PROCEDURAL_3D, "texFlags & DDI_TEXFLAG_PROCEDURAL_3D");
        ASSERT_TEXT(def.texArray < 0, "texArray < 0");
        code += 0x100;
    }
    if (def.texTransform >= 0)
        code += def.texArray < 0 ? 0x10000 : 0x8000;
    else if (def.texArray < 0)
        code += 0x200;
    return code;
}

}  // namespace

// Appends one pass to m_program. On failure the words added so far stay there, and Build cuts them
// off. The last definition is the terminator: it has no program of its own and supplies the colour
// operation and flags for the render states.
bool CDxStageShader::BuildPass(Dx9Context* context, unsigned pass, const uint32_t shaderFlags, const GrStageDef defs[],
                               unsigned n) {
    const GrStageDef& terminator = defs[n - 1];
    if (terminator.program[0] >= 0)
        return false;
    // This keeps the terminator at stage 1 or higher, where the default colour operation is
    // D3DTOP_DISABLE. At stage 0 the default is D3DTOP_MODULATE, which would not end the cascade.
    ASSERT_TEXT(n >= 2, "stage");
    m_program.Add((uint32_t)terminator.colorOp);
    // Placeholders, filled in at the end because both words depend on the definitions read below.
    // They are held as indices, which stay right when the array grows.
    const unsigned flagsAt = m_program.Add(0);
    const unsigned diffuseAt = m_program.Add(0);
    uint32_t flags = 0, diffuse = 0;
    bool carry = false;
    for (unsigned i = 0; i < n; ++i) {
        m_program.Add((uint32_t)CoordCode(defs[i]));
        if ((defs[i].flags & 0x60) || (defs[i].args & 0x30))
            diffuse = 1;
        if (defs[i].flags & GR_TEXFLAG_PASS_CARRY)
            carry = true;
    }
    for (unsigned i = 0; i < n; ++i)
        m_program.Add((uint32_t)defs[i].texLayer);
    for (unsigned i = 0; i < n; ++i) {
        const bool bump = defs[i].flags & GR_TEXFLAG_BUMP;
        // Transform 3 is stored as 3, or as 0x103 with bump; no transform is 0xFFFFFFFF, which
        // Apply hands out as -1.
        m_program.Add(defs[i].texTransform < 0 ? 0xFFFFFFFF : (uint32_t)defs[i].texTransform + (bump ? 0x100 : 0));
        if (defs[i].texTransform >= 0)
            flags |= DX9_PASS_TRANSFORM | (bump ? DX9_PASS_BUMP_TRANSFORM : 0);
    }

    const Dx9StageTraits traits = {context->adapter.caps, context->adapter.compatFlags,
                                   Dx9GetMetricOr(context, GR_METRIC_TEXTURE_FILTER, 0) == 1,
                                   context->shaderOption != 0};
    // Passed to each stage in turn and then to the render states, so the render block has to be
    // built after the stage loop.
    bool cutout = false;
    for (unsigned i = 0; i + 1 < n; ++i) {
        CDxStateBlock stage(CDxStateBlock::STAGE, i), sampler(CDxStateBlock::SAMPLER);
        if (!Dx9StageStates(defs[i], i, traits, &stage, &sampler, &cutout))
            return false;
        stage.Append(&m_program);
        sampler.Append(&m_program);
    }
    // Every state of the terminator's stage back to its default: the disabled
    // colour operation ends the cascade.
    m_program.Add(0);
    m_program.Add(0);
    CDxStateBlock render(CDxStateBlock::RENDER);
    Dx9PassRenderStates(&render, terminator.colorOp, shaderFlags, terminator.flags, cutout);
    render.Append(&m_program);

    if (shaderFlags & SHADER_NO_COLOR_WRITES)
        flags |= DX9_PASS_NO_COLOR_WRITES;
    else if (shaderFlags & SHADER_ALPHA_WRITES_ONLY)
        flags |= DX9_PASS_ALPHA_WRITES_ONLY;
    // Pass 0 never gets this flag, and a single definition with the carry flag keeps it off the
    // whole pass.
    if (pass && (shaderFlags & SHADER_OVERLAYS) && !carry)
        flags |= DX9_PASS_LATER_OVERLAY;
    m_program[flagsAt] = flags;
    m_program[diffuseAt] = diffuse;
    return true;
}

void CDxStageShader::Build(Dx9Context* context, int shaderId) {
    m_shaderId = shaderId;
    // One definition more than the device has stages, to leave room for the terminator: 4 stages
    // give 5.
    unsigned capacity = context->adapter.textureStages + 1;
    if (capacity > SHADER_MAX_STAGES)
        capacity = SHADER_MAX_STAGES;
    unsigned counts[SHADER_MAX_PASSES] = {};
    GrStageDef defs[SHADER_MAX_STAGES];
    for (unsigned pass = 0;;) {
        if (pass == SHADER_MAX_PASSES) {
            // Content may bring more layers than fit on few stages: draw what fits.
            LogPrintf(LOG_WARNING,
                      "Material shader %d needs more than %u passes on %u texture stages; the rest is not drawn",
                      shaderId, SHADER_MAX_PASSES, context->adapter.textureStages);
            Finish(context, pass);
            return;
        }
        ASSERT_TEXT(!m_stateOffset[pass], "!m_stateOffset[pass]");
        const unsigned offset = m_program.Count();
        // Goes in as the most definitions the pass may use and is read back as the number it got.
        counts[pass] = capacity;
        uint32_t shaderFlags = 0;
        bool last = false;
        // Giving up here leaves m_passCount at 0, so the shader is not valid even if earlier
        // passes were built.
        if (!g_dx9Services.programGetPass(shaderId, pass, &shaderFlags, counts, defs, &last))
            return;
        const unsigned n = counts[pass];
        ASSERT_TEXT(n <= SHADER_MAX_STAGES, "m_stageCount[pass] <= SHADER_MAX_STAGES");
        if (!BuildPass(context, pass, shaderFlags, defs, n)) {
            // Drops the words of the failed attempt, so that the retry starts at the same offset.
            m_program.SetCount(offset);
            // Two definitions cannot be split further: without this the same
            // pass would be asked for forever.
            if (n <= 2)
                return;
            // The same pass is asked for again with less room, say 4 definitions after 5. Later
            // passes start from the smaller number too, as capacity is never raised again.
            capacity = n - 1;
            continue;
        }
        m_stateOffset[pass] = offset;
        m_stageCount[pass] = n;
        if (last) {
            Finish(context, pass + 1);
            return;
        }
        ++pass;
    }
}

// Called when the passes are in place: a pass count above 0 is what makes IsValid true.
void CDxStageShader::Finish(Dx9Context* context, unsigned passCount) {
    m_passCount = passCount;
    m_program.SetCountExact(m_program.Count());
    g_dx9Services.idSetResident(context->deviceIndex, DDI_MATERIAL_SHADER, m_shaderId);
}

// Replays a built pass. The pointers put into words lead into m_program, so they hold only as long
// as this shader does.
void CDxStageShader::Apply(Dx9Context* context, unsigned pass, Dx9PassWords* words) const {
    ASSERT(pass < m_passCount);
    const unsigned n = m_stageCount[pass];
    const uint32_t* program = m_program.Ptr() + m_stateOffset[pass];
    words->flags = program[WORD_FLAGS];
    words->usesDiffuse = program[WORD_DIFFUSE];
    words->coordCodes = (const int32_t*)program + WORD_ARRAYS;
    words->layers = words->coordCodes + n;
    words->transforms = words->layers + n;
    words->stageCount = n - 1;
    words->samplerCount = n - 1;
    words->pixelConstants = nullptr;
    words->pixelConstantCount = 0;
    const uint32_t* block = program + WORD_ARRAYS + 3 * n;
    // Runs to n and not n - 1, so that the terminator's two empty blocks are applied as well. A
    // block's length comes from its mask: 0x12 has two bits set, which makes three words.
    for (unsigned i = 0; i < n; ++i) {
        const unsigned stageWords = 1 + std::popcount(block[0]);
        Dx9ApplyStageBlock(context, i, block, stageWords);
        block += stageWords;
        const unsigned samplerWords = 1 + std::popcount(block[0]);
        Dx9ApplySamplerBlock(context, i, block, samplerWords);
        block += samplerWords;
    }
    Dx9ApplyRenderBlock(context, block, 2 + std::popcount(block[0]) + std::popcount(block[1]));
    // After the render block, which puts states it lacks back to their defaults.
    if (context->fogEnabled) {
        // A fog colour that belongs to the pass's colour operation wins over the context's.
        const Dx9TexOp& op = Dx9GetTexOp(program[WORD_FB_OP]);
        Dx9SetRenderStateCached(context, D3DRS_FOGCOLOR, op.hasFogColor ? op.fogColor : context->fogColor);
    }
    // Direct3D ignores the stages' colour and alpha operations while a pixel shader is bound, so
    // one left by an earlier draw has to go.
    if (context->stateCache.pixelShaderBound) {
        DX9_CHECK(context->device->SetPixelShader(nullptr));
        context->stateCache.pixelShaderBound = 0;
    }
}

void CDxStageShader::GetPassTextures(unsigned pass, Dx9PassVertex* out) const {
    ASSERT(pass < m_passCount);
    const unsigned n = m_stageCount[pass];
    const uint32_t* program = m_program.Ptr() + m_stateOffset[pass];
    out->shader = nullptr;
    out->constants = nullptr;
    out->keyFlags = program[WORD_DIFFUSE];
    out->texCount = n - 1;
    out->coordCodes = (const int32_t*)program + WORD_ARRAYS;
}

// The table owns the shaders, and a null entry means not made yet. A stage shader that failed to
// build is kept too, so it is not built again at each call; callers find out through IsValid.
CDxShader* IDxShaderGet(Dx9Context* context, int shaderId) {
    ASSERT(shaderId >= 0);
    if (!context->shaders)
        context->shaders = new TArray<CDxShader*>();
    TArray<CDxShader*>& shaders = *context->shaders;
    if ((unsigned)shaderId >= shaders.Count()) {
        const unsigned old = shaders.Count();
        shaders.SetCount(shaderId + 1);
        // The new entries between the old end and shaderId must read as not made yet.
        for (unsigned i = old; i < shaders.Count(); ++i)
            shaders[i] = nullptr;
    }
    if (!shaders[shaderId] && g_dx9Services.programIsBinary(shaderId))
        shaders[shaderId] = IDxPrecompCreate(context, shaderId);
    // Reached for a material without a binary program, and also when IDxPrecompCreate returned
    // null.
    if (!shaders[shaderId]) {
        CDxStageShader* stages = new CDxStageShader();
        stages->Build(context, shaderId);
        shaders[shaderId] = stages;
    }
    ASSERT_TEXT(shaders[shaderId], "shader");
    return shaders[shaderId];
}

// The entry goes back to null, so the next IDxShaderGet builds the shader anew. An id that never
// got an entry is ignored.
void IDxShaderRelease(Dx9Context* context, int shaderId) {
    if (!context->shaders || shaderId < 0 || (unsigned)shaderId >= context->shaders->Count())
        return;
    delete (*context->shaders)[shaderId];
    (*context->shaders)[shaderId] = nullptr;
}

void IDxShaderReleaseAll(Dx9Context* context) {
    if (!context->shaders)
        return;
    for (CDxShader* shader : *context->shaders)
        delete shader;
    delete context->shaders;
    // Lets a later IDxShaderGet start a new table.
    context->shaders = nullptr;
}

int IDxShaderValidate(Dx9Context* context, const uint8_t* record) {
    if (!context->device)
        return DDI_NO_DEVICE;
    if (context->devLost)
        return DDI_DEVICE_LOST;
    const int shaderId = CDdiReader(record).I32();
    // Builds the shader if it was not made yet, which is why the device is checked first.
    return IDxShaderGet(context, shaderId)->IsValid() ? DDI_OK : DDI_FAILED;
}
