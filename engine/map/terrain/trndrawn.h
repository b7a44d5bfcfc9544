// The triangles a resident chunk's mesh draws, reached through its box map:
// shared by the queries that answer on the mesh as drawn.
#pragma once

#include "engine/map/terrain/trnint.h"
#include "engine/map/terrain/trnlod.h"

namespace ITerrain {

// A corner of a drawn triangle: world x, y and its height.
struct DrawnVertex {
    float x, y, z;
};

enum EBoxVisit { BOX_SKIP, BOX_ENTER, BOX_DONE };

// Walks the chunk's box map from box 0: visit(box, left, top, side), given
// the box's world square, skips the box, takes it as done, or enters it: a
// split box's children are walked (the first child first), a leaf's drawn
// triangles go to triangle(a, b, c), clockwise. scratch holds a leaf's list.
template <class Visit, class Triangle>
void WalkDrawnTriangles(const Terrain* terrain, const Chunk* chunk, TArray<uint16_t>* scratch, Visit&& visit,
                        Triangle&& triangle) {
    const TrnTables& tables = TrnGetTables();
    const unsigned vx = TRN_CHUNK_SIZE * chunk->coord.x, vy = TRN_CHUNK_SIZE * chunk->coord.y;
    const ChunkBox& map = chunk->boxes[0];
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
        if (box < TRN_QT_SPLITTABLE && map.NodeExists(4 * box + 1)) {
            for (unsigned child = 4 * box + 4; child > 4 * box; --child)
                stack[depth++] = child;
            continue;
        }
        scratch->Trunc(0);
        BoxTriangles(chunk, box, scratch);
        for (unsigned i = 0; i + 2 < scratch->Count(); i += 3) {
            DrawnVertex p[3];
            for (unsigned k = 0; k < 3; ++k) {
                const TrnPos8 at = tables.vertices[(*scratch)[i + k]];
                p[k] = {chunk->origin[0] + TRN_XY_DIST * at.x, chunk->origin[1] - TRN_XY_DIST * at.y,
                        *terrain->mapMgr.heights.Cell(vx + at.x, vy + at.y)};
            }
            triangle(p[0], p[1], p[2]);
        }
    }
}

}  // namespace ITerrain
