// Materials described by material files: the image format, the files that
// load in the background, and the file kind of material shader.
//
// Image: "AMAT", u32 version 4, then chunks {u32 id, u32 size, data} to the
// end: "GRMT" (parameters), "GRSN" (fixed-function layers), "DX9S"
// (precompiled shaders).
#pragma once

#include <cstdint>

const uint32_t GR_MATFILE_VERSION = 4;
// More layers than this are refused: the stack is compiled again for every pass.
const unsigned GR_MATFILE_MAX_LAYERS = 32;
// Coordinate sets and transforms a material may use.
const unsigned GR_MATFILE_MAX_RANGE = 8;

// Null for an image with the right signature and version, else why not.
const char* GrMatFileCheckImage(const uint8_t* image, unsigned bytes);
// A chunk of an image, bounded by the image; false when there is none.
bool GrMatFileFindChunk(const uint8_t* image, unsigned bytes, const char id[4], const uint8_t** data,
                        unsigned* dataBytes);

// The parameter chunk, decoded.
struct GrMatFileParams {
    unsigned texArrayRange;
    unsigned textureCount;
    unsigned texTransformRange;
    unsigned sortOrder;
    uint32_t shaderFlags;   // what the chunk's flags add to the shader's
    uint32_t textureTypes;  // bit i: texture i is a cube texture
    uint32_t detail[4];     // textures worth preloading at each detail level
};
// False without a whole parameter chunk.
bool GrMatFileReadParams(const uint8_t* image, unsigned bytes, GrMatFileParams* params);

// One fixed-function layer, mapped and normalised.
struct GrMatFileLayer {
    int op;
    uint32_t flags;
    int texArray;
    int transformSlot;  // -1 for none
    uint32_t texture;   // index into the material's textures
};
// The layer chunk: the layer count, 0 without a chunk whose arrays all lie
// inside it or with more than GR_MATFILE_MAX_LAYERS layers.
unsigned GrMatFileReadLayers(const uint8_t* image, unsigned bytes, GrMatFileLayer layers[GR_MATFILE_MAX_LAYERS]);

// Back-end service: a chunk of a file-kind material shader's image, from its
// id on (size + 8 bytes), loading a pending image first; null without one.
// Also the shader's flags, the transform indices it was made with and the
// number of textures the image names (0 without its parameters).
const uint8_t* DdiProgramGetBinary(int shaderId, const char id[4], uint32_t* shaderFlags, unsigned* transformCount,
                                   const int** transforms, unsigned* textureCount, unsigned* bytes);

// End of a frame: the pending loads are polled.
void IGrMatFilePoll();
