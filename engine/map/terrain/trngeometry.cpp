// The ground triangles under an overlay's footprint (a circle or a convex
// quadrilateral) as a position-only geoset, remade only when the triangles'
// signature changes: resident chunks give the triangles their meshes draw,
// chunks of the window that are not built yet or drawn at full resolution give
// their tiles' triangles.
#include <algorithm>

#include "base/rtl/hash.h"
#include "base/rtl/log.h"
#include "base/rtl/rtlmath.h"
#include "engine/gr/grfvf.h"
#include "engine/gr/grgeo.h"
#include "engine/map/terrain/trncircle.h"
#include "engine/map/terrain/trndrawn.h"
#include "engine/map/terrain/trnint.h"
#include "engine/map/terrain/trnlod.h"

namespace {

using namespace ITerrain;

// Keeps every vertex number within the geoset's 16-bit indices.
const unsigned MAX_VERTICES = 16 * 1024;

using Position = DrawnVertex;

// Kept between queries: the positions found.
TArray<Position> s_positions;
// Set when the footprint reached more triangles than one geoset holds.
bool s_full;

// Corners relative to the circle's centre; the box test on the circle's square.
class CircleFootprint {
public:
    explicit CircleFootprint(const TrnCircle& circle) : m_circle(circle), m_r2(circle.radius * circle.radius) {}

    TrnRect Bounds() const {
        const float r = m_circle.radius;
        return {m_circle.x - r, m_circle.y - r, m_circle.x + r, m_circle.y + r};
    }
    // Strict comparisons, so a box that merely shares an edge with the square is skipped. Boxes
    // near the square's corners can pass although the circle misses them; Touches settles those.
    bool BoxOverlaps(float left, float top, float side) const {
        const float x0 = left - m_circle.x, y1 = top - m_circle.y, r = m_circle.radius;
        return x0 < r && x0 + side > -r && y1 - side < r && y1 > -r;
    }
    bool Touches(const Position& a, const Position& b, const Position& c) const {
        const float p0[3] = {a.x - m_circle.x, a.y - m_circle.y, a.z};
        const float p1[3] = {b.x - m_circle.x, b.y - m_circle.y, b.z};
        const float p2[3] = {c.x - m_circle.x, c.y - m_circle.y, c.z};
        float unused = 0;
        // Flags of 0 ask for the touch test alone, so no normal has to be supplied.
        return TriCircle(p0, p1, p2, m_r2, 0, &unused, nullptr);
    }

private:
    TrnCircle m_circle;
    float m_r2;
};

// Whether p lies strictly right of every edge of the clockwise polygon.
bool Inside(const float (*corners)[2], unsigned count, const float p[2]) {
    for (unsigned i = 0; i < count; ++i) {
        const float* a = corners[i];
        const float* b = corners[(i + 1) % count];
        // The cross product is negative to the right of a to b. A point on an edge gives 0 and
        // counts as outside, and so does every point when two successive corners coincide.
        if ((b[0] - a[0]) * (p[1] - a[1]) - (b[1] - a[1]) * (p[0] - a[0]) >= 0)
            return false;
    }
    return true;
}

// A convex quadrilateral whose corners must run clockwise, since Inside is asked about it
// directly.
class QuadFootprint {
public:
    explicit QuadFootprint(const float corners[4][2]) {
        for (unsigned i = 0; i < 4; ++i) {
            m_corners[i][0] = corners[i][0];
            m_corners[i][1] = corners[i][1];
        }
    }

    TrnRect Bounds() const {
        TrnRect r = {m_corners[0][0], m_corners[0][1], m_corners[0][0], m_corners[0][1]};
        for (const float* c : m_corners) {
            r.x0 = MathMin(r.x0, c[0]);
            r.y0 = MathMin(r.y0, c[1]);
            r.x1 = MathMax(r.x1, c[0]);
            r.y1 = MathMax(r.y1, c[1]);
        }
        return r;
    }
    // An edge that enters or touches the box settles it, which also covers a quadrilateral lying
    // wholly within the box.
    bool BoxOverlaps(float left, float top, float side) const {
        const float low[2] = {left, top - side}, high[2] = {left + side, top};
        for (unsigned i = 0; i < 4; ++i) {
            const float* a = m_corners[i];
            const float* b = m_corners[(i + 1) % 4];
            const float d[2] = {b[0] - a[0], b[1] - a[1]};
            float t0, t1;
            if (ClipSegment(a, d, low, high, &t0, &t1))
                return true;
        }
        // With no edge meeting the box, the box is either entirely inside the quadrilateral or
        // entirely outside, so a single corner decides.
        const float topRight[2] = {high[0], high[1]};
        return Inside(m_corners, 4, topRight);
    }
    bool Touches(const Position& a, const Position& b, const Position& c) const {
        const float tri[3][2] = {{a.x, a.y}, {b.x, b.y}, {c.x, c.y}};
        for (unsigned i = 0; i < 4; ++i) {
            const float* p = m_corners[i];
            const float* q = m_corners[(i + 1) % 4];
            const float d[2] = {q[0] - p[0], q[1] - p[1]};
            for (unsigned k = 0; k < 3; ++k) {
                const float e[2] = {tri[(k + 1) % 3][0] - tri[k][0], tri[(k + 1) % 3][1] - tri[k][1]};
                if (MathSegmentsIntersect(p, d, tri[k], e))
                    return true;
            }
        }
        return Inside(tri, 3, m_corners[0]) || Inside(m_corners, 4, tri[0]);
    }

private:
    float m_corners[4][2];
};

void AddTriangle(const Position& a, const Position& b, const Position& c) {
    // Only whole triangles are added and the count stays below the limit: at 16380 one more fits,
    // making 16383, and the next sets s_full. Publish asserts the same bound.
    if (s_positions.Count() + 3 >= MAX_VERTICES) {
        s_full = true;
        return;
    }
    s_positions.Add(a);
    s_positions.Add(b);
    s_positions.Add(c);
}

template <class Footprint>
void AddTouched(const Footprint& footprint, const Position& a, const Position& b, const Position& c) {
    if (footprint.Touches(a, b, c))
        AddTriangle(a, b, c);
}

template <class Footprint>
void GatherChunk(const Terrain* terrain, const Chunk* chunk, const Footprint& footprint) {
    WalkDrawnTriangles(
        terrain, chunk,
        [&](unsigned, float left, float top, float side) {
            // Once the list is full the boxes still on the walk's stack are popped and skipped;
            // triangles of a leaf already entered are turned away by AddTriangle.
            return !s_full && footprint.BoxOverlaps(left, top, side) ? BOX_ENTER : BOX_SKIP;
        },
        [&](const Position& a, const Position& b, const Position& c) { AddTouched(footprint, a, b, c); });
}

// The triangles of the chunk's tiles under area (the footprint's bounds) that
// the footprint touches, tested one by one as the mesh's are.
template <class Footprint>
void GatherTiles(const Terrain* terrain, TrnCoord chunk, const TrnRect& area, const Footprint& footprint) {
    WalkTiles(terrain, ChunkTilesUnder(terrain, chunk, area),
              [&](const Position& c00, const Position& c10, const Position& c01, const Position& c11) {
                  // Tiles come from the footprint's bounding rectangle, so a slanted quadrilateral
                  // can miss many of them; this rejects those before the costlier triangle tests.
                  if (s_full || !footprint.BoxOverlaps(c00.x, c00.y, TRN_XY_DIST))
                      return;
                  AddTouched(footprint, c00, c10, c01);
                  AddTouched(footprint, c11, c10, c01);
              });
}

// Collects into s_positions, clearing it first, so a footprint that misses the map leaves it
// empty. Chunks are visited row by row in a fixed order, which lets unchanged ground produce the
// same list and thus the same signature.
template <class Footprint>
void Gather(Terrain* terrain, const Footprint& footprint) {
    s_positions.Trunc(0);
    s_full = false;
    const TrnRect& map = terrain->mapRect;
    const TrnRect bounds = footprint.Bounds();
    const float x0 = MathMax(bounds.x0, map.x0), x1 = MathMin(bounds.x1, map.x1);
    const float y0 = MathMax(bounds.y0, map.y0), y1 = MathMin(bounds.y1, map.y1);
    if (!(x0 < x1 && y0 < y1))
        return;
    const TrnCoordRect window = TrnGetWindow(terrain);
    // Starts round down and exclusive ends round up: bounds from 0.5 to 2.0 chunks cover chunks 0
    // and 1. Rows count down from the map's top, so y1 gives the first row. If the window lies
    // elsewhere, a start reaches or passes its end and the loops do nothing.
    const TrnCoordRect chunks = {
        std::max(MathFloorToUnsigned((x0 - map.x0) / TRN_CHUNK_DIST), window.x0),
        std::max(MathFloorToUnsigned((map.y1 - y1) / TRN_CHUNK_DIST), window.y0),
        std::min(std::min(MathCeilToUnsigned((x1 - map.x0) / TRN_CHUNK_DIST), terrain->chunkDims.x), window.x1),
        std::min(std::min(MathCeilToUnsigned((map.y1 - y0) / TRN_CHUNK_DIST), terrain->chunkDims.y), window.y1)};
    for (unsigned cy = chunks.y0; cy < chunks.y1 && !s_full; ++cy) {
        for (unsigned cx = chunks.x0; cx < chunks.x1 && !s_full; ++cx) {
            // The lookup may build the chunk's pending mesh, which is why the terrain is not const
            // here. Null covers absent, unbuilt and full-resolution chunks alike, and all of them
            // take the tile route.
            if (const Chunk* chunk = DrawnBoxChunk(terrain, {cx, cy}))
                GatherChunk(terrain, chunk, footprint);
            else
                GatherTiles(terrain, {cx, cy}, {x0, y0, x1, y1}, footprint);
        }
    }
}

// Gives the caller the geoset of the positions gathered, keeping its own when
// their signature is the one it holds.
void Publish(HGrGeoset* geoset, uint32_t* signature, int* changed) {
    const unsigned count = s_positions.Count();
    // Nothing touched: the caller's geoset is closed and nulled, and changed is reported even if
    // it was already null.
    if (!count) {
        *signature = 0;
        if (*geoset)
            GrGeosetClose(*geoset);
        *geoset = nullptr;
        *changed = 1;
        return;
    }
    ASSERT_TEXT(count < MAX_VERTICES, "count < 16 * 1024");
    // The hash covers heights as well as x and y, so a change of ground or of mesh detail alters
    // it even when the footprint stays put.
    const uint32_t sign = HashData(s_positions.Ptr(), count * sizeof(Position)) ^ count;
    // The geoset is checked too, because a matching signature is no use to a caller that holds
    // none.
    if (*geoset && sign == *signature) {
        *changed = 0;
        return;
    }
    *signature = sign;
    if (*geoset)
        GrGeosetClose(*geoset);
    // Reached only when the geoset is remade, so an unchanged overlay does not repeat the warning
    // on each query.
    if (s_full)
        LogPrintf(LOG_WARNING, "Terrain: ground geometry under an overlay cut at %u vertices", count);
    // The identity list, handed to the geoset to own.
    uint16_t* indices = (uint16_t*)ALLOC(count * sizeof(uint16_t));
    for (unsigned i = 0; i < count; ++i)
        indices[i] = (uint16_t)i;
    *geoset = GrGeosetCreate(count, GR_FVF_POSITION, s_positions.Ptr(), count, indices, GR_GEOSET_ADOPT_INDICES);
    *changed = 1;
}

}  // namespace

// Narrows t0 .. t1 by one axis at a time. From a = -1 with d = 4, the slab 0 .. 1 is entered at
// 0.25 and left at 0.5. Touching the border counts as a hit, and the outputs mean something only
// when the result is true.
bool ITerrain::ClipSegment(const float a[2], const float d[2], const float low[2], const float high[2], float* t0,
                           float* t1) {
    *t0 = 0;
    *t1 = 1;
    for (unsigned k = 0; k < 2; ++k) {
        // A segment parallel to the slab would divide by zero; it is either within the slab for
        // its whole length or misses.
        if (d[k] == 0) {
            if (a[k] < low[k] || a[k] > high[k])
                return false;
            continue;
        }
        float enter = (low[k] - a[k]) / d[k], leave = (high[k] - a[k]) / d[k];
        // A negative direction reaches the high side first, so the two crossings change places.
        if (enter > leave)
            std::swap(enter, leave);
        *t0 = MathMax(*t0, enter);
        *t1 = MathMin(*t1, leave);
        if (*t0 > *t1)
            return false;
    }
    return true;
}

void TrnGetCircleGeometry(Terrain* terrain, const TrnCircle& circle, HGrGeoset* geoset, uint32_t* signature,
                          int* changed) {
    TRN_ASSERT_CLIENT(terrain);
    ASSERT(geoset && signature && changed);
    // Gather is skipped for a radius that is not positive, and without this Publish would hand out
    // the previous query's triangles.
    s_positions.Trunc(0);
    if (circle.radius > 0)
        Gather(terrain, CircleFootprint(circle));
    Publish(geoset, signature, changed);
}

void TrnGetRectGeometry(Terrain* terrain, const float corners[4][2], HGrGeoset* geoset, uint32_t* signature,
                        int* changed) {
    TRN_ASSERT_CLIENT(terrain);
    ASSERT(geoset && signature && changed);
    Gather(terrain, QuadFootprint(corners));
    Publish(geoset, signature, changed);
}

void ITerrain::GeometryShutdown() {
    s_positions.Clear();
}
