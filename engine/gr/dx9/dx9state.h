// The render, sampler and texture-stage states the back-end manages: their
// defaults, the compact blocks a pass keeps them in, and the device's cached
// copy through which a block is applied with the fewest device calls.
#pragma once

#include <cstdint>

#include "base/rtl/array.h"
#include "engine/gr/dx9/dx9context.h"

// Defaults; an unmanaged state has none and asking for it is fatal.
uint32_t Dx9RenderStateDefault(unsigned renderState);
uint32_t Dx9SamplerStateDefault(unsigned index);
uint32_t Dx9StageStateDefault(unsigned stage, unsigned index);

// Collects the states of one block; values equal to the default are dropped.
class CDxStateBlock {
public:
    enum Kind { RENDER, SAMPLER, STAGE };
    CDxStateBlock(Kind kind, unsigned stage = 0) : m_kind(kind), m_stage(stage) {}
    void Set(unsigned state, uint32_t value);
    // Masks, then one value per set bit in ascending state order.
    void Append(TArray<uint32_t>* words) const;

private:
    uint32_t Default(unsigned state) const;
    Kind m_kind;
    unsigned m_stage;
    uint32_t m_mask[2] = {};
    uint32_t m_values[SHADER_RS_COUNT] = {};
};

// Whether a block from file data can be applied: its length matches its
// masks and it names managed states only (anything else would be fatal).
bool Dx9RenderBlockIsSound(const uint32_t* block, unsigned count);
bool Dx9SamplerBlockIsSound(const uint32_t* block, unsigned count);

// Blocks to the device through the cache. A stage or sampler beyond the
// cached ones is refused without a device call: precompiled passes name them
// from file data.
void Dx9ApplyRenderBlock(Dx9Context* context, const uint32_t* block, unsigned count);
bool Dx9ApplySamplerBlock(Dx9Context* context, unsigned sampler, const uint32_t* block, unsigned count);
bool Dx9ApplyStageBlock(Dx9Context* context, unsigned stage, const uint32_t* block, unsigned count);
// One render state outside blocks (the cull mode of precompiled passes).
void Dx9SetRenderStateCached(Dx9Context* context, unsigned renderState, uint32_t value);
// Device creation and reset: every managed state to its default.
void Dx9ResetStateDefaults(Dx9Context* context);
// Before the overlay is drawn on present and capture.
void Dx9RestoreOverlayState(Dx9Context* context);
