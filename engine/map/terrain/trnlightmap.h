// The light texture of a chunk: light values texel by texel from the
// intensities at the tile corners and the chunk's shadow bits, compressed as
// a DXT5 mip chain whose alpha is the darkness (255 - light).
#pragma once

#include <cstdint>

#include "engine/map/terrain/trnshadow.h"

const unsigned TRN_TILE_LEVELS = 4;    // texture levels of a chunk, 0 the finest
const unsigned TRN_LIGHT_SIDE = 256;   // light texels per chunk side at level 0
const unsigned TRN_LIGHT_BYTES = TRN_LIGHT_SIDE * TRN_LIGHT_SIDE;
const unsigned TRN_INTENSITY_SIDE = 33;  // grid points per chunk side

// What a chunk's light is computed from.
struct TrnLightSource {
    const uint8_t* intensity;  // 33 x 33 grid points, row-major, 255 fully lit
    const uint8_t* tileMask;   // TRN_SHADOW_MASK_BYTES: a set bit darkens its whole tile
    const uint8_t* shadow;     // TRN_SHADOW_BYTES: the chunk's shadow bits with their border
};

// The light values of tile rows firstRow .. firstRow + rowCount - 1 at a
// texture level into light, (256 >> level) texels per row.
void TrnLightRows(const TrnLightSource& source, unsigned level, unsigned firstRow, unsigned rowCount,
                  uint8_t* light);

// Compresses the (256 >> level) square light values into the DXT5 levels
// (largest first, down to 1 x 1), each block's colour being shadeColor. The
// values are overwritten: each level is reduced in place to the next.
void TrnLightCompress(uint8_t* light, unsigned level, uint32_t shadeColor, void* const levels[]);
