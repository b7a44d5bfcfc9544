// The camera against the terrain: the pitch that keeps the line from the
// look-at point to the eye above the ground's profile, and the lift that
// keeps a sphere around the eye out of the ground.
#include <cmath>

#include "base/os/win32/core/ederror.h"
#include "base/rtl/rtlmath.h"
#include "engine/map/map.h"
#include "qm/ui/game/gmcamint.h"

namespace {

const float PROFILE_MARGIN = 40;  // the profile is raised by this at the full distance
const float SLOPE_NEAR = 25;      // ground nearer than this to the look-at point does not steepen the line
const float TILE = 96;
const float LIFT_DROP = 10000;    // the lift's sphere comes down from this far above the eye
const unsigned LIFT_TILES = 3;    // a radius of up to 96 units reaches at most 3 tiles a side

}  // namespace

float GmCamStateTerrainPitch(GmCamState* s, const float D[2], float pitch, float dist, Coord3f L) {
    if ((D[0] == 0 && D[1] == 0) || (s->flags & CAM_FLAG_NO_TERRAIN_PITCH))
        return pitch;
    const float slope = -std::tan(pitch);
    const float terrain = GmCamStateTerrainSlope(s, D, slope, dist, L);
    return terrain != slope ? -std::atan(terrain) : pitch;
}

// Profile points are (d, 0, h): d the horizontal distance from the look-at
// point, h the ground's height relative to it with the margin. A slope s puts
// the camera line at s x d; smaller (more negative) is higher.
float GmCamStateTerrainSlope(GmCamState* s, const float D[2], float slope, float dist, Coord3f L) {
    if (dist == 0 || !MapIsCreated())
        return slope;
    TArray<TrnLinePoint>& line = s->m_lineList;
    line.Trunc(0);
    const float from[2] = {L.x, L.y}, to[2] = {L.x - D[0] * dist, L.y - D[1] * dist};
    MapQueryTerrainLine(from, to, &line);
    ASSERT_TEXT(line.Count() >= 2, "m_lineList.Count() >= 2");
    for (TrnLinePoint& p : line) {
        const float d = std::sqrt((p.x - L.x) * (p.x - L.x) + (p.y - L.y) * (p.y - L.y));
        p = {d, 0, p.z - PROFILE_MARGIN * d / dist - L.z};
    }
    const float distSq = dist * dist;
    unsigned i = 1;
    for (; i < line.Count(); ++i) {
        const TrnLinePoint& q = line[i];
        const float m = MathMin(slope * q.x, q.z);
        if (q.x * q.x + m * m >= distSq)
            break;
        if (q.x >= SLOPE_NEAR && q.z / q.x <= slope)
            slope = q.z / q.x;
    }
    if (i == line.Count())
        return slope;
    // The line leaves the circle between p and q: where does the profile cross it?
    const TrnLinePoint& p = line[i - 1];
    while (line[i].x == p.x) {
        if (++i == line.Count())
            return slope;
    }
    const TrnLinePoint* prev = &p;
    const TrnLinePoint* curr = &line[i];
    ASSERT_TEXT(curr->x > prev->x, "curr->x > prev->x");
    if (slope * curr->x <= curr->z)
        return slope;
    const float k = (curr->z - prev->z) / (curr->x - prev->x);
    const float c = curr->z - k * curr->x;
    const float x = k == slope ? curr->x : c / (slope - k);
    if (x * x + (x * slope) * (x * slope) >= distSq)
        return slope;
    // Where the segment's line meets the circle of the distance on the far side.
    const float disc = (2 * k * c) * (2 * k * c) - 4 * (1 + k * k) * (c * c - distSq);
    if (disc < 0)
        return slope;
    const float xs = (std::sqrt(disc) - 2 * k * c) / (2 * (1 + k * k));
    return xs > 0 ? (k * xs + c) / xs : slope;
}

Coord3f GmCamLiftAboveTerrain(Coord3f E, float radius) {
    ASSERT(radius <= TILE);
    if (!MapIsCreated())
        return E;
    float rect[4];
    MapGetRect(rect);
    if (!(E.x >= rect[0] && E.y >= rect[1] && E.x < rect[2] && E.y < rect[3]))
        return E;
    // Tiles by column from the left edge and by row from the top edge.
    TrnCoordRect vertices;
    MapGetTerrainInfo(&vertices);
    const int columns = (int)vertices.x1 - 1, rows = (int)vertices.y1 - 1;
    auto range = [](float low, float high, int count, int* first, int* end) {
        const float f = std::floor(low / TILE), e = std::ceil(high / TILE);
        *first = f < 0 ? 0 : f > (float)count ? count : (int)f;
        *end = e < 0 ? 0 : e > (float)count ? count : (int)e;
    };
    int c0, c1, r0, r1;
    range(E.x - rect[0] - radius, E.x - rect[0] + radius, columns, &c0, &c1);
    range(rect[3] - E.y - radius, rect[3] - E.y + radius, rows, &r0, &r1);
    if (c0 >= c1 || r0 >= r1)
        return E;
    // The corner heights of the tiles, row by row.
    float heights[LIFT_TILES + 1][LIFT_TILES + 1];
    TBlockGridIter<float> it;
    MapTerrainTileHeightIter(&it, {(unsigned)c0, (unsigned)r0, (unsigned)c1 + 1, (unsigned)r1 + 1});
    for (; it.Valid(); it.Next())
        heights[it.Y() - (unsigned)r0][it.X() - (unsigned)c0] = *it.Cell();
    const float centre[3] = {E.x, E.y, E.z - LIFT_DROP}, down[3] = {0, 0, 1};
    float best = LIFT_DROP;
    bool found = false;
    for (int r = r0; r < r1; ++r) {
        for (int c = c0; c < c1; ++c) {
            const float x = rect[0] + TILE * (float)c, y = rect[3] - TILE * (float)r;
            const float* h0 = heights[r - r0];
            const float* h1 = heights[r - r0 + 1];
            const float corner[3] = {x, y, h0[c - c0]}, right[3] = {x + TILE, y, h0[c - c0 + 1]};
            const float below[3] = {x, y - TILE, h1[c - c0]}, diagonal[3] = {x + TILE, y - TILE, h1[c - c0 + 1]};
            // Wound so that their fronts face up, where the sphere comes from.
            float t;
            if (MathSweepSphereTriangle(centre, radius, down, LIFT_DROP, corner, below, right, &t) && t < best)
                best = t, found = true;
            if (MathSweepSphereTriangle(centre, radius, down, LIFT_DROP, below, diagonal, right, &t) && t < best)
                best = t, found = true;
        }
    }
    return found ? Coord3f{E.x, E.y, E.z - LIFT_DROP + best} : E;
}
