// The ground height under a round footprint on the full-resolution heightfield.
#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>

#include "base/rtl/rtlmath.h"
#include "engine/map/terrain/trncircle.h"
#include "engine/map/terrain/trnint.h"

namespace ITerrain {

namespace {

float DistSq(const float p[3]) {
    return p[0] * p[0] + p[1] * p[1];
}

// Whether q lies in the clockwise triangle (right of, or on, every edge).
bool Contains(const float p0[3], const float p1[3], const float p2[3], const float q[2]) {
    const float* corners[4] = {p0, p1, p2, p0};
    for (unsigned i = 0; i < 3; ++i) {
        const float* a = corners[i];
        const float* b = corners[i + 1];
        if ((b[0] - a[0]) * (q[1] - a[1]) - (b[1] - a[1]) * (q[0] - a[0]) > 0)
            return false;
    }
    return true;
}

// Edge p-q against the circle about the origin: lowers *low with the ends
// inside and the crossings of the rim. An end inside counts even when the
// other is outside: a summit inside the footprint would otherwise be lost,
// only the lower rim crossings of its edges being seen.
bool EdgeCircle(const float p[3], const float q[3], float r2, float* low) {
    bool touched = false;
    if (DistSq(p) < r2) {
        *low = MathMin(*low, p[2]);
        touched = true;
    }
    if (DistSq(q) < r2) {
        *low = MathMin(*low, q[2]);
        if (touched)
            return true;
        touched = true;
    }
    const float d[3] = {q[0] - p[0], q[1] - p[1], q[2] - p[2]};
    const float a = d[0] * d[0] + d[1] * d[1];
    const float b = 2 * (p[0] * d[0] + p[1] * d[1]);
    const float c = DistSq(p) - r2;
    const float disc = b * b - 4 * a * c;
    if (a == 0 || disc < 0)
        return touched;
    const float root = std::sqrt(disc);
    for (const float s : {(-b - root) / (2 * a), (-b + root) / (2 * a)}) {
        if (s >= 0 && s <= 1) {
            *low = MathMin(*low, p[2] + s * d[2]);
            touched = true;
        }
    }
    return touched;
}

// Adds the clockwise triangle's upward unit normal.
void AddNormal(const float p0[3], const float p1[3], const float p2[3], float normal[3]) {
    float e0[3], e1[3], n[3];
    MathVec3Sub(e0, p2, p1);
    MathVec3Sub(e1, p0, p1);
    MathVec3Cross(n, e0, e1);
    MathVec3NormalizeFast(n, n);
    for (unsigned i = 0; i < 3; ++i)
        normal[i] += n[i];
}

}  // namespace

bool CircleTileRect(const Terrain* terrain, const TrnCircle& circle, TrnCoordRect* tiles) {
    ASSERT_TEXT(circle.radius != 0, "circle.radius");
    const TrnRect& map = terrain->mapRect;
    const float x0 = MathMax(circle.x - circle.radius, map.x0);
    const float x1 = MathMin(circle.x + circle.radius, map.x1);
    const float y0 = MathMax(circle.y - circle.radius, map.y0);
    const float y1 = MathMin(circle.y + circle.radius, map.y1);
    if (!(x0 < x1 && y0 < y1))
        return false;
    tiles->x0 = MathFloorToUnsigned((x0 - map.x0) / TRN_XY_DIST);
    tiles->y0 = MathFloorToUnsigned((map.y1 - y1) / TRN_XY_DIST);
    tiles->x1 = std::min(MathCeilToUnsigned((x1 - map.x0) / TRN_XY_DIST), terrain->dims.x);
    tiles->y1 = std::min(MathCeilToUnsigned((map.y1 - y0) / TRN_XY_DIST), terrain->dims.y);
    return tiles->x0 < tiles->x1 && tiles->y0 < tiles->y1;
}

bool TriCircle(const float p0[3], const float p1[3], const float p2[3], float r2, unsigned flags, float* altitude,
               float normal[3]) {
    float low = std::numeric_limits<float>::infinity();
    bool edges = EdgeCircle(p0, p1, r2, &low);
    edges |= EdgeCircle(p1, p2, r2, &low);
    edges |= EdgeCircle(p2, p0, r2, &low);
    const float centre[2] = {0, 0};
    // No edge reached: the circle lies wholly inside the triangle or misses it.
    if (!edges && !Contains(p0, p1, p2, centre))
        return false;
    if (flags & CIRCLE_ALTITUDE) {
        *altitude = MathMin(*altitude, low);
        float plane[4];
        MathPlaneFromPoints(plane, p0, p1, p2);
        if (plane[0] == 0 && plane[1] == 0) {
            *altitude = MathMin(*altitude, p0[2]);
        } else {
            // The rim point facing up the slope: the plane's smallest height on the circle.
            const float scale = std::sqrt(r2 / (plane[0] * plane[0] + plane[1] * plane[1]));
            float rim[2] = {plane[0] * scale, plane[1] * scale};
            const float along = plane[0] * rim[0] + plane[1] * rim[1];
            // Height at (x, y): -(a x + b y + d) / c; the sign of c picks the side.
            if ((-(along + plane[3]) / plane[2]) > (-(-along + plane[3]) / plane[2])) {
                rim[0] = -rim[0];
                rim[1] = -rim[1];
            }
            if (!edges || Contains(p0, p1, p2, rim))
                *altitude = MathMin(*altitude, -(plane[0] * rim[0] + plane[1] * rim[1] + plane[3]) / plane[2]);
        }
    }
    if (flags & CIRCLE_NORMAL)
        AddNormal(p0, p1, p2, normal);
    return true;
}

namespace {

// The tile's two triangles; corners relative to the circle's centre. A tile
// wholly outside the circle touches nothing, and one wholly inside has its
// lowest point at a corner: both answer as the triangle tests would.
bool TileCircle(const float c00[3], const float c10[3], const float c01[3], const float c11[3], float r2,
                unsigned flags, float* altitude, float normal[3]) {
    const float nearX = MathMin(MathMax(0.0f, c00[0]), c11[0]);
    const float nearY = MathMin(MathMax(0.0f, c11[1]), c00[1]);
    if (nearX * nearX + nearY * nearY > r2)
        return false;
    if (DistSq(c00) < r2 && DistSq(c10) < r2 && DistSq(c01) < r2 && DistSq(c11) < r2) {
        if (flags & CIRCLE_ALTITUDE)
            *altitude = MathMin(*altitude, MathMin(MathMin(c00[2], c10[2]), MathMin(c01[2], c11[2])));
        if (flags & CIRCLE_NORMAL) {
            AddNormal(c00, c10, c01, normal);
            AddNormal(c10, c11, c01, normal);
        }
        return true;
    }
    const bool upper = TriCircle(c00, c10, c01, r2, flags, altitude, normal);
    return TriCircle(c10, c11, c01, r2, flags, altitude, normal) || upper;
}

}  // namespace

bool TilesCircle(const Terrain* terrain, const TrnCoordRect& tiles, const TrnCircle& circle, unsigned flags,
                 float* altitude, float normal[3]) {
    bool touched = false;
    const float r2 = circle.radius * circle.radius;
    const TBlockGrid<float>& heights = terrain->mapMgr.heights;
    for (unsigned y = tiles.y0; y < tiles.y1; ++y) {
        const float top = terrain->mapRect.y1 - TRN_XY_DIST * (float)y - circle.y;
        float left = terrain->mapRect.x0 + TRN_XY_DIST * (float)tiles.x0 - circle.x;
        float c00[3] = {left, top, *heights.Cell(tiles.x0, y)};
        float c01[3] = {left, top - TRN_XY_DIST, *heights.Cell(tiles.x0, y + 1)};
        for (unsigned x = tiles.x0; x < tiles.x1; ++x) {
            left += TRN_XY_DIST;
            const float c10[3] = {left, top, *heights.Cell(x + 1, y)};
            const float c11[3] = {left, top - TRN_XY_DIST, *heights.Cell(x + 1, y + 1)};
            touched |= TileCircle(c00, c10, c01, c11, r2, flags, altitude, normal);
            memcpy(c00, c10, sizeof c00);
            memcpy(c01, c11, sizeof c01);
        }
    }
    return touched;
}

bool AltitudeFootprint(const Terrain* terrain, const TrnCircle& circle, TrnCircle* raised, TrnCoordRect* tiles) {
    ASSERT_TEXT(circle.radius >= 0, "circle.radius >= 0");
    *raised = circle;
    raised->radius = MathMax(circle.radius, 1.0f);
    return CircleTileRect(terrain, *raised, tiles);
}

int AltitudeResult(const Terrain* terrain, bool touched, float low, float* altitude, float normal[3]) {
    if ((terrain->createFlags & TRN_CREATE_SELECT_HEIGHT_ZERO) && low > 0) {
        *altitude = 0;
        if (normal) {
            normal[0] = normal[1] = 0;
            normal[2] = -1;
        }
        return 1;
    }
    *altitude = touched ? low : 0;
    return touched;
}

}  // namespace ITerrain

int TrnQueryAltitude(const Terrain* terrain, const TrnCircle& circle, float* altitude, float normal[3]) {
    using namespace ITerrain;
    ASSERT_TEXT(terrain, "terrain");
    ASSERT(altitude);
    TrnCircle c;
    TrnCoordRect tiles;
    if (!AltitudeFootprint(terrain, circle, &c, &tiles)) {
        *altitude = 0;
        if (normal)
            normal[0] = normal[1] = normal[2] = 0;
        return 0;
    }
    const unsigned flags = CIRCLE_ALTITUDE | (normal ? CIRCLE_NORMAL : 0);
    float low = std::numeric_limits<float>::infinity();
    float sum[3] = {0, 0, 0};
    const bool touched = TilesCircle(terrain, tiles, c, flags, &low, sum);
    if (normal) {
        if (touched)
            MathVec3NormalizeFast(normal, sum);
        else
            normal[0] = normal[1] = normal[2] = 0;
    }
    return AltitudeResult(terrain, touched, low, altitude, normal);
}
