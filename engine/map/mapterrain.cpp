/*
 * Answers height, tile and ray questions directly from the terrain's height samples. A world
 * position becomes tile coordinates counted from the western and northern edges, and the height
 * comes from the plane of the triangle it falls in. The ray query is built on the height query: it
 * walks along the ray until a sample is under the ground and then narrows down the crossing.
 */
#include "engine/map/mapterrain.h"

#include <algorithm>
#include <cmath>

#include "engine/map/terrain/terrain.h"

namespace {

const float RAY_STEP = 8.0f;  // a twelfth of a tile
const unsigned RAY_REFINE_STEPS = 24;

// Above (smaller z) or below the ground at a point; false off the terrain.
bool Below(const Terrain* terrain, const float p[3], bool* below) {
    float altitude;
    if (!MapTrnAltitude(terrain, p[0], p[1], &altitude, nullptr))
        return false;
    *below = p[2] >= altitude;
    return true;
}

}  // namespace

// The far edges are outside here, because no tile begins there, while MapTrnAltitude accepts them.
bool MapTrnTileCoord(const Terrain* terrain, float x, float y, unsigned* tileX, unsigned* tileY) {
    const TrnRect rect = TrnGetMapRect(terrain);
    const TrnCoord dims = TrnGetDims(terrain);
    const float fx = (x - rect.x0) / TRN_XY_DIST, fy = (rect.y1 - y) / TRN_XY_DIST;
    // Written as a negated test so that NaN coordinates fail too. It also keeps negative values
    // away from the unsigned casts.
    if (!(fx >= 0 && fy >= 0 && fx < (float)dims.x && fy < (float)dims.y))
        return false;
    *tileX = (unsigned)fx;
    *tileY = (unsigned)fy;
    return true;
}

bool MapTrnAltitude(const Terrain* terrain, float x, float y, float* altitude, float normal[3]) {
    const TrnRect rect = TrnGetMapRect(terrain);
    const TrnCoord dims = TrnGetDims(terrain);
    const float fx = (x - rect.x0) / TRN_XY_DIST, fy = (rect.y1 - y) / TRN_XY_DIST;
    if (!(fx >= 0 && fy >= 0 && fx <= (float)dims.x && fy <= (float)dims.y))
        return false;
    // On the far edge fx equals dims.x, which would name a tile past the last. The last tile is
    // used instead with u = 1, so the vertices read stay in range.
    const unsigned tx = std::min((unsigned)fx, dims.x - 1), ty = std::min((unsigned)fy, dims.y - 1);
    const float u = fx - (float)tx, v = fy - (float)ty;
    const float h00 = TrnGetHeight(terrain, tx, ty), h10 = TrnGetHeight(terrain, tx + 1, ty);
    const float h01 = TrnGetHeight(terrain, tx, ty + 1), h11 = TrnGetHeight(terrain, tx + 1, ty + 1);
    // Slopes per tile along x and along the tile rows (world -y).
    float dx, dy;
    // The diagonal u + v = 1 splits the tile, and each half is measured from its own corner. With
    // h00 = 0, h10 = -8, h01 = -4 and u = v = 0.25 the height is -2 - 1 = -3.
    if (u + v <= 1) {
        dx = h10 - h00;
        dy = h01 - h00;
        *altitude = h00 + u * dx + v * dy;
    } else {
        dx = h11 - h01;
        dy = h11 - h10;
        *altitude = h11 - (1 - u) * dx - (1 - v) * dy;
    }
    if (normal) {
        // The plane z = a + dx x / 96 - dy y / 96 (rows run toward -y), its
        // normal turned to face up (-z).
        const float nx = dx / TRN_XY_DIST, ny = -dy / TRN_XY_DIST;
        const float length = std::sqrt(nx * nx + ny * ny + 1);
        normal[0] = nx / length;
        normal[1] = ny / length;
        normal[2] = -1 / length;
    }
    return true;
}

// A start off the terrain is allowed, as the ray may enter it later. On a false result *distance
// is unchanged.
bool MapTrnIntersect(const Terrain* terrain, const float origin[3], const float direction[3], float* distance) {
    bool below;
    float p[3] = {origin[0], origin[1], origin[2]};
    bool known = Below(terrain, p, &below);
    if (known && below)
        return false;  // starts under the ground
    float before = 0;
    // On a miss the walk ends only when at reaches *distance, so that has to be finite. The last
    // sample is cut to lie exactly there.
    for (float t = RAY_STEP;; t += RAY_STEP) {
        const float at = std::min(t, *distance);
        for (unsigned i = 0; i < 3; ++i)
            p[i] = origin[i] + direction[i] * at;
        if (Below(terrain, p, &below) && below) {
            // The crossing lies between the last sample not under the ground and this one. Halving
            // the 8 units 24 times leaves less than a millionth.
            float lo = before, hi = at;
            for (unsigned step = 0; step < RAY_REFINE_STEPS; ++step) {
                const float mid = (lo + hi) / 2;
                for (unsigned i = 0; i < 3; ++i)
                    p[i] = origin[i] + direction[i] * mid;
                // A point off the terrain counts as not yet under the ground, so hi is always a
                // sample found below it.
                if (Below(terrain, p, &below) && below)
                    hi = mid;
                else
                    lo = mid;
            }
            *distance = hi;
            return true;
        }
        before = at;
        if (at >= *distance)
            return false;
    }
}
