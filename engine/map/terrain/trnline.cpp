// The ground's profile under a line, on the mesh as drawn: the line's
// crossings with the edges of the triangles drawn for the leaf boxes (or, in
// chunks drawn at full resolution, the tiles) it passes, in order along it.
#include <algorithm>

#include "base/rtl/rtlmath.h"
#include "engine/map/terrain/trncircle.h"
#include "engine/map/terrain/trndrawn.h"
#include "engine/map/terrain/trnint.h"
#include "engine/map/terrain/trnlod.h"

namespace {

using namespace ITerrain;

// Per axis, in world units. Triangles that share an edge each record the line's crossing with it,
// so near-equal points are common in s_raw.
const float MERGE_DISTANCE = 0.1f;

// Points are found chunk by chunk and triangle by triangle, not in line order; s is the key that
// sorts them afterwards.
struct RawPoint {
    float s;  // along the line, 0 .. 1
    TrnLinePoint point;
};

// Kept between queries.
TArray<RawPoint> s_raw;

// The point at s is from + s * delta. delta keeps its full length, so s means the same fraction of
// the line in every chunk and triangle.
struct Line {
    float from[2];
    float delta[2];
};

// Whether p lies in the clockwise triangle, edges included.
bool InTriangle(const TrnLinePoint (&t)[3], const float p[2]) {
    for (unsigned k = 0; k < 3; ++k) {
        const TrnLinePoint& a = t[k];
        const TrnLinePoint& b = t[(k + 1) % 3];
        // A positive cross product puts p to the left of edge a-b, which is outside for clockwise
        // corners. Zero passes, so a point on a shared edge belongs to both triangles.
        if ((b.x - a.x) * (p[1] - a.y) - (b.y - a.y) * (p[0] - a.x) > 0)
            return false;
    }
    return true;
}

// The height of the triangle's plane at p.
float PlaneHeight(const TrnLinePoint (&t)[3], const float p[2]) {
    float plane[4];
    const float a[3] = {t[0].x, t[0].y, t[0].z}, b[3] = {t[1].x, t[1].y, t[1].z}, c[3] = {t[2].x, t[2].y, t[2].z};
    MathPlaneFromPoints(plane, a, b, c);
    // Solves the plane equation for z, which needs a triangle that covers some ground area, or
    // plane[2] would be 0.
    return -(plane[0] * p[0] + plane[1] * p[1] + plane[3]) / plane[2];
}

// Adds the line's crossings with the three edges and, if endHere, the line's end when it lies in
// this triangle. The end needs this extra step because inside a triangle it is on no edge.
void TraceTriangle(const TrnLinePoint (&t)[3], const Line& line, bool endHere) {
    for (unsigned k = 0; k < 3; ++k) {
        const TrnLinePoint& a = t[k];
        const TrnLinePoint& b = t[(k + 1) % 3];
        const float start[2] = {a.x, a.y}, edge[2] = {b.x - a.x, b.y - a.y};
        float s, u;
        if (!MathIntersectLines(line.from, line.delta, start, edge, &s, &u) || s < 0 || s > 1 || u < 0 || u > 1)
            continue;
        // u is the fraction along the edge from a to b, so it also interpolates the height: u =
        // 0.25 between heights 8 and 12 gives 9.
        s_raw.Add({s, {a.x + u * edge[0], a.y + u * edge[1], a.z + u * (b.z - a.z)}});
    }
    if (endHere) {
        const float end[2] = {line.from[0] + line.delta[0], line.from[1] + line.delta[1]};
        if (InTriangle(t, end))
            s_raw.Add({1, {end[0], end[1], PlaneHeight(t, end)}});
    }
}

void TraceChunk(const Terrain* terrain, const Chunk* chunk, const Line& line) {
    const float end[2] = {line.from[0] + line.delta[0], line.from[1] + line.delta[1]};
    // Shared by the two callbacks: the box callback sets it, and the triangle callback reads it
    // for the triangles of that box.
    bool endHere = false;
    WalkDrawnTriangles(
        terrain, chunk,
        [&](unsigned, float left, float top, float side) {
            // top is the box's largest y, as y falls from row to row.
            const float low[2] = {left, top - side}, high[2] = {left + side, top};
            float t0, t1;
            if (!ClipSegment(line.from, line.delta, low, high, &t0, &t1))
                return BOX_SKIP;
            endHere = end[0] >= low[0] && end[0] <= high[0] && end[1] >= low[1] && end[1] <= high[1];
            return BOX_ENTER;
        },
        [&](const DrawnVertex& a, const DrawnVertex& b, const DrawnVertex& c) {
            const TrnLinePoint t[3] = {{a.x, a.y, a.z}, {b.x, b.y, b.z}, {c.x, c.y, c.z}};
            TraceTriangle(t, line, endHere);
        });
}

// A chunk drawn at full resolution: the two triangles of each tile that the
// line's part t0 .. t1 inside the chunk passes.
void TraceTiles(const Terrain* terrain, TrnCoord chunk, const Line& line, float t0, float t1) {
    const float a[2] = {line.from[0] + t0 * line.delta[0], line.from[1] + t0 * line.delta[1]};
    const float b[2] = {line.from[0] + t1 * line.delta[0], line.from[1] + t1 * line.delta[1]};
    // The rectangle around a slanting part also holds tiles the line misses; the ClipSegment test
    // in the callback drops those.
    const TrnRect part = {MathMin(a[0], b[0]), MathMin(a[1], b[1]), MathMax(a[0], b[0]), MathMax(a[1], b[1])};
    // t1 is 1 when the chunk's part of the line runs up to the line's own end.
    const bool endHere = t1 == 1;
    WalkTiles(terrain, ChunkTilesUnder(terrain, chunk, part),
              [&](const DrawnVertex& c00, const DrawnVertex& c10, const DrawnVertex& c01, const DrawnVertex& c11) {
                  // c01 is the tile's bottom-left corner and c10 its top-right, so they hold the
                  // smallest and largest x and y.
                  const float low[2] = {c01.x, c01.y}, high[2] = {c10.x, c10.y};
                  float s0, s1;
                  if (!ClipSegment(line.from, line.delta, low, high, &s0, &s1))
                      return;
                  // The tile is split from c10 to c01, and both triangles list their corners
                  // clockwise, as InTriangle needs.
                  const TrnLinePoint upper[3] = {{c00.x, c00.y, c00.z}, {c10.x, c10.y, c10.z}, {c01.x, c01.y, c01.z}};
                  const TrnLinePoint lower[3] = {{c10.x, c10.y, c10.z}, {c11.x, c11.y, c11.z}, {c01.x, c01.y, c01.z}};
                  TraceTriangle(upper, line, endHere);
                  TraceTriangle(lower, line, endHere);
              });
}

// Whether the traced line reached the terrain; s_raw holds its points in order.
bool TraceLine(Terrain* terrain, const Line& line) {
    // s_raw is shared by all queries, so a second query must not start before the first has copied
    // its points out.
    s_raw.Trunc(0);
    const TrnRect& map = terrain->mapRect;
    const float low[2] = {map.x0, map.y0}, high[2] = {map.x1, map.y1};
    float t0, t1;
    if (!ClipSegment(line.from, line.delta, low, high, &t0, &t1))
        return false;
    // A line that starts off the map gets its first point where it enters. The map's t0 has to be
    // used here, as the chunk loop overwrites t0 and t1.
    const float start[2] = {line.from[0] + t0 * line.delta[0], line.from[1] + t0 * line.delta[1]};
    float startHeight;
    TrnQueryMeshAltitude(terrain, {start[0], start[1], 0}, &startHeight);
    s_raw.Add({t0, {start[0], start[1], startHeight}});
    const TrnCoordRect window = TrnGetWindow(terrain);
    // Just the chunks in the window are searched; elsewhere the line adds no crossings.
    for (unsigned cy = window.y0; cy < window.y1; ++cy) {
        for (unsigned cx = window.x0; cx < window.x1; ++cx) {
            Chunk* chunk = terrain->chunkMgr.Lookup({cx, cy});
            if (!chunk)
                continue;
            float box[6];
            TrnGetChunkBounds(terrain, {cx, cy}, box);
            const float chunkLow[2] = {box[0], box[1]}, chunkHigh[2] = {box[3], box[4]};
            if (!ClipSegment(line.from, line.delta, chunkLow, chunkHigh, &t0, &t1))
                continue;
            // Three cases: a chunk drawn from boxes is traced through them, one without drawn
            // boxes tile by tile, and one still awaiting its first build adds nothing.
            if (const Chunk* drawn = DrawnBoxChunk(terrain, {cx, cy}))
                TraceChunk(terrain, drawn, line);
            else if (!chunk->FlagTest(CHUNK_FLAG_FIRST_BUILD))
                TraceTiles(terrain, {cx, cy}, line, t0, t1);
        }
    }
    // Stable, so the start point, added first, stays ahead of a crossing with the same s.
    std::stable_sort(s_raw.begin(), s_raw.end(), [](const RawPoint& a, const RawPoint& b) { return a.s < b.s; });
    return true;
}

// Tests each axis by itself: points 0.09 apart on all three axes still merge, though they are
// about 0.16 apart in space.
bool Apart(const TrnLinePoint& a, const TrnLinePoint& b) {
    return MathAbs(a.x - b.x) > MERGE_DISTANCE || MathAbs(a.y - b.y) > MERGE_DISTANCE ||
           MathAbs(a.z - b.z) > MERGE_DISTANCE;
}

}  // namespace

int TrnQueryLine(Terrain* terrain, const float from[2], const float to[2], TArray<TrnLinePoint>* lineVertices) {
    TRN_ASSERT_CLIENT(terrain);
    ASSERT_TEXT(lineVertices, "lineVertices");
    lineVertices->Trunc(0);
    const Line line = {{from[0], from[1]}, {to[0] - from[0], to[1] - from[1]}};
    if (TraceLine(terrain, line)) {
        const unsigned count = s_raw.Count();
        for (unsigned i = 0; i < count; ++i) {
            // A point within reach of the next is left for it.
            if (count <= 2 || i + 1 == count || Apart(s_raw[i].point, s_raw[i + 1].point))
                lineVertices->Add(s_raw[i].point);
        }
    }
    // A run of close points keeps just its last, so three or more raw points may shrink to one and
    // end in the flat case too.
    if (lineVertices->Count() >= 2)
        return 1;
    // The ends at height 0 are no profile of the ground; the caller is told so.
    lineVertices->Trunc(0);
    lineVertices->Add({from[0], from[1], 0});
    lineVertices->Add({to[0], to[1], 0});
    return 0;
}

// TraceLine empties s_raw itself before use, so queries do not depend on this call.
void ITerrain::LineShutdown() {
    s_raw.Clear();
}
