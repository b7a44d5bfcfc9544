// Conversions between world coordinates and the vertex grid.
#include <algorithm>

#include "base/rtl/rtlmath.h"
#include "engine/gr/grtexture.h"
#include "engine/map/terrain/trnint.h"
#include "engine/map/terrain/trnquery.h"
#include "engine/map/terrain/trntexture.h"

namespace {

const float HALF_TILE = TRN_XY_DIST / 2;

// The nearest vertex index of a grid offset in tiles, kept inside 0 .. last;
// the float is clamped before rounding so that nothing negative reaches an
// unsigned conversion.
unsigned NearestVertex(float tiles, unsigned last) {
    return MathRoundToUnsigned(MathMin(MathMax(tiles, 0.0f), (float)last));
}

}  // namespace

void TrnGetElementSize(float outSize[2], unsigned element) {
    switch (element) {
    case TRN_ELEMENT_CHUNK:
        outSize[0] = outSize[1] = TRN_CHUNK_DIST;
        return;
    case TRN_ELEMENT_TILE:
        outSize[0] = outSize[1] = TRN_XY_DIST;
        return;
    default:
        ASSERT_SWITCH_UNREACHED(element);
    }
}

void TrnGetFullVertexRect(TrnCoordRect* outRect, const Terrain* terrain) {
    ASSERT(terrain);
    *outRect = {0, 0, terrain->dims.x + 1, terrain->dims.y + 1};
}

// Measures the point from the map's top-left corner, so dy grows downward like the grid's rows,
// then takes the nearest vertex. A point 0.4 tile left of the map is still accepted and clamped to
// column 0; one 2.6 tiles in gives column 3. As it names a vertex, x may equal dims.x, one more
// than the last tile column. On 0 *coord is left as it was.
int TrnQueryTileCoord(const Terrain* terrain, const float point[2], TrnCoord* coord) {
    ASSERT(terrain);
    ASSERT_TEXT(coord, "coord");
    const float dx = point[0] - terrain->mapRect.x0;
    const float dy = terrain->mapRect.y1 - point[1];
    // Exactly half a tile out is outside on every side alike.
    if (!(dx > -HALF_TILE && dy > -HALF_TILE && dx < TRN_XY_DIST * (float)terrain->dims.x + HALF_TILE &&
          dy < TRN_XY_DIST * (float)terrain->dims.y + HALF_TILE))
        return 0;
    coord->x = NearestVertex(dx / TRN_XY_DIST, terrain->dims.x);
    coord->y = NearestVertex(dy / TRN_XY_DIST, terrain->dims.y);
    return 1;
}

// Snaps the rectangle's centre to the grid but keeps its half extents, so the vertex count holds
// steady while the rectangle slides: in tiles, 2.3 .. 5.7 and 2.7 .. 6.1 both give centre 4,
// vertices 2 .. 6 and size 5. The size is taken before clipping, so it can exceed vertexRect's,
// and it and the centre are written even when the result is 0.
int TrnGetVertexRect(const Terrain* terrain, const TrnRect& worldRect, unsigned alignment, TrnCoordRect* vertexRect,
                     TrnCoord* outCentre, TrnCoord* outSize) {
    ASSERT(terrain);
    ASSERT(vertexRect);
    ASSERT(worldRect.x1 >= worldRect.x0);
    ASSERT(worldRect.y1 >= worldRect.y0);
    ASSERT(MathBitCount(alignment) == 1);
    const TrnRect& map = terrain->mapRect;
    const float hx = (worldRect.x1 - worldRect.x0) / 2;
    const float hy = (worldRect.y1 - worldRect.y0) / 2;
    const float cx = TRN_XY_DIST * MathRound((worldRect.x0 + hx) / TRN_XY_DIST);
    const float cy = TRN_XY_DIST * MathRound((worldRect.y0 + hy) / TRN_XY_DIST);
    float left = cx - hx, right = cx + hx, bottom = cy - hy, top = cy + hy;
    if (outSize) {
        outSize->x = (unsigned)(MathRoundToInt(right / TRN_XY_DIST) - MathRoundToInt(left / TRN_XY_DIST) + 1);
        outSize->y = (unsigned)(MathRoundToInt(top / TRN_XY_DIST) - MathRoundToInt(bottom / TRN_XY_DIST) + 1);
    }
    if (outCentre) {
        outCentre->x = NearestVertex((cx - map.x0) / TRN_XY_DIST, terrain->dims.x);
        outCentre->y = NearestVertex((map.y1 - cy) / TRN_XY_DIST, terrain->dims.y);
    }
    left = MathMax(left, map.x0);
    right = MathMin(right, map.x1);
    bottom = MathMax(bottom, map.y0);
    top = MathMin(top, map.y1);
    if (left > right || bottom > top) {
        // Wholly outside: no vertex, and no offset below the grid to round.
        *vertexRect = {0, 0, 0, 0};
        return 0;
    }
    TrnCoordRect r = {NearestVertex((left - map.x0) / TRN_XY_DIST, terrain->dims.x),
                      NearestVertex((map.y1 - top) / TRN_XY_DIST, terrain->dims.y),
                      NearestVertex((right - map.x0) / TRN_XY_DIST, terrain->dims.x) + 1,
                      NearestVertex((map.y1 - bottom) / TRN_XY_DIST, terrain->dims.y) + 1};
    // The masks need a power of two. Ends are capped at dims, not dims + 1, so with 64 tiles and
    // alignment 32 a rectangle touching just vertex 64 becomes 64 .. 64, which the final test
    // reports as empty.
    if (alignment > 1) {
        r.x0 &= ~(alignment - 1);
        r.y0 &= ~(alignment - 1);
        r.x1 = std::min(MathNextMultiplePow2(r.x1, alignment), terrain->dims.x);
        r.y1 = std::min(MathNextMultiplePow2(r.y1, alignment), terrain->dims.y);
    }
    *vertexRect = r;
    return r.x0 < r.x1 && r.y0 < r.y1;
}

// Answers 1 only where the sampled alpha is the full 255; a point off the map or a chunk without a
// light texture reads as 0.
int TrnGetLightAt(Terrain* terrain, const float point[2]) {
    TRN_ASSERT_CLIENT(terrain);
    const TrnRect& map = terrain->mapRect;
    if (!(point[0] >= map.x0 && point[0] < map.x1 && point[1] >= map.y0 && point[1] < map.y1))
        return 0;
    const float u = (point[0] - map.x0) / TRN_CHUNK_DIST, v = (map.y1 - point[1]) / TRN_CHUNK_DIST;
    // A point on the bottom edge passes the test above with v equal to chunkDims.y, so the index
    // is held to the last chunk and the fraction within it becomes 1.
    const unsigned cx = std::min(MathFloorToUnsigned(u), terrain->chunkDims.x - 1);
    const unsigned cy = std::min(MathFloorToUnsigned(v), terrain->chunkDims.y - 1);
    int textureLevel;
    const HGrTexture light = TrnGetChunkLightTexture(terrain, {TRN_CHUNK_SIZE * cx, TRN_CHUNK_SIZE * cy}, &textureLevel);
    if (!light)
        return 0;
    // The light texture's finest levels belong to the nearest chunks.
    const unsigned level = textureLevel < 2 ? (unsigned)(2 - textureLevel) : 0;
    const float uv[2] = {MathMin(u - (float)cx, 1.0f), MathMin(v - (float)cy, 1.0f)};
    const unsigned alpha = GrTextureSampleAlpha(light, uv, level);
    HandleClose(HandleToRec(light));
    return alpha == 255;
}
