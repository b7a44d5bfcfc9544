// The terrain materials' built-in shaders in version 1.1 tokens: the material
// programs of devices that run them, and the material images of the others,
// which draw the same with the device's generated vertex shader or their own.
//
// Textures: an atlas chunk's three layers (coordinate sets 0, 1 and 2) and
// its light texture (set 3); a baked chunk's texture and light texture (both
// set 0). The light texture's alpha is the shadow: 0 gives the lit colour,
// 255 the unlit one. The reflection adds the environment cube map, faded by
// height, over the ground; its high-quality form perturbs the reflection by
// the shiny texture read as a normal map.
#pragma once

#include <cstdint>

#include "base/rtl/array.h"

enum ETrnProgram {
    TRN_PS_ATLAS,
    TRN_PS_BAKED,
    TRN_PS_REFLECT,
    TRN_PS_REFLECT_HQ,
    TRN_VS_REFLECT,
    TRN_VS_REFLECT_HQ,
    TRN_PROGRAMS
};

struct TrnProgramCode {
    const void* bytes;
    unsigned size;
    bool vertex;  // a vertex program, else a pixel program
};

// The programs' constants, in register order: the vertex programs'.
const unsigned TRN_VERTEX_CONSTANTS = 15;
extern const char* const TRN_VERTEX_CONSTANT_NAMES[TRN_VERTEX_CONSTANTS];
// The pixel programs': the lit and the unlit colour of the sun.
const unsigned TRN_PIXEL_CONSTANTS = 2;
extern const char* const TRN_PIXEL_CONSTANT_NAMES[TRN_PIXEL_CONSTANTS];

TrnProgramCode TrnProgram(ETrnProgram program);

// The compiled materials of devices without material programs, by their textures.
enum ETrnImage {
    TRN_IMAGE_ATLAS,            // atlas x 3, light
    TRN_IMAGE_ATLAS_ALT,        // the same, doubled
    TRN_IMAGE_ATLAS_SHINY,      // atlas x 3, light, cube
    TRN_IMAGE_ATLAS_SHINY_HQ,   // atlas x 3, light, shiny texture, cube
    TRN_IMAGE_BAKED,            // baked, light
    TRN_IMAGE_BAKED_ALT,        // the same, doubled
    TRN_IMAGE_BAKED_SHINY,      // baked, light, cube
    TRN_IMAGE_BAKED_SHINY_HQ,   // baked, light, shiny texture, cube
    TRN_IMAGES
};

const TArray<uint8_t>& TrnMaterialImage(ETrnImage image);
