// What each texture operation becomes on the device: frame-buffer blend
// factors and alpha test, the texture-stage form and the fog colour.
#pragma once

#include <cstdint>

#include "engine/gr/dx9/dx9state.h"

struct Dx9TexOp {
    uint32_t srcBlend, destBlend;
    bool alphaTest;
    uint32_t stageOp;  // D3DTOP_DISABLE: cannot be done inside a texture stage
    bool swap, complement;
    bool hasFogColor;
    uint32_t fogColor;  // in place of the device's when fog is on
};

const Dx9TexOp& Dx9GetTexOp(unsigned op);

// The frame-buffer half of a pass's render-state block: blending, alpha test
// (the last stage's cut-out raises the reference), culling, stencil and fill.
void Dx9PassRenderStates(CDxStateBlock* block, unsigned fbOp, uint32_t shaderFlags, uint32_t terminatorFlags,
                         bool cutout);

struct GrStageDef;

// What a stage's blocks depend on besides its definition.
struct Dx9StageTraits {
    uint32_t caps;         // adapter capability bits
    uint32_t compatFlags;  // driver compatibility flags
    bool filterAlways;     // the texture-filter metric is on
    bool mipLinear;        // the context's shader option
};

// The texture-stage and sampler states of texture stage `stage`; false when the
// definition cannot be done in a stage. `cutout` is raised by a cut-out stage.
bool Dx9StageStates(const GrStageDef& def, unsigned stage, const Dx9StageTraits& traits, CDxStateBlock* stageBlock,
                    CDxStateBlock* samplerBlock, bool* cutout);
