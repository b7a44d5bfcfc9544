// Segments and rays against the full-resolution ground, nearest hit first:
// chunks in order along the segment, and inside a chunk its tiles in order.
#include <algorithm>

#include "base/rtl/rtlmath.h"
#include "engine/gr/grmatrix.h"
#include "engine/map/terrain/trnint.h"
#include "engine/map/terrain/trnquery.h"
#include "engine/services/partition.h"

namespace {

// delta is to - from and is not normalised, so a t is a fraction of the segment: 0 at from, 1 at
// to. Hits are compared and handed up in that measure.
struct Segment {
    Coord3f from;
    Coord3f to;
    Coord3f delta;

    Coord3f At(float t) const { return from + delta * t; }
};

// The plane is hit only from its upper side (normal . direction <= 0); a
// segment lying in it is hit at 0.
bool PlaneSegment(const float plane[4], const Segment& s, float* t) {
    // What passes this test runs against the normal or along the plane, so up to rounding d1 <=
    // d0. A crossing then has d0 >= 0 >= d1 and t falls between 0 and 1: d0 = 3 and d1 = -1 give 3
    // / 4 = 0.75.
    if (plane[0] * s.delta.x + plane[1] * s.delta.y + plane[2] * s.delta.z > 0)
        return false;
    const float d0 = GrPlaneDistance(plane, s.from);
    const float d1 = GrPlaneDistance(plane, s.to);
    // An end at distance 0 is on neither side, so a segment that just touches the plane goes on.
    // Equal distances that get this far are both 0, which is the case kept from dividing 0 by 0
    // below.
    if ((d0 > 0 && d1 > 0) || (d0 < 0 && d1 < 0))
        return false;
    *t = d0 == d1 ? 0 : d0 / (d0 - d1);
    return *t >= 0;
}

// The two triangles of the tile whose world rectangle the walk gives.
bool TileSegment(const Terrain* terrain, unsigned vx, unsigned vy, const float cell[4], const Segment& s, float* t) {
    const float left = cell[0], bottom = cell[1], right = cell[2], top = cell[3];
    const TBlockGrid<float>& heights = terrain->mapMgr.heights;
    // Vertex rows count down from the top edge, so vy + 1 is the bottom one. The last tile of the
    // map reads one vertex past its own index both ways.
    const Coord3f c00 = {left, top, *heights.Cell(vx, vy)};
    const Coord3f c10 = {right, top, *heights.Cell(vx + 1, vy)};
    const Coord3f c01 = {left, bottom, *heights.Cell(vx, vy + 1)};
    const Coord3f c11 = {right, bottom, *heights.Cell(vx + 1, vy + 1)};
    float plane[4];
    GrPlaneFromPoints(plane, c00, c10, c01);
    if (PlaneSegment(plane, s, t)) {
        const Coord3f p = s.At(*t);
        // The plane has no edges, so the point must also be on the top left side of the diagonal
        // from c10 to c01. In a tile from 0 to 4, (1, 3) passes with 1 <= 3, and (3, 1) fails with
        // 3 <= 1 and is left to the other triangle.
        if (p.x >= left && p.y <= top && top - p.y <= right - p.x)
            return true;
    }
    GrPlaneFromPoints(plane, c10, c11, c01);
    if (PlaneSegment(plane, s, t)) {
        const Coord3f p = s.At(*t);
        // The diagonal itself passes both tests, so no gap opens between the triangles.
        if (p.x <= right && p.y >= bottom && p.y - bottom <= p.x - left)
            return true;
    }
    // *t may have been written by a plane whose triangle was then missed; it means something only
    // with a true result.
    return false;
}

// Refuses the chunk by its bounds first, then tries its tiles in walk order and stops at the first
// hit. *t is a fraction of the whole segment, not of the part inside the chunk.
bool ChunkSegment(const Terrain* terrain, TrnCoord chunk, const Segment& s, float* t) {
    float box[6];
    TrnGetChunkBounds(terrain, chunk, box);
    const float lows[3] = {MathMin(s.from.x, s.to.x), MathMin(s.from.y, s.to.y), MathMin(s.from.z, s.to.z)};
    const float highs[3] = {MathMax(s.from.x, s.to.x), MathMax(s.from.y, s.to.y), MathMax(s.from.z, s.to.z)};
    for (unsigned i = 0; i < 3; ++i) {
        // The box holds the three low sides, then the three high ones. Merely touching a side does
        // not refuse the chunk, which matters for level ground, where the low and high z can be
        // equal.
        if (highs[i] < box[i] || lows[i] > box[i + 3])
            return false;
    }
    const unsigned vx = TRN_CHUNK_SIZE * chunk.x, vy = TRN_CHUNK_SIZE * chunk.y;
    if (s.delta.x == 0 && s.delta.y == 0) {
        // A vertical segment has its one tile. The walk would leave out a point
        // on the chunk's top edge, which the chunk walk counts as this chunk's.
        const unsigned column = std::min(MathFloorToUnsigned((s.from.x - box[0]) / TRN_XY_DIST), TRN_CHUNK_SIZE - 1);
        // Rows count down from the top edge, box[4]. The bounds test above keeps the difference
        // from going negative, and a point on the bottom edge, which divides to TRN_CHUNK_SIZE, is
        // pulled back to the last row.
        const unsigned row = std::min(MathFloorToUnsigned((box[4] - s.from.y) / TRN_XY_DIST), TRN_CHUNK_SIZE - 1);
        const float left = box[0] + TRN_XY_DIST * (float)column, top = box[4] - TRN_XY_DIST * (float)row;
        const float cell[4] = {left, top - TRN_XY_DIST, left + TRN_XY_DIST, top};
        return TileSegment(terrain, vx + column, vy + row, cell, s, t);
    }
    const float bounds[4] = {box[0], box[1], box[3], box[4]};
    const unsigned size[2] = {TRN_CHUNK_SIZE, TRN_CHUNK_SIZE};
    CPartitionWalk walk;
    walk.Init(bounds, size);
    const float start[2] = {s.from.x, s.from.y};
    const float target[2] = {s.to.x, s.to.y};
    if (!walk.SetSegment(start, target))
        return false;
    do {
        float cell[4];
        walk.GetCell(cell);
        if (TileSegment(terrain, vx + walk.GetColumn(), vy + walk.GetRow(), cell, s, t))
            return true;
    } while (walk.Step());
    return false;
}

const float FLOOR_PLANE[4] = {0, 0, -1, 0};

}  // namespace

// Returns 1 with *t as the fraction of the segment at the nearest hit, or 0 with *t at 0. A
// segment for which the chunk walk finds no cell misses before the floor is looked at.
int TrnQuerySegment(const Terrain* terrain, const float from[3], const float to[3], float* t) {
    ASSERT(terrain);
    ASSERT(t);
    *t = 0;
    const TrnRect& map = terrain->mapRect;
    const Coord3f a = {from[0], from[1], from[2]}, b = {to[0], to[1], to[2]};
    const Segment s = {a, b, b - a};
    const float bounds[4] = {map.x0, map.y0, map.x1, map.y1};
    const unsigned size[2] = {terrain->chunkDims.x, terrain->chunkDims.y};
    CPartitionWalk walk;
    walk.Init(bounds, size);
    const float start[2] = {from[0], from[1]};
    const float target[2] = {to[0], to[1]};
    if (!walk.SetSegment(start, target))
        return 0;
    bool floorHit = false;
    float floorT = 0;
    if ((terrain->createFlags & TRN_CREATE_SELECT_HEIGHT_ZERO) && PlaneSegment(FLOOR_PLANE, s, &floorT)) {
        const Coord3f p = s.At(floorT);
        // The floor counts only over the map, with the low edges inside and the high edges
        // outside.
        floorHit = p.x >= map.x0 && p.x < map.x1 && p.y >= map.y0 && p.y < map.y1;
    }
    do {
        float hit;
        // The first chunk hit ends the walk, but the floor may still lie nearer: a hit at 0.6 with
        // floorT 0.4 gives 0.4.
        if (ChunkSegment(terrain, {walk.GetColumn(), walk.GetRow()}, s, &hit)) {
            *t = floorHit ? MathMin(hit, floorT) : hit;
            return 1;
        }
    } while (walk.Step());
    if (!floorHit)
        return 0;
    *t = floorT;
    return 1;
}

// *distance is the longest reach on entry and the distance of the hit on return; a miss leaves it
// as it was. It counts in lengths of direction, so direction must be a unit vector for world
// units: a length of 100 and t = 0.25 give 25.
int TrnQueryIntersect(const Terrain* terrain, const float origin[3], const float direction[3], float* distance) {
    ASSERT_TEXT(terrain, "terrain");
    ASSERT(distance);
    const float length = MathMin(*distance, TRN_RAY_MAX);
    const float to[3] = {origin[0] + direction[0] * length, origin[1] + direction[1] * length,
                         origin[2] + direction[2] * length};
    float t;
    if (!TrnQuerySegment(terrain, origin, to, &t))
        return 0;
    *distance = t * length;
    return 1;
}
