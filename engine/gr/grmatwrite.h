// Material images of the graphics layer's file format written in memory for
// built-in materials: the parameter chunk and a "DX9S" chunk of one vertex and
// one pixel shader (version 1.1 tokens with their named constants), a sampler
// block per sampler and one technique "high" of one pass. GrMatFile reads them.
#pragma once

#include <cstdint>

#include "base/rtl/array.h"

const unsigned GR_MATIMAGE_MAX_STATES = 5;
const unsigned GR_MATIMAGE_MAX_CONSTANTS = 6;
const unsigned GR_MATIMAGE_MAX_SAMPLERS = 4;

// A Direct3D 9 render or sampler state and its value.
struct GrMatImageState {
    uint32_t state, value;
};

struct GrMatImageSampler {
    int32_t texture;  // the material's texture it reads, -1 for none
    unsigned stateCount;
    GrMatImageState states[GR_MATIMAGE_MAX_STATES];
};

// A shader constant bound by name to count registers from reg.
struct GrMatImageConstant {
    const char* name;
    uint32_t reg;
    uint32_t count = 1;
};

struct GrMatImageShader {
    TArray<uint32_t> tokens;
    unsigned constantCount;
    GrMatImageConstant constants[GR_MATIMAGE_MAX_CONSTANTS];
};

struct GrMatImagePass {
    uint8_t textureCount;  // the material's
    uint8_t sortCode;      // the parameter chunk's code of the sort order
    uint16_t paramFlags;   // the parameter chunk's flags (bit 7 translucent, bit 8 order dependent)
    unsigned samplerCount;
    GrMatImageSampler samplers[GR_MATIMAGE_MAX_SAMPLERS];
    unsigned renderStateCount;
    GrMatImageState renderStates[GR_MATIMAGE_MAX_STATES];
    uint32_t passFlags;
    GrMatImageShader vertex;
    GrMatImageShader pixel;
};

// Replaces out with the image of the pass. The vertex shader makes every
// texture coordinate: the pass takes none from the vertices.
void GrMatImageWrite(const GrMatImagePass& pass, TArray<uint8_t>* out);
