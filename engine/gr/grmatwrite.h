// Material images of the graphics layer's file format written in memory for
// built-in materials: the parameter chunk, then either a "GRSN" stack of
// fixed-function layers or a "DX9S" chunk of one technique "high" of one or
// more passes, each a pixel shader and a vertex shader (version 1.1 tokens
// with their named constants) or the device's generated vertex shader, and a
// sampler block per sampler. GrMatFile reads them.
#pragma once

#include <cstdint>

#include "base/rtl/array.h"

const unsigned GR_MATIMAGE_MAX_STATES = 5;
const unsigned GR_MATIMAGE_MAX_CONSTANTS = 10;
const unsigned GR_MATIMAGE_MAX_PASSES = 2;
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

// The first pass of an image gives the image's textures, their kinds and its sort order.
struct GrMatImagePass {
    uint8_t textureCount;   // the material's
    uint8_t sortCode;       // the parameter chunk's code of the sort order
    uint16_t cubeTextures;  // bit i: the material's texture i is a cube texture
    uint16_t paramFlags;    // the parameter chunk's flags (bit 7 translucent, bit 8 order dependent)
    unsigned samplerCount;
    GrMatImageSampler samplers[GR_MATIMAGE_MAX_SAMPLERS];
    unsigned renderStateCount;
    GrMatImageState renderStates[GR_MATIMAGE_MAX_STATES];
    uint32_t passFlags;
    // Without vertex tokens the device generates the vertex shader, which
    // takes sampler i's coordinates from the vertices' set coordSets[i];
    // with them the vertex shader makes every coordinate.
    GrMatImageShader vertex;
    GrMatImageShader pixel;
    int32_t coordSets[GR_MATIMAGE_MAX_SAMPLERS];
};

// The parameter chunk's fields a built-in image sets.
struct GrMatImageParams {
    uint8_t coordinateRange;  // vertex coordinate sets the layers read
    uint8_t textureCount;     // the material's
    uint8_t transformRange;   // texture transforms the layers name
    uint8_t sortCode;         // the code of the sort order
    uint32_t detail;          // textures worth preloading, at every detail level
    uint16_t cubeTextures;    // bit i: texture i is a cube texture
};

// A fixed-function layer in the file's codes.
struct GrMatImageLayer {
    uint32_t op;
    int32_t coordinates;  // a vertex coordinate set, or a generated source (negative)
    int32_t transform;    // the transform slot, -1 for none
    uint32_t flags;
    uint32_t texture;  // the material's texture it reads
};

// Replaces out with the image of the parameters and the layers, bottom first.
void GrMatImageWriteLayers(const GrMatImageParams& params, unsigned count, const GrMatImageLayer layers[],
                           TArray<uint8_t>* out);

// Replaces out with the image of the passes, drawn in order.
void GrMatImageWrite(const GrMatImagePass passes[], unsigned passCount, TArray<uint8_t>* out);
inline void GrMatImageWrite(const GrMatImagePass& pass, TArray<uint8_t>* out) {
    GrMatImageWrite(&pass, 1, out);
}
