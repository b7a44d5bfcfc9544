// The triangles a resident chunk's mesh draws, reached through its box map
// and the triangle trees of its leaves or, at full resolution, tile by tile:
// shared by the queries that answer on the mesh as drawn.
#pragma once

#include <algorithm>

#include "base/rtl/rtlmath.h"
#include "engine/map/terrain/trnint.h"
#include "engine/map/terrain/trnlod.h"
#include "engine/map/terrain/trntri.h"

namespace ITerrain {

// A corner of a drawn triangle: world x, y and its height.
struct DrawnVertex {
    float x, y, z;
};

enum EBoxVisit { BOX_SKIP, BOX_ENTER, BOX_DONE };

// Walks the chunk's installed box map from box 0: visit(box, left, top,
// side), given the box's world square, skips the box, takes it as done, or
// enters it: a split box's children are walked (the first child first), a
// leaf's drawn triangles (its triangle tree's) go to triangle(a, b, c),
// clockwise.
template <class Visit, class Triangle>
void WalkDrawnTriangles(const Terrain* terrain, const Chunk* chunk, Visit&& visit, Triangle&& triangle) {
    const TrnTables& tables = TrnGetTables();
    const unsigned vx = TRN_CHUNK_SIZE * chunk->coord.x, vy = TRN_CHUNK_SIZE * chunk->coord.y;
    const ChunkBox& map = *chunk->currentBox;
    unsigned stack[4 * TRN_QT_LEVELS];
    unsigned depth = 0;
    stack[depth++] = 0;
    while (depth) {
        const unsigned box = stack[--depth];
        const TrnQuadNode& node = tables.nodes[box];
        const float left = chunk->origin[0] + TRN_XY_DIST * node.pos.x;
        const float top = chunk->origin[1] - TRN_XY_DIST * node.pos.y;
        if (visit(box, left, top, TRN_XY_DIST * node.size) != BOX_ENTER)
            continue;
        if (map.IsSplit(box)) {
            for (unsigned child = 4 * box + 4; child > 4 * box; --child)
                stack[depth++] = child;
            continue;
        }
        TriTree(map.TriMap(), box).ForEachDrawn([&](unsigned t) {
            DrawnVertex p[3];
            for (unsigned k = 0; k < 3; ++k) {
                const TrnPos8 at = TriCorner(box, t, k);
                p[k] = {chunk->origin[0] + TRN_XY_DIST * at.x, chunk->origin[1] - TRN_XY_DIST * at.y,
                        *terrain->mapMgr.heights.Cell(vx + at.x, vy + at.y)};
            }
            triangle(p[0], p[1], p[2]);
        });
    }
}

// The resident chunk at coord, brought up to date first, when the mesh it
// draws is its box map's; null when it is not resident, not meshed yet, or
// drawn at full resolution (two triangles a tile, as the heightfield).
inline Chunk* DrawnBoxChunk(Terrain* terrain, TrnCoord coord) {
    Chunk* chunk = terrain->chunkMgr.Lookup(coord);
    if (!chunk)
        return nullptr;
    BuildNow(terrain, chunk, BURST_IDLE);
    if (chunk->FlagTest(CHUNK_FLAG_FIRST_BUILD) || chunk->FlagTest(CHUNK_FLAG_HIRES_INSTALLED))
        return nullptr;
    return chunk;
}

// The chunk's tiles (end exclusive) whose closed squares meet the world
// rectangle area, which lies inside the map.
inline TrnCoordRect ChunkTilesUnder(const Terrain* terrain, TrnCoord chunk, const TrnRect& area) {
    const TrnRect& map = terrain->mapRect;
    const unsigned x0 = TRN_CHUNK_SIZE * chunk.x, y0 = TRN_CHUNK_SIZE * chunk.y;
    return {std::max(MathFloorToUnsigned(MathMax(area.x0 - map.x0, 0.0f) / TRN_XY_DIST), x0),
            std::max(MathFloorToUnsigned(MathMax(map.y1 - area.y1, 0.0f) / TRN_XY_DIST), y0),
            std::min(MathFloorToUnsigned(MathMax(area.x1 - map.x0, 0.0f) / TRN_XY_DIST) + 1, x0 + TRN_CHUNK_SIZE),
            std::min(MathFloorToUnsigned(MathMax(map.y1 - area.y0, 0.0f) / TRN_XY_DIST) + 1, y0 + TRN_CHUNK_SIZE)};
}

// The world position of vertex (x, y) with its height.
inline DrawnVertex GridVertex(const Terrain* terrain, unsigned x, unsigned y) {
    return {terrain->mapRect.x0 + TRN_XY_DIST * (float)x, terrain->mapRect.y1 - TRN_XY_DIST * (float)y,
            *terrain->mapMgr.heights.Cell(x, y)};
}

// Each tile of tiles at full resolution, rows from the top, as its corners
// tile(c00, c10, c01, c11); it is drawn as (c00, c10, c01) and (c10, c11, c01).
template <class Tile>
void WalkTiles(const Terrain* terrain, const TrnCoordRect& tiles, Tile&& tile) {
    for (unsigned y = tiles.y0; y < tiles.y1; ++y)
        for (unsigned x = tiles.x0; x < tiles.x1; ++x)
            tile(GridVertex(terrain, x, y), GridVertex(terrain, x + 1, y), GridVertex(terrain, x, y + 1),
                 GridVertex(terrain, x + 1, y + 1));
}

}  // namespace ITerrain
