// The tile atlas: one texture holding every tile texture of a terrain in
// 256 x 256 slots, plus a blank slot, for the chunks blended on the device.
// Each vertex of such a chunk carries three coordinate sets into it: the
// tile's base quadrant and up to two overlay pieces.
#pragma once

#include <cstdint>

#include "base/rtl/handle.h"
#include "engine/map/terrain/terrain.h"

struct TrnTileLayers;

namespace ITerrain {

struct TileTexture;
struct HiresVertex;

struct TileAtlas {
    TileAtlas();
    ~TileAtlas();
    TileAtlas(const TileAtlas&) = delete;
    TileAtlas& operator=(const TileAtlas&) = delete;

    HandleRec* texture;  // HGrTexture; null before the first create
    float advance[2];
    unsigned advTilePos[2];
    float blankOrigin[2];
    unsigned tileDims[2];  // slots across and down
    float slotSize[2];
    float texelSize[2];
    float blankCentre[2];
    float quadrantExtent[2];
    float quadrantOrigin[4][2];
};

// Makes the atlas anew for count textures (1 to 63) and the blank slot.
void AtlasCreate(TileAtlas* atlas, unsigned count);
// Copies the entry's high-resolution image into the next slot and releases it.
void AtlasAdd(TileAtlas* atlas, TileTexture* entry);

// The three coordinate sets of a tile's four vertices (top-left, top-right,
// bottom-left, bottom-right) from its layers; entries[i] is texture i.
void AtlasTileCoords(const TileAtlas& atlas, TileTexture* const* entries, unsigned entryCount,
                     const TrnTileLayers& layers, HiresVertex vertices[4]);

// Writes the atlas coordinates of a high-detail chunk's vertices (four per
// tile, tiles in rows) from the terrain's blending.
void AtlasChunkCoords(const Terrain* terrain, TrnCoord chunk, HiresVertex* vertices);

}  // namespace ITerrain
