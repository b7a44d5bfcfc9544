// Tile blending: which tile textures cover a tile and how. Each grid point
// names a texture; each texture has a blend key. The texture of the lowest
// key at a tile's corners is its base, textures of higher keys are laid over
// it through masks shaped by the corners that carry them.
#pragma once

#include <cstdint>

#include "base/rtl/random.h"
#include "engine/map/terrain/terrain.h"

// Corner numbers: 0 top-left, 1 top-right, 2 bottom-left, 3 bottom-right.
const unsigned TRN_TILE_CORNERS = 4;
const unsigned TRN_TILE_LAYERS = 3;  // a base and at most two overlays

// The corners of a tile sorted by key, lowest first, two bits each (bits 0-1
// the first). Equal keys keep the order a fixed comparison network gives them.
uint8_t TrnBlendOrder(const uint8_t keys[TRN_TILE_CORNERS]);

struct TrnTileOverlay {
    unsigned texture;
    unsigned mask;  // bit c for corner c
};

struct TrnTileLayers {
    unsigned base;
    unsigned variation;  // 0..3: the base texture's quadrant
    unsigned overlayCount;
    TrnTileOverlay overlays[TRN_TILE_CORNERS - 1];
};

// The layers of a tile from its corners' textures and keys, its blend order
// byte and its variation map value (0: random). The random stream advances
// once per tile either way.
void TrnTileLayersOf(const unsigned textures[TRN_TILE_CORNERS], const uint8_t keys[TRN_TILE_CORNERS], uint8_t order,
                     unsigned mapVariation, CRandomStream* random, TrnTileLayers* layers);

// The random stream of a chunk's tile variations.
CRandomStream TrnTileRandom(TrnCoord chunk);
