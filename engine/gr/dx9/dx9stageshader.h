// The back-end shader of a material shader, and its fixed-function kind: a
// material drawn with the texture stages, every pass translated once into a
// program of words that the draws replay.
#pragma once

#include <cstdint>

#include "base/rtl/array.h"
#include "engine/gr/dx9/dx9context.h"
#include "engine/gr/grmaterial.h"

const unsigned SHADER_MAX_PASSES = 8;

// Pass flags.
const uint32_t DX9_PASS_NO_COLOR_WRITES = 0x4;
const uint32_t DX9_PASS_ALPHA_WRITES_ONLY = 0x8;
const uint32_t DX9_PASS_LATER_OVERLAY = 0x10;
const uint32_t DX9_PASS_BUMP_TRANSFORM = 0x400;
const uint32_t DX9_PASS_TRANSFORM = 0x800;

// What a pass hands the draw: stageCount coordinate codes and transform
// words, samplerCount layers, and the pixel shader's constants as pairs
// (constant id, register | register count << 16).
struct Dx9PassWords {
    const int32_t* coordCodes;
    const int32_t* layers;
    const int32_t* transforms;
    unsigned stageCount;
    uint32_t flags;
    uint32_t usesDiffuse;
    unsigned samplerCount;
    const uint32_t* pixelConstants;
    unsigned pixelConstantCount;
};

// The vertex side of a pass: a precompiled vertex shader with its constants
// (pairs as above) or none, the key flags for a generated one (for stage
// passes the diffuse-use word, which is the flag 0x1), the coordinates.
struct Dx9PassVertex {
    IDirect3DVertexShader9* shader;
    const TArray<uint32_t>* constants;
    uint32_t keyFlags;
    unsigned texCount;
    const int32_t* coordCodes;
};

class CDxShader {
public:
    virtual ~CDxShader() = default;
    virtual void Apply(Dx9Context* context, unsigned pass, Dx9PassWords* words) const = 0;
    virtual unsigned PassCount() const = 0;
    virtual void GetPassTextures(unsigned pass, Dx9PassVertex* out) const = 0;
    virtual bool IsValid() const = 0;
};

class CDxStageShader : public CDxShader {
public:
    // Asks the graphics layer for every pass, fitting each to the device's
    // stages; a pass that cannot be done in stages is asked for again with
    // one stage less. Not valid when a pass never builds; passes past
    // SHADER_MAX_PASSES are left out with a warning.
    void Build(Dx9Context* context, int shaderId);
    bool IsValid() const override { return m_passCount != 0; }
    unsigned PassCount() const override { return m_passCount; }
    unsigned StageCount(unsigned pass) const { return m_stageCount[pass] - 1; }
    // The pass's blocks through the state cache.
    void Apply(Dx9Context* context, unsigned pass, Dx9PassWords* words) const override;
    void GetPassTextures(unsigned pass, Dx9PassVertex* out) const override;
    const TArray<uint32_t>& Program() const { return m_program; }

private:
    bool BuildPass(Dx9Context* context, unsigned pass, const uint32_t shaderFlags, const GrStageDef defs[], unsigned n);
    void Finish(Dx9Context* context, unsigned passCount);

    int m_shaderId = -1;
    unsigned m_passCount = 0;
    unsigned m_stageCount[SHADER_MAX_PASSES] = {};
    unsigned m_stateOffset[SHADER_MAX_PASSES] = {};
    TArray<uint32_t> m_program;
};

// The context's back-end shaders by material-shader id, made at first use:
// precompiled when the material brings a usable chunk, else stage passes.
CDxShader* IDxShaderGet(Dx9Context* context, int shaderId);
void IDxShaderRelease(Dx9Context* context, int shaderId);
void IDxShaderReleaseAll(Dx9Context* context);
// The material validation command: whether its shader has passes on this device.
int IDxShaderValidate(Dx9Context* context, const uint8_t* record);
