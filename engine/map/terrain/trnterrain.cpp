// The terrain record: creation, the flat default, destruction and the
// accessors other subsystems read the data maps through.
#include <cmath>
#include <cstring>

#include "base/rtl/log.h"
#include "base/rtl/rtlmath.h"
#include "engine/map/terrain/trncircle.h"
#include "engine/map/terrain/trnint.h"
#include "engine/map/terrain/trnlod.h"
#include "engine/map/terrain/trnprefs.h"

namespace {

const float DEFAULT_HEIGHT = -100.0f;
const unsigned DEFAULT_EMPTY_DIMS = 64;  // tiles per side of a rectangle with no size

// Gives the extra last column and row of a vertex grid the values next to them. Both sides must be
// at least 1.
template <class T>
void FillGridEdges(TBlockGrid<T>* grid, TrnCoord dims) {
    for (unsigned y = 0; y < dims.y; ++y)
        *grid->Cell(dims.x, y) = *grid->Cell(dims.x - 1, y);
    // Must follow the loop above and include x = dims.x: the corner copies cell (dims.x, dims.y -
    // 1), which that loop has just filled.
    for (unsigned x = 0; x <= dims.x; ++x)
        *grid->Cell(x, dims.y) = *grid->Cell(x, dims.y - 1);
}

template <class T>
void FillGrid(TBlockGrid<T>* grid, T value) {
    for (TBlockGridIter<T> it(grid, 0, 0, grid->Width(), grid->Height()); it.Valid(); it.Next())
        *it.Cell() = value;
}

// A side of the default terrain in tiles: the rectangle's side to the nearest
// tile, 0 made 64, anything else rounded up to whole chunks; 0 when too large.
unsigned DefaultDims(float extent) {
    const float tiles = extent / TRN_XY_DIST;
    // Written as a negated test so that NaN is refused as well; it also bounds the value before
    // the conversion below.
    if (!(tiles <= (float)TRN_MAX_DEFAULT_DIMS))
        return 0;
    const unsigned rounded = MathRoundToUnsigned(tiles);
    // A side under half a tile rounds to 0 and counts as having no size. A side of 33 tiles goes
    // on to become 64, two chunks.
    if (!rounded)
        return DEFAULT_EMPTY_DIMS;
    return MathNextMultiplePow2(rounded, TRN_CHUNK_SIZE);
}

}  // namespace

void ITerrain::MapMgr::Init(TrnCoord terrainDims) {
    dims = terrainDims;
    // The grids hold one cell more per side than there are tiles. With 64 x 32 tiles they are 65 x
    // 33 cells, and there are 2 chunks with 4 range values: the low of chunk i at 2i and its high
    // at 2i + 1.
    heights.Init(dims.x + 1, dims.y + 1);
    tiles.Init(dims.x + 1, dims.y + 1);
    intensity.Init(dims.x + 1, dims.y + 1);
    const unsigned chunks = (dims.x / TRN_CHUNK_SIZE) * (dims.y / TRN_CHUNK_SIZE);
    chunkRanges.SetCountExact(2 * chunks);
    shadows.SetCountExact(chunks);
    // TrnCreateDefault relies on this zeroing, as it sets just the length of each record and
    // leaves the offset at 0.
    memset((void*)shadows.Ptr(), 0, shadows.Bytes());
    variation.SetCountExact(dims.x / 4 * dims.y);
    memset(variation.Ptr(), 0, variation.Bytes());
    debugEdges = 0;
}

// Makes the record and sizes its maps; heights and chunk ranges are for the caller to set. Both
// sides must be non-zero multiples of a chunk. The caller owns the result and gives it back
// through TrnDestroy.
Terrain* TrnAlloc(TrnCoord dims, unsigned createFlags, const TrnRect& mapRect) {
    ASSERT(dims.x && dims.y && dims.x % TRN_CHUNK_SIZE == 0 && dims.y % TRN_CHUNK_SIZE == 0);
    Terrain* terrain = new Terrain;
    terrain->type = TERRAIN_TYPE_CLIENT;
    terrain->dims = dims;
    terrain->chunkDims = {dims.x / TRN_CHUNK_SIZE, dims.y / TRN_CHUNK_SIZE};
    terrain->createFlags = createFlags;
    terrain->mapRect = mapRect;
    terrain->mapMgr.Init(dims);
    terrain->chunkMgr.Init(terrain->chunkDims);
    terrain->textures.Init();
    terrain->buildRadius = 0;
    terrain->update.Init();
    if (createFlags & TRN_CREATE_ALT_MATERIALS)
        TrnSetTextureVariant(terrain, 1);
    return terrain;
}

void TrnFillGridEdges(TBlockGrid<float>* grid, TrnCoord dims) {
    FillGridEdges(grid, dims);
}

void TrnFillGridEdges(TBlockGrid<uint8_t>* grid, TrnCoord dims) {
    FillGridEdges(grid, dims);
}

// Makes a flat terrain over the rectangle. A side that is too long yields a log line and nullptr
// before anything is allocated, so the caller must check the result.
Terrain* TrnCreateDefault(const TrnRect& mapRect, unsigned createFlags) {
    ASSERT(mapRect.x1 - mapRect.x0 >= 0);
    ASSERT(mapRect.y1 - mapRect.y0 >= 0);
    const TrnCoord dims = {DefaultDims(mapRect.x1 - mapRect.x0), DefaultDims(mapRect.y1 - mapRect.y0)};
    if (!dims.x || !dims.y) {
        LogPrintf(LOG_ERROR, "Terrain: map rectangle %g x %g is larger than %u tiles", mapRect.x1 - mapRect.x0,
                  mapRect.y1 - mapRect.y0, TRN_MAX_DEFAULT_DIMS);
        return nullptr;
    }
    // Grows the rectangle right and down from its top-left corner, (x0, y1), because row 0 of the
    // grid lies at y1. A width of 40 tiles becomes 64, so x1 moves 24 tiles out.
    const TrnRect rect = {mapRect.x0, mapRect.y1 - TRN_XY_DIST * (float)dims.y,
                          mapRect.x0 + TRN_XY_DIST * (float)dims.x, mapRect.y1};
    Terrain* terrain = TrnAlloc(dims, createFlags, rect);
    ITerrain::MapMgr& maps = terrain->mapMgr;
    FillGrid(&maps.heights, DEFAULT_HEIGHT);
    for (float& value : maps.chunkRanges)
        value = DEFAULT_HEIGHT;
    maps.tileTypes.Add(0);
    maps.tileTypeTable.Add(0);

    // One all-dark image serves every chunk.
    static const uint8_t s_empty[TRN_SHADOW_BYTES] = {};
    // Takes room for two entries per row, then cuts the array to the length the compressor
    // reports.
    maps.m_shadowData.SetCount(TRN_SHADOW_ROWS * 2);
    unsigned length;
    TrnShadowCompress(s_empty, TRN_SHADOW_ROW_BITS, TRN_SHADOW_ROWS, TRN_SHADOW_STRIDE, maps.m_shadowData.Ptr(),
                      maps.m_shadowData.Count(), &length);
    maps.m_shadowData.Trunc(length);
    // The offsets stay 0 from Init, so each record points at the same compressed image.
    for (ITerrain::ShadowRecord& record : maps.shadows)
        record.length = length;

    const ITerrain::TexMgr& tex = terrain->textures;
    // Flat ground gets the diffuse light scaled by the sine of its elevation, plus the ambient
    // part: 0.5 * 0.8 + 0.2 = 0.6 is stored as 153. Without the cap a sum above 1 would pass 255
    // and wrap in the byte.
    const float level = MathMin(1.0f, sinf(tex.lightElevation) * tex.diffuse + tex.ambient);
    FillGrid(&maps.intensity, (uint8_t)MathRoundToUnsigned(255 * level));
    TrnSetTextureFiles(terrain, 0, L"");
    TrnSetShadeColorRgb(terrain, 0, 0, 0);
    TrnPrefsApply(terrain);
    return terrain;
}

void TrnDestroy(Terrain* terrain) {
    ASSERT(terrain);
    TRN_ASSERT_CLIENT(terrain);
    delete terrain;
    ITerrain::TrnChunkLodShutdown();
    ITerrain::GeometryShutdown();
    ITerrain::LineShutdown();
}

TrnCoord TrnGetDims(const Terrain* terrain) {
    TRN_ASSERT_CLIENT(terrain);
    return terrain->dims;
}

TrnRect TrnGetMapRect(const Terrain* terrain) {
    TRN_ASSERT_CLIENT(terrain);
    return terrain->mapRect;
}

namespace {

// Checks a vertex rectangle whose x1 and y1 lie just past its last vertex: 32 tiles have vertices
// 0 .. 32, so x1 may be 33. An empty rectangle passes.
void CheckVertexRect(const Terrain* terrain, const TrnCoordRect& rect) {
    ASSERT(terrain);
    TRN_ASSERT_CLIENT(terrain);
    ASSERT(rect.x1 <= terrain->dims.x + 1);
    ASSERT(rect.y1 <= terrain->dims.y + 1);
    ASSERT(rect.x0 <= rect.x1);
    ASSERT(rect.y0 <= rect.y1);
}

}  // namespace

void TrnHeightCursorInit(TBlockGridIter<float>* cursor, Terrain* terrain, const TrnCoordRect& rect) {
    CheckVertexRect(terrain, rect);
    cursor->Init(&terrain->mapMgr.heights, rect.x0, rect.y0, rect.x1, rect.y1);
}

void TrnTileCursorInit(TBlockGridIter<uint8_t>* cursor, Terrain* terrain, const TrnCoordRect& rect) {
    CheckVertexRect(terrain, rect);
    cursor->Init(&terrain->mapMgr.tiles, rect.x0, rect.y0, rect.x1, rect.y1);
}

float TrnGetHeight(const Terrain* terrain, unsigned x, unsigned y) {
    TRN_ASSERT_CLIENT(terrain);
    ASSERT(x <= terrain->dims.x && y <= terrain->dims.y);
    return *terrain->mapMgr.heights.Cell(x, y);
}

uint8_t TrnGetIntensity(const Terrain* terrain, unsigned x, unsigned y) {
    TRN_ASSERT_CLIENT(terrain);
    ASSERT(x <= terrain->dims.x && y <= terrain->dims.y);
    return *terrain->mapMgr.intensity.Cell(x, y);
}

void TrnGetHeightArray(const Terrain* terrain, TrnCoord* outDims, TArray<float>* outArray) {
    TRN_ASSERT_CLIENT(terrain);
    *outDims = terrain->dims;
    // One height per tile, row by row, so (x, y) is at y * dims.x + x. The last vertex column and
    // row are left out: 32 x 32 tiles give 1024 heights, not 1089.
    outArray->SetCount(terrain->dims.x * terrain->dims.y);
    float* out = outArray->Ptr();
    for (unsigned y = 0; y < terrain->dims.y; ++y)
        for (unsigned x = 0; x < terrain->dims.x; ++x)
            *out++ = *terrain->mapMgr.heights.Cell(x, y);
}

unsigned TrnGetTileType(const Terrain* terrain, TrnCoord coord) {
    ASSERT(terrain);
    TRN_ASSERT_CLIENT(terrain);
    ASSERT(coord.x <= terrain->dims.x && coord.y <= terrain->dims.y);
    const unsigned tileId = *terrain->mapMgr.tiles.Cell(coord.x, coord.y);
    ASSERT(tileId < terrain->mapMgr.GetTileCount());
    return (unsigned)terrain->mapMgr.tileTypeTable[tileId];
}

const int32_t* TrnGetTileTypeTable(const Terrain* terrain, unsigned* outCount) {
    ASSERT(terrain);
    TRN_ASSERT_CLIENT(terrain);
    ASSERT_TEXT(outCount, "count");
    *outCount = terrain->mapMgr.GetTileCount();
    // The pointer is into the terrain's own array, so the caller must not free it or keep it past
    // the terrain.
    return terrain->mapMgr.tileTypeTable.Ptr();
}

void TrnGetChunkBounds(const Terrain* terrain, TrnCoord coord, float outBox[6]) {
    TRN_ASSERT_CLIENT(terrain);
    const unsigned index = coord.x + coord.y * terrain->chunkDims.x;
    ASSERT(coord.x < terrain->chunkDims.x && 2 * index + 1 < terrain->mapMgr.chunkRanges.Count());
    const TrnRect& r = terrain->mapRect;
    // The box is the least x, y, z, then the greatest. Rows count down from y1, so row 0 spans y1
    // - TRN_CHUNK_DIST to y1 and the lower y uses coord.y + 1.
    outBox[0] = r.x0 + TRN_CHUNK_DIST * (float)coord.x;
    outBox[1] = r.y1 - TRN_CHUNK_DIST * (float)(coord.y + 1);
    outBox[2] = terrain->mapMgr.chunkRanges[2 * index];
    outBox[3] = r.x0 + TRN_CHUNK_DIST * (float)(coord.x + 1);
    outBox[4] = r.y1 - TRN_CHUNK_DIST * (float)coord.y;
    outBox[5] = terrain->mapMgr.chunkRanges[2 * index + 1];
}

void TrnComputeChunkRanges(Terrain* terrain, const TrnCoordRect& chunkRect) {
    TRN_ASSERT_CLIENT(terrain);
    ASSERT(chunkRect.x1 <= terrain->chunkDims.x && chunkRect.y1 <= terrain->chunkDims.y);
    ITerrain::MapMgr& maps = terrain->mapMgr;
    for (unsigned cy = chunkRect.y0; cy < chunkRect.y1; ++cy) {
        for (unsigned cx = chunkRect.x0; cx < chunkRect.x1; ++cx) {
            // Starts from a real vertex, so no outside value can enter the range.
            float low = *maps.heights.Cell(cx * TRN_CHUNK_SIZE, cy * TRN_CHUNK_SIZE);
            float high = low;
            const unsigned x0 = cx * TRN_CHUNK_SIZE, y0 = cy * TRN_CHUNK_SIZE;
            // Covers 33 x 33 vertices, so neighbouring chunks both count their shared border:
            // chunk column 1 takes x = 32 .. 64.
            for (TBlockGridIter<float> it(&maps.heights, x0, y0, x0 + TRN_CHUNK_SIZE + 1, y0 + TRN_CHUNK_SIZE + 1);
                 it.Valid(); it.Next()) {
                low = MathMin(low, *it.Cell());
                high = MathMax(high, *it.Cell());
            }
            const unsigned index = cx + cy * terrain->chunkDims.x;
            maps.chunkRanges[2 * index] = low;
            maps.chunkRanges[2 * index + 1] = high;
        }
    }
}

bool TrnGetChunkShadow(const Terrain* terrain, TrnCoord coord, uint8_t* image) {
    TRN_ASSERT_CLIENT(terrain);
    ASSERT(coord.x < terrain->chunkDims.x && coord.y < terrain->chunkDims.y);
    const ITerrain::MapMgr& maps = terrain->mapMgr;
    const ITerrain::ShadowRecord& record = maps.shadows[coord.x + coord.y * terrain->chunkDims.x];
    // The compressed images lie in one array, and offset and length pick this chunk's part. Chunks
    // may share a part, as in the default terrain.
    ASSERT(record.offset + record.length <= maps.m_shadowData.Count());
    return TrnShadowDecompress(maps.m_shadowData.Ptr() + record.offset, record.length, image, TRN_SHADOW_ROW_BITS,
                               TRN_SHADOW_STRIDE, TRN_SHADOW_ROWS);
}

void TrnToggleDebugModel(Terrain* terrain) {
    TRN_ASSERT_CLIENT(terrain);
    // Flips between 0 and 1, starting from the 0 set in Init.
    terrain->mapMgr.debugEdges ^= 1;
}

bool TrnGetDebugModel(const Terrain* terrain) {
    TRN_ASSERT_CLIENT(terrain);
    return terrain->mapMgr.debugEdges != 0;
}

const uint8_t* TrnGetChunkShadowMask(const Terrain* terrain, TrnCoord coord) {
    TRN_ASSERT_CLIENT(terrain);
    ASSERT(coord.x < terrain->chunkDims.x && coord.y < terrain->chunkDims.y);
    return terrain->mapMgr.shadows[coord.x + coord.y * terrain->chunkDims.x].mask;
}
