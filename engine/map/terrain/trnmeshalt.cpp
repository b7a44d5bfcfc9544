// The ground height under a circle on the mesh as it is drawn: resident
// chunks through their box maps, whole boxes inside the circle by their peak
// vertex, the leaf boxes by the triangles their meshes draw; chunks that are
// not resident (or drawn at full resolution) on the heightfield itself.
#include <algorithm>
#include <limits>

#include "base/rtl/rtlmath.h"
#include "engine/map/terrain/trncircle.h"
#include "engine/map/terrain/trndrawn.h"
#include "engine/map/terrain/trnint.h"
#include "engine/map/terrain/trnlod.h"

namespace {

using namespace ITerrain;

enum EBoxReach { BOX_APART, BOX_OVERLAPS, BOX_COVERED };

// A box square (top-left corner and side, relative to the circle's centre)
// against the circle: covered when its four corners are strictly inside.
EBoxReach BoxReach(float left, float top, float side, float r, float r2) {
    const float right = left + side, bottom = top - side;
    const unsigned inside = (left * left + top * top < r2) + (right * right + top * top < r2) +
                            (left * left + bottom * bottom < r2) + (right * right + bottom * bottom < r2);
    if (inside == 4)
        return BOX_COVERED;
    if (inside || (left < r && right > -r && bottom < r && top > -r))
        return BOX_OVERLAPS;
    return BOX_APART;
}

float VertexHeight(const Terrain* terrain, const Chunk* chunk, unsigned index) {
    const TrnPos8 at = TrnGetTables().vertices[index];
    return *terrain->mapMgr.heights.Cell(TRN_CHUNK_SIZE * chunk->coord.x + at.x,
                                         TRN_CHUNK_SIZE * chunk->coord.y + at.y);
}

bool ChunkMeshCircle(const Terrain* terrain, const Chunk* chunk, const TrnCircle& circle, float* low) {
    const TrnTables& tables = TrnGetTables();
    const float r2 = circle.radius * circle.radius;
    bool touched = false;
    WalkDrawnTriangles(
        terrain, chunk,
        [&](unsigned box, float left, float top, float side) {
            const EBoxReach reach = BoxReach(left - circle.x, top - circle.y, side, circle.radius, r2);
            if (reach != BOX_COVERED)
                return reach == BOX_APART ? BOX_SKIP : BOX_ENTER;
            // Its highest vertex is the highest point of any mesh drawn over it.
            // A footprint covering every box it reaches answers from these alone.
            const TrnQuadNode& node = tables.nodes[box];
            if (node.size == 1) {
                const unsigned x = TRN_CHUNK_SIZE * chunk->coord.x + node.pos.x;
                const unsigned y = TRN_CHUNK_SIZE * chunk->coord.y + node.pos.y;
                const TBlockGrid<float>& heights = terrain->mapMgr.heights;
                *low = MathMin(MathMin(*low, MathMin(*heights.Cell(x, y), *heights.Cell(x + 1, y))),
                               MathMin(*heights.Cell(x, y + 1), *heights.Cell(x + 1, y + 1)));
            } else {
                const unsigned peak = chunk->m_peakField[2 * box] | chunk->m_peakField[2 * box + 1] << 8;
                *low = MathMin(*low, VertexHeight(terrain, chunk, peak));
            }
            touched = true;
            return BOX_DONE;
        },
        [&](const DrawnVertex& a, const DrawnVertex& b, const DrawnVertex& c) {
            const float p0[3] = {a.x - circle.x, a.y - circle.y, a.z};
            const float p1[3] = {b.x - circle.x, b.y - circle.y, b.z};
            const float p2[3] = {c.x - circle.x, c.y - circle.y, c.z};
            touched |= TriCircle(p0, p1, p2, r2, CIRCLE_ALTITUDE, low, nullptr);
        });
    return touched;
}

}  // namespace

int TrnQueryMeshAltitude(Terrain* terrain, const TrnCircle& circle, float* altitude) {
    TRN_ASSERT_CLIENT(terrain);
    ASSERT(altitude);
    TrnCircle c;
    TrnCoordRect tiles;
    if (!AltitudeFootprint(terrain, circle, &c, &tiles)) {
        *altitude = 0;
        return 0;
    }
    const TrnCoordRect chunks = {tiles.x0 / TRN_CHUNK_SIZE, tiles.y0 / TRN_CHUNK_SIZE,
                                 (tiles.x1 + TRN_CHUNK_SIZE - 1) / TRN_CHUNK_SIZE,
                                 (tiles.y1 + TRN_CHUNK_SIZE - 1) / TRN_CHUNK_SIZE};
    float low = std::numeric_limits<float>::infinity();
    bool touched = false;
    for (unsigned cy = chunks.y0; cy < chunks.y1; ++cy) {
        for (unsigned cx = chunks.x0; cx < chunks.x1; ++cx) {
            if (const Chunk* chunk = DrawnBoxChunk(terrain, {cx, cy})) {
                touched |= ChunkMeshCircle(terrain, chunk, c, &low);
                continue;
            }
            // Not resident, not meshed yet, or drawn with two triangles a tile.
            const TrnCoordRect part = {std::max(tiles.x0, TRN_CHUNK_SIZE * cx), std::max(tiles.y0, TRN_CHUNK_SIZE * cy),
                                       std::min(tiles.x1, TRN_CHUNK_SIZE * (cx + 1)),
                                       std::min(tiles.y1, TRN_CHUNK_SIZE * (cy + 1))};
            touched |= TilesCircle(terrain, part, c, CIRCLE_ALTITUDE, &low, nullptr);
        }
    }
    return AltitudeResult(terrain, touched, low, altitude, nullptr);
}
