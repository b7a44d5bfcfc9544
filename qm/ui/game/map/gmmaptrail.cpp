// The player's trail on the world map: the agent views' visited grid read as
// points, one at most a cell, and the dots' quads.
#include <algorithm>
#include <cmath>

#include "qm/ui/game/map/gmmapview.h"

namespace {

const float CELL = (float)GM_MAP_TRAIL_CELL;
const float FRACTION = 63;
const float DOT = 4;  // half a dot's side, world-map units

}  // namespace

void GmMapTrailCell(const GmMapRect& map, const unsigned dims[2], const GmMapPoint& player, unsigned cell[2]) {
    const float column = ((player.x - (float)map.x0) * GM_MAP_UNIT / CELL);
    const float row = (((float)map.y1 - player.y) * GM_MAP_UNIT / CELL);
    const float lastColumn = dims[0] ? (float)(dims[0] - 1) : 0, lastRow = dims[1] ? (float)(dims[1] - 1) : 0;
    // A NaN position clamps to the first cell.
    cell[0] = (unsigned)std::floor(std::clamp(std::isnan(column) ? 0 : column, 0.0f, lastColumn));
    cell[1] = (unsigned)std::floor(std::clamp(std::isnan(row) ? 0 : row, 0.0f, lastRow));
}

void GmMapTrailPoints(const uint16_t* grid, const unsigned dims[2], const GmMapRect& map,
                      std::vector<GmMapPoint>* points) {
    points->clear();
    if (!grid)
        return;
    for (unsigned row = 0; row < dims[1]; ++row)
        for (unsigned column = 0; column < dims[0]; ++column) {
            const uint16_t word = grid[(size_t)row * dims[0] + column];
            if (!word)
                continue;
            const float fx = (float)(word & 0x3F) / FRACTION, fy = (float)(word >> 6 & 0x3F) / FRACTION;
            points->push_back({(fx * CELL + (float)column * CELL) / GM_MAP_UNIT + (float)map.x0,
                               (float)map.y1 - (fy * CELL + (float)row * CELL) / GM_MAP_UNIT});
        }
}

void GmMapTrailQuad(const GmMapPoint& p, unsigned first, GmMapGridVertex vertices[4], uint16_t indices[6]) {
    vertices[0] = {p.x - DOT, -p.y - DOT, 0, 0, 0};
    vertices[1] = {p.x + DOT, -p.y - DOT, 0, 1, 0};
    vertices[2] = {p.x - DOT, DOT - p.y, 0, 0, 1};
    vertices[3] = {p.x + DOT, DOT - p.y, 0, 1, 1};
    const uint16_t order[6] = {0, 3, 2, 0, 1, 3};
    for (unsigned i = 0; i < 6; ++i)
        indices[i] = (uint16_t)(first + order[i]);
}

float GmMapMarkerAngle(const GmMapRect& map, const GmMapPoint& player, const GmMapPoint& marker) {
    if (std::isinf(marker.x) || !GmMapRectIsValid(map))
        return 0;
    const float cx = ((float)map.x0 + (float)map.x1) / 2, cy = ((float)map.y0 + (float)map.y1) / 2;
    const float dx = marker.x - cx, dy = marker.y - cy;
    const float vx = marker.x - player.x, vy = marker.y - player.y;
    // Seen from beyond the marker, it points the way the player must go.
    const bool beyond = dx * vx + dy * vy < 0;
    return std::atan2(-(beyond ? vy : dy), beyond ? vx : dx);
}
