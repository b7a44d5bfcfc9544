// The circular obstacles: whether a point stands inside one and which one a
// moving circle meets first, one grid cell at a time along the movement.
#include <cmath>

#include "base/rtl/rtlmath.h"
#include "engine/map/path/pathint.h"
#include "engine/services/partition.h"

// Answers point and moving-circle queries against the obstacle grid. The grid lists an obstacle in
// each cell its widened square touches, so a point needs one cell and a movement only the cells it
// crosses. The point test finds its cell by division; the movement test takes cells from a
// partition walk and solves a quadratic for each circle ahead.
bool PathObstacleContains(const PathObstacleGrid& grid, const PathRect& mapRect, const float p[2]) {
    // Strictly inside, so the differences below are positive and their casts to unsigned are
    // defined; a NaN coordinate fails here too.
    if (!(mapRect.x0 < p[0] && p[0] < mapRect.x1 && mapRect.y0 < p[1] && p[1] < mapRect.y1))
        return false;
    const unsigned col = (unsigned)std::floor((p[0] - mapRect.x0) / PATH_OBSTACLE_CELL);
    // Rows count down from the top edge: a point 10 units below y1 is in row 0.
    const unsigned row = (unsigned)std::floor((mapRect.y1 - p[1]) / PATH_OBSTACLE_CELL);
    if (col >= grid.cols || row >= grid.rows)
        return false;
    const PathObstacleCell& cell = grid.cells[row * grid.cols + col];
    for (unsigned i = 0; i < cell.count; ++i) {
        const PathObstacle& o = cell.first[i];
        if (o.radius * o.radius > (o.x - p[0]) * (o.x - p[0]) + (o.y - p[1]) * (o.y - p[1]))
            return true;
    }
    return false;
}

float PathFindObstacle(const Path* path, const PathRect& mapRect, const float start[2], const float movement[2],
                       float moverRadius, const PathRect& bounds, float obstacleCenter[2], float* obstacleRadius) {
    ASSERT(obstacleCenter);
    ASSERT(obstacleRadius);
    // Set before the first return, so a query without a hit leaves an infinite centre and radius
    // 0.
    obstacleCenter[0] = obstacleCenter[1] = INFINITY;
    *obstacleRadius = 0;
    const PathObstacleGrid& grid = path->staticData->obstacles;
    if ((movement[0] == 0 && movement[1] == 0) || !grid.cols || !grid.rows)
        return INFINITY;
    CPartitionWalk walk;
    const float rect[4] = {mapRect.x0, mapRect.y0, mapRect.x1, mapRect.y1};
    const unsigned size[2] = {grid.cols, grid.rows};
    walk.Init(rect, size);
    const float limit[4] = {bounds.x0, bounds.y0, bounds.x1, bounds.y1};
    if (!walk.Begin(start, movement, limit))
        return INFINITY;
    const float m = movement[0] * movement[0] + movement[1] * movement[1];
    float best = INFINITY;
    do {
        const PathObstacleCell& cell = grid.cells[walk.GetRow() * grid.cols + walk.GetColumn()];
        for (unsigned i = 0; i < cell.count; ++i) {
            const PathObstacle& c = cell.first[i];
            const float v[2] = {start[0] - c.x, start[1] - c.y};
            // Zero or more means the mover is not approaching the centre, so it can leave an
            // obstacle it already overlaps.
            const float o = v[0] * movement[0] + v[1] * movement[1];
            if (o >= 0)
                continue;
            const float reach = (moverRadius + c.radius) * (moverRadius + c.radius);
            const float vv = v[0] * v[0] + v[1] * v[1];
            if (reach > vv) {
                obstacleCenter[0] = c.x;
                obstacleCenter[1] = c.y;
                *obstacleRadius = c.radius;
                return 0;
            }
            // Solves m*t*t + 2*o*t + (vv - reach) = 0 for the earlier root, t being a fraction of
            // the movement. Start (0,0), movement (10,0), centre (8,0), both radii 1: o = -80, m =
            // 100, disc = 6400 - 100 * 60 = 400, t = (80 - 20) / 100 = 0.6.
            const float disc = o * o - m * (vv - reach);
            float t = INFINITY;
            if (disc > 0) {
                t = (-o - std::sqrt(disc)) / m;
                if (t < 0)
                    t = INFINITY;
            }
            if (t < best) {
                best = t;
                obstacleCenter[0] = c.x;
                obstacleCenter[1] = c.y;
                *obstacleRadius = c.radius;
            }
        }
        if (best != INFINITY)
            return best;
    } while (walk.Step());
    return best;
}
