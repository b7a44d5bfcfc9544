// The ground's orientation: under a point, and smoothed over a circle.
#include <algorithm>

#include "base/rtl/rtlmath.h"
#include "engine/map/terrain/trnint.h"
#include "engine/map/terrain/trnquery.h"

namespace {

const float TILE_AREA = TRN_XY_DIST * TRN_XY_DIST;

// The tile of an offset in tiles along an axis, kept inside 0 .. count - 1.
unsigned TileOf(float tiles, unsigned count) {
    return std::min(MathFloorToUnsigned(MathMin(MathMax(tiles, 0.0f), (float)count)), count - 1);
}

void StraightUp(float normal[3]) {
    normal[0] = normal[1] = 0;
    normal[2] = -1;
}

// The sum of the four triangles' upward normals about vertex (x, y), which has
// a neighbour on every side.
void VertexNormal(const TBlockGrid<float>& heights, unsigned x, unsigned y, float out[3]) {
    const float h = *heights.Cell(x, y);
    const float arms[5][3] = {
        {TRN_XY_DIST, 0, *heights.Cell(x + 1, y) - h},   // right
        {0, TRN_XY_DIST, *heights.Cell(x, y - 1) - h},   // up (world y grows toward row 0)
        {-TRN_XY_DIST, 0, *heights.Cell(x - 1, y) - h},  // left
        {0, -TRN_XY_DIST, *heights.Cell(x, y + 1) - h},  // down
        {TRN_XY_DIST, 0, *heights.Cell(x + 1, y) - h},
    };
    out[0] = out[1] = out[2] = 0;
    for (unsigned i = 0; i < 4; ++i) {
        float n[3];
        MathVec3Cross(n, arms[i], arms[i + 1]);
        for (unsigned k = 0; k < 3; ++k)
            out[k] -= n[k];
    }
}

}  // namespace

void TrnQueryNormal(const Terrain* terrain, const float point[2], float normal[3]) {
    TRN_ASSERT_CLIENT(terrain);
    const TrnRect& map = terrain->mapRect;
    const unsigned tx = TileOf((point[0] - map.x0) / TRN_XY_DIST, terrain->dims.x);
    const unsigned ty = TileOf((map.y1 - point[1]) / TRN_XY_DIST, terrain->dims.y);
    const float fx = point[0] - (map.x0 + TRN_XY_DIST * (float)tx);
    const float fy = (map.y1 - TRN_XY_DIST * (float)ty) - point[1];
    const TBlockGrid<float>& heights = terrain->mapMgr.heights;
    const float h00 = *heights.Cell(tx, ty), h10 = *heights.Cell(tx + 1, ty);
    const float h01 = *heights.Cell(tx, ty + 1), h11 = *heights.Cell(tx + 1, ty + 1);
    float n[3];
    if (fx + fy > TRN_XY_DIST) {
        n[0] = TRN_XY_DIST * (h11 - h01);
        n[1] = TRN_XY_DIST * (h10 - h11);
    } else {
        n[0] = TRN_XY_DIST * (h10 - h00);
        n[1] = TRN_XY_DIST * (h00 - h01);
    }
    n[2] = -TILE_AREA;
    MathVec3NormalizeFast(normal, n);
}

void TrnQueryAreaNormal(const Terrain* terrain, const TrnCircle& circle, float normal[3]) {
    TRN_ASSERT_CLIENT(terrain);
    ASSERT_TEXT(circle.radius >= 0, "circle.radius >= 0");
    if (circle.radius < TRN_XY_DIST) {
        const float centre[2] = {circle.x, circle.y};
        TrnQueryNormal(terrain, centre, normal);
        return;
    }
    const TrnRect& map = terrain->mapRect;
    const float left = MathMax(circle.x - circle.radius, map.x0);
    const float right = MathMin(circle.x + circle.radius, map.x1);
    const float bottom = MathMax(circle.y - circle.radius, map.y0);
    const float top = MathMin(circle.y + circle.radius, map.y1);
    if (!(left < right && bottom < top)) {
        // Off the terrain: no ground to tilt.
        StraightUp(normal);
        return;
    }
    // Vertices with a neighbour on every side.
    const unsigned x0 = std::max(MathFloorToUnsigned((left - map.x0) / TRN_XY_DIST), 1u);
    const unsigned y0 = std::max(MathFloorToUnsigned((map.y1 - top) / TRN_XY_DIST), 1u);
    const unsigned x1 = std::min(MathCeilToUnsigned((right - map.x0) / TRN_XY_DIST), terrain->dims.x - 1);
    const unsigned y1 = std::min(MathCeilToUnsigned((map.y1 - bottom) / TRN_XY_DIST), terrain->dims.y - 1);
    const float invR2 = 1 / (circle.radius * circle.radius);
    float sum[3] = {0, 0, 0};
    bool any = false;
    for (unsigned y = y0; y < y1; ++y) {
        const float dy = map.y1 - TRN_XY_DIST * (float)y - circle.y;
        for (unsigned x = x0; x < x1; ++x) {
            const float dx = map.x0 + TRN_XY_DIST * (float)x - circle.x;
            const float w = 1 - (dx * dx + dy * dy) * invR2;
            if (w < 0)
                continue;
            float n[3];
            VertexNormal(terrain->mapMgr.heights, x, y, n);
            MathVec3NormalizeFast(n, n);
            for (unsigned k = 0; k < 3; ++k)
                sum[k] += w * n[k];
            any = true;
        }
    }
    // A circle reaching only border vertices, or touching its vertices at
    // weight 0, has nothing to normalise.
    if (!any || MathMagnitudeSq(sum) == 0) {
        StraightUp(normal);
        return;
    }
    MathVec3NormalizeFast(normal, sum);
}
