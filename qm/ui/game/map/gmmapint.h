// The world map's inner pieces: the explored field's cells and the alpha they
// give the chunk images and the satellite textures, and the cache that streams
// the chunk images of the visible window.
#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <utility>
#include <vector>

#include "base/rtl/exe/file.h"
#include "engine/gr/grmodel.h"

const unsigned GM_MAP_CHUNK_UNITS = 512;  // world-map units of a chunk image's side
const unsigned GM_MAP_CELL_UNITS = 32;    // world-map units of an explored cell's side
const unsigned GM_MAP_CHUNK_CELLS = GM_MAP_CHUNK_UNITS / GM_MAP_CELL_UNITS;
const unsigned GM_MAP_BLOCK = 4;  // texels of a DXT block's side; one explored cell a block

// The explored bit field: dims[1] rows of dims[0] bits, least significant bit
// first in 32-bit words. Cells outside it, or past its words, are unexplored.
struct GmMapExplored {
    unsigned dims[2];
    const uint32_t* words;
    unsigned wordCount;
};
// The character client's field of the current map.
GmMapExplored GmMapExploredCurrent();
bool GmMapExploredBit(const GmMapExplored& field, int64_t x, int64_t y);
// Bit 3 (dy + 1) + (dx + 1) the cell at (x + dx, y + dy); dy -1 is the row to the north.
unsigned GmMapExploredNeighbourhood(const GmMapExplored& field, int64_t x, int64_t y);
// The explored share of a cell's corners: top-left, top-right, bottom-left, bottom-right.
void GmMapCornerFractions(unsigned neighbourhood, float corners[4]);
// The 4-bit alpha of a DXT3 block for a cell: sixteen nibbles in texel order.
void GmMapBlockAlpha(unsigned neighbourhood, uint32_t words[2]);

// A chunk's grid of 16 x 16 cells, each a quad of its own.
struct GmMapChunkVertex {
    float x, y, z;
    float u0, v0;  // the chunk image
    float u1, v1;  // the mask texture, at the corner's explored fraction
};
const unsigned GM_MAP_CHUNK_VERTICES = GM_MAP_CHUNK_CELLS * GM_MAP_CHUNK_CELLS * 4;
const unsigned GM_MAP_CHUNK_INDICES = GM_MAP_CHUNK_CELLS * GM_MAP_CHUNK_CELLS * 6;
void GmMapChunkVertices(const GmMapExplored& field, uint32_t column, uint32_t row,
                        GmMapChunkVertex vertices[GM_MAP_CHUNK_VERTICES], uint16_t indices[GM_MAP_CHUNK_INDICES]);

// Half-open ranges x0..x1, y0..y1.
struct GmMapRange {
    int64_t x0, y0, x1, y1;
};
// The chunks whose cells' corners an explored change of a world-map rectangle
// (x0, y0, x1, y1) touches, and the satellite texels, u world-map units each.
GmMapRange GmMapExploredChunks(const float rect[4]);
GmMapRange GmMapExploredTexels(const float rect[4], float u);

// Where the alpha image for one satellite tile is written: start and size in
// texels over the whole satellite area, the size a power of two within 4..side.
// False when the update misses the tile.
struct GmMapSatelliteTile {
    int64_t x0, y0;      // the tile's first texel
    unsigned side;       // its texels a side
    int64_t total[2];    // the whole satellite area's texels
};
bool GmMapSatellitePatch(const GmMapRange& update, const GmMapSatelliteTile& tile, int64_t start[2],
                         unsigned size[2]);
// The DXT3 blocks of a patch (16 bytes each, row by row): the alpha halves
// from the cells, the colour halves left as they are.
void GmMapSatelliteAlpha(const GmMapExplored& field, const int64_t start[2], const unsigned size[2], uint8_t* blocks);

// The satellite layer: columns x rows tiles of side texels a side.
struct GmMapSatellite {
    unsigned columns, rows, side;
};
// One patch of DXT3 blocks for tile (column, row), at a texel position in it
// (the blit clips what passes the tile's edge).
using GmMapSatelliteWrite = std::function<void(unsigned column, unsigned row, const int64_t at[2],
                                               const unsigned size[2], const uint8_t* blocks)>;
// The alpha of the satellite texels of rect rewritten from the field, tile by
// tile, rows first. False (logged) when the satellite area is not one block
// an explored cell wide: a field of another size than the world's.
bool GmMapUpdateSatelliteAlpha(const GmMapExplored& field, const GmMapSatellite& satellite, const GmMapRange& rect,
                               const GmMapSatelliteWrite& write);

struct MapChunk {
    uint32_t column, row;
    float fade;  // seconds of fading in left
    HFile file;  // null when the world has none, or the image did not decode
    float lastUsed;
    HGrModel model;
};

// What a chunk is made of: its file and, once loaded, its model. One kind
// reads the archive and makes models on the device.
class CMapChunkIo {
public:
    virtual ~CMapChunkIo() = default;
    // The chunk's file opened for reading in the background; null without one.
    virtual HFile Open(unsigned world, uint32_t column, uint32_t row) = 0;
    virtual bool IsLoaded(HFile file) = 0;
    virtual void CloseFile(HFile file) = 0;
    // The file's image decoded into the chunk's material (the file's data given
    // back); false when it does not decode. *refused when the device cannot
    // draw the material, asked only while validate is set.
    virtual bool Build(MapChunk* chunk, bool validate, bool* refused) = 0;
    virtual void CloseModel(HGrModel model) = 0;
    // The model's grid made anew from the current explored field.
    virtual void Reshape(MapChunk* chunk) = 0;
};

class CMapChunkCache {
public:
    static constexpr float FADE = 0.25f;
    static constexpr float KEEP = 10;  // seconds a chunk stays after it leaves the window

    void Init(unsigned world, uint32_t chunkCX, uint32_t chunkCY, CMapChunkIo* io);
    void Destroy();
    // The visible window of chunks at the view's time.
    void RequestChunks(int64_t column, int64_t row, unsigned columns, unsigned rows, float now);
    void Update(float elapsed);
    void Evict(float now);
    // The explored bits of a world-map rectangle (x0, y0, x1, y1) changed.
    void UpdateExplored(const float rect[4]);
    const MapChunk* Find(uint32_t column, uint32_t row) const;
    // Every chunk with a model, for the renderer and for explored changes.
    template <class F>
    void ForEachModel(F f) const {
        for (const auto& [key, chunk] : m_table)
            if (chunk->model)
                f(*chunk);
    }
    unsigned Count() const { return (unsigned)m_table.size(); }
    unsigned MaterialFlags() const { return m_materialFlags; }

private:
    // 1 when the first chunk has not been validated yet; 2 validated; 0 the
    // device cannot draw chunks, and none is made again.
    unsigned m_materialFlags = 1;
    unsigned m_world = 0;
    uint32_t m_chunks[2] = {};
    CMapChunkIo* m_io = nullptr;
    std::map<std::pair<uint32_t, uint32_t>, MapChunk*> m_table;
    std::vector<MapChunk*> m_pending, m_fading;

    bool BuildChunkModel(MapChunk* chunk);
    void Delete(MapChunk* chunk);
};
