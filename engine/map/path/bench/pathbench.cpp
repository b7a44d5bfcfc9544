// The partition tree of the path build (pathbspbench.cpp), then PathFind over
// a generated 4 x 4 km map (40960 units a side, walls laid like
// bricks in 64-unit cells): 10,000 queries between random walkable points,
// queries per second, and on a sample the route lengths against the shortest
// routes of an independent search (Dijkstra over the 64-unit cells with
// diagonal steps, which is at most 8% longer than the true shortest route).
#include <windows.h>

#include <chrono>
#include <cmath>
#include <cstdio>
#include <queue>
#include <random>
#include <vector>

#include "engine/map/path/tests/pathtest.h"

namespace {

const unsigned QUERIES = 10000;
const unsigned SAMPLE = 100;
// PathFind returns at most this many waypoints, so a route that needs more cannot end at its goal
// and counts as not reached.
const unsigned ROUTE_MAX = 256;  // waypoints kept per route
const double MAP_SIZE = 40960;
const unsigned CELL = 64;
// 40960 / 64 gives 640 cells a side, 409,600 in all, stored row by row as y * CELLS + x.
const unsigned CELLS = (unsigned)MAP_SIZE / CELL;

struct Query {
    MapPoint start, goal;
};

// The cells whose centre is walkable.
std::vector<uint8_t> CellGrid(const pathtest::Generated& g) {
    std::vector<uint8_t> open(CELLS * CELLS, 0);
    for (const pathtest::Trap& t : g.traps) {
        // Upper bounds are exclusive, and the lower side alone gives the x range, so a trapezoid
        // is filled as a rectangle: one from x 128 to 320 opens columns 2, 3 and 4.
        for (unsigned y = (unsigned)t.ly / CELL; y < (unsigned)t.uy / CELL; ++y) {
            for (unsigned x = (unsigned)t.llx / CELL; x < (unsigned)t.lrx / CELL; ++x)
                open[y * CELLS + x] = 1;
        }
    }
    return open;
}

// Gives the length in map units between the cells of the two points: infinity when the goal's cell
// cannot be reached, 0 when both points share a cell. Both points must lie inside the map, as
// their cells index dist without a range test.
double GridRoute(const std::vector<uint8_t>& open, const MapPoint& a, const MapPoint& b) {
    const unsigned from = (unsigned)(a.y / CELL) * CELLS + (unsigned)(a.x / CELL);
    const unsigned to = (unsigned)(b.y / CELL) * CELLS + (unsigned)(b.x / CELL);
    std::vector<double> dist(CELLS * CELLS, INFINITY);
    using Item = std::pair<double, unsigned>;
    // std::greater puts the smallest distance on top; the cell number only breaks ties.
    std::priority_queue<Item, std::vector<Item>, std::greater<Item>> queue;
    dist[from] = 0;
    queue.push({0, from});
    while (!queue.empty()) {
        auto [d, u] = queue.top();
        queue.pop();
        // A cell is pushed again whenever a shorter way to it turns up, while its older entries
        // stay queued. Those are dropped here instead of being expanded a second time.
        if (d > dist[u])
            continue;
        // Steps are positive, so once the goal's cell is popped its distance is final.
        if (u == to)
            break;
        const int ux = (int)(u % CELLS), uy = (int)(u / CELLS);
        for (int dy = -1; dy <= 1; ++dy) {
            for (int dx = -1; dx <= 1; ++dx) {
                const int vx = ux + dx, vy = uy + dy;
                // Tested on signed values before the index is formed: column -1 would otherwise
                // land on the last cell of the row before.
                if ((!dx && !dy) || vx < 0 || vy < 0 || vx >= (int)CELLS || vy >= (int)CELLS)
                    continue;
                const unsigned v = (unsigned)vy * CELLS + (unsigned)vx;
                // A diagonal step needs both cells beside it open.
                if (!open[v] || (dx && dy && (!open[uy * CELLS + vx] || !open[vy * CELLS + ux])))
                    continue;
                const double step = (dx && dy ? std::sqrt(2.0) : 1.0) * CELL;
                if (d + step < dist[v]) {
                    dist[v] = d + step;
                    queue.push({dist[v], v});
                }
            }
        }
    }
    // The cell centres stand for the points themselves.
    return dist[to];
}

}  // namespace

void BenchPartitionTree();

int main() {
    BenchPartitionTree();
    const pathtest::Generated& g = pathtest::Generate("city");
    if (g.bloat.empty()) {
        printf("the content generator wrote no map\n");
        return 1;
    }
    Path* path = pathtest::Import(g.bloat);
    if (!path) {
        printf("the map did not import\n");
        return 1;
    }
    PathSetMapRect(path, {0, 0, (float)MAP_SIZE, (float)MAP_SIZE});
    // Query points at cell centres of walkable trapezoids.
    std::mt19937 random(5);
    std::vector<Query> queries(QUERIES);
    // Draws a trapezoid, then a cell in it, so small trapezoids are as likely as large ones. With
    // x from 128 to 320 the column is 2, 3 or 4, and column 2 gives x = 160. The trapezoid must be
    // at least one cell wide and high, or the remainder would be taken by zero.
    auto point = [&] {
        const pathtest::Trap& t = g.traps[random() % g.traps.size()];
        const unsigned cx = (unsigned)t.llx / CELL + random() % (unsigned)((t.lrx - t.llx) / CELL);
        const unsigned cy = (unsigned)t.ly / CELL + random() % (unsigned)((t.uy - t.ly) / CELL);
        return MapPoint{(float)(cx * CELL + CELL / 2), (float)(cy * CELL + CELL / 2), 0};
    };
    for (Query& q : queries) {
        q.start = point();
        q.goal = point();
    }
    // Allocated before the clock starts, so the timing covers the searches alone. Route i begins
    // at element i * 256.
    std::vector<PathWaypoint> routes(QUERIES * ROUTE_MAX);
    std::vector<unsigned> counts(QUERIES);
    const auto begin = std::chrono::steady_clock::now();
    for (unsigned i = 0; i < QUERIES; ++i)
        PathFind(path, queries[i].start, queries[i].goal, 1e9f, ROUTE_MAX, &counts[i], &routes[i * ROUTE_MAX]);
    const double ours = std::chrono::duration<double>(std::chrono::steady_clock::now() - begin).count();
    unsigned reached = 0;
    for (unsigned i = 0; i < QUERIES; ++i) {
        const PathWaypoint* last = counts[i] ? &routes[i * ROUTE_MAX + counts[i] - 1] : nullptr;
        // A count above 0 does not prove a route, since PathFind falls back to a straight walk
        // toward the goal. Only a last waypoint exactly on the goal counts.
        const bool ok = last && last->x == queries[i].goal.x && last->y == queries[i].goal.y;
        reached += ok;
        if (!ok)
            printf("not reached: (%.0f, %.0f) to (%.0f, %.0f), %u waypoints\n", queries[i].start.x, queries[i].start.y,
                   queries[i].goal.x, queries[i].goal.y, counts[i]);
    }
    printf("map: %u trapezoids, 40960 x 40960 units\n", (unsigned)g.traps.size());
    printf("PathFind: %u queries in %.3f s, %.0f queries/s; %u reached their goal\n", QUERIES, ours,
           QUERIES / ours, reached);

    const std::vector<uint8_t> open = CellGrid(g);
    double ratioSum = 0, ratioMax = 0, ratioMin = INFINITY;
    unsigned compared = 0;
    const auto peerBegin = std::chrono::steady_clock::now();
    std::vector<double> grid(SAMPLE);
    for (unsigned i = 0; i < SAMPLE; ++i)
        grid[i] = GridRoute(open, queries[i].start, queries[i].goal);
    const double peer = std::chrono::duration<double>(std::chrono::steady_clock::now() - peerBegin).count();
    for (unsigned i = 0; i < SAMPLE; ++i) {
        const PathWaypoint* last = counts[i] ? &routes[i * ROUTE_MAX + counts[i] - 1] : nullptr;
        // A grid length of 0 means start and goal share a cell, which would divide by zero below.
        if (!last || last->x != queries[i].goal.x || last->y != queries[i].goal.y || !std::isfinite(grid[i]) ||
            grid[i] == 0)
            continue;
        // May fall below 1, because the grid moves in eight directions only: over open ground, 2
        // cells across and 1 up cost it 154.5 units against 143.1 in a straight line, a ratio of
        // 0.926.
        const double ratio = pathtest::RouteLength(queries[i].start, &routes[i * ROUTE_MAX], counts[i]) / grid[i];
        ratioSum += ratio;
        ratioMax = std::fmax(ratioMax, ratio);
        ratioMin = std::fmin(ratioMin, ratio);
        ++compared;
    }
    // The two runs differ in size, 10,000 queries against 100, so their rates are compared and not
    // their times.
    printf("cell-grid Dijkstra (peer): %u queries in %.3f s, %.1f queries/s; ours / peer speed %.0f\n", SAMPLE, peer,
           SAMPLE / peer, (QUERIES / ours) / (SAMPLE / peer));
    if (compared)
        printf("route length / cell-grid route over %u routes: mean %.4f, min %.4f, max %.4f\n", compared,
               ratioSum / compared, ratioMin, ratioMax);
    PathDestroy(path);
    return 0;
}
