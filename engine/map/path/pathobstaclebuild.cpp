// The obstacle grid of the bloat: every ground-cover placement with a
// collision radius stored in each 1024-unit cell its square, widened by 100
// units, touches, so that a query looks at one cell at a time.
#include <algorithm>
#include <cmath>
#include <vector>

#include "base/rtl/endian.h"
#include "base/rtl/log.h"
#include "base/rtl/rtlmath.h"
#include "engine/map/path/pathbuild.h"
#include "engine/map/path/pathint.h"

namespace {

// Movers up to this radius are tested against the cells their path crosses.
const float OBSTACLE_WIDENING = 100.0f;
// The section's fields: a byte count a cell, u16 entry indices and counts.
const unsigned CELL_OBSTACLES_MAX = 255;
const unsigned ENTRIES_MAX = 65535;
// Far past any map (4 x 4 km is 16 cells); the grid's u16 sides bound it too.
const float GRID_CELLS_MAX = 1 << 22;

struct CellRange {
    unsigned col0, col1, row0, row1;
};

// The cells the obstacle's widened square covers inside the rectangle; false
// when the clipped square is empty (an obstacle wholly outside the map among them).
bool Cells(const PathRect& rect, unsigned cols, unsigned rows, const float o[3], CellRange* range) {
    const float reach = o[2] + OBSTACLE_WIDENING;
    const float maxX = std::fmin(o[0] + reach, rect.x1), minX = std::fmax(o[0] - reach, rect.x0);
    const float maxY = std::fmin(o[1] + reach, rect.y1), minY = std::fmax(o[1] - reach, rect.y0);
    if (!(maxX > minX && maxY > minY))
        return false;
    range->col0 = (unsigned)std::floor((minX - rect.x0) / PATH_OBSTACLE_CELL);
    range->col1 = MathMin(MathCeilToUnsigned((maxX - rect.x0) / PATH_OBSTACLE_CELL), cols);
    range->row0 = (unsigned)std::floor((rect.y1 - maxY) / PATH_OBSTACLE_CELL);
    range->row1 = MathMin(MathCeilToUnsigned((rect.y1 - minY) / PATH_OBSTACLE_CELL), rows);
    return range->col0 < range->col1 && range->row0 < range->row1;
}

void Put16(TArray<uint8_t>* out, unsigned value) {
    uint8_t bytes[2];
    LePut16(bytes, value);
    out->Append(bytes, 2);
}

void PutFloat(TArray<uint8_t>* out, float value) {
    uint8_t bytes[4];
    LePut32(bytes, MathFloatBits(value));
    out->Append(bytes, 4);
}

}  // namespace

void PathBuildObstacles(const PathRect& rect, unsigned count, const float* obstacles, TArray<uint8_t>* out) {
    ASSERT(obstacles || !count);
    ASSERT(out);
    const float width = rect.x1 - rect.x0, height = rect.y1 - rect.y0;
    unsigned cols = 0, rows = 0;
    const float cells = std::ceil(width / PATH_OBSTACLE_CELL) * std::ceil(height / PATH_OBSTACLE_CELL);
    if (width > 0 && height > 0 && cells <= GRID_CELLS_MAX && width / PATH_OBSTACLE_CELL <= 65535 &&
        height / PATH_OBSTACLE_CELL <= 65535) {
        cols = MathCeilToUnsigned(width / PATH_OBSTACLE_CELL);
        rows = MathCeilToUnsigned(height / PATH_OBSTACLE_CELL);
    } else {
        PathLogAt(LOG_ERROR, "Path: a map of %g x %g has no obstacle grid", width, height);
    }
    // (cell, obstacle) pairs in placement order, then grouped by cell.
    std::vector<std::pair<unsigned, unsigned>> pairs;
    std::vector<unsigned> cellCounts(cols * rows);
    unsigned refused = 0, dropped = 0;
    for (unsigned i = 0; i < count; ++i) {
        const float* o = obstacles + 3 * i;
        if (o[2] == 0)
            continue;
        CellRange range;
        if (!PathObstacleUsable(o[0], o[1], o[2])) {
            ++refused;
            continue;
        }
        if (!Cells(rect, cols, rows, o, &range))
            continue;
        for (unsigned row = range.row0; row < range.row1; ++row) {
            for (unsigned col = range.col0; col < range.col1; ++col) {
                const unsigned cell = row * cols + col;
                if (cellCounts[cell] == CELL_OBSTACLES_MAX || pairs.size() == ENTRIES_MAX) {
                    ++dropped;
                    continue;
                }
                ++cellCounts[cell];
                pairs.push_back({cell, i});
            }
        }
    }
    if (refused)
        PathLogAt(LOG_ERROR, "Path: %u obstacles without a usable place or radius left out", refused);
    if (dropped)
        PathLogAt(LOG_ERROR, "Path: %u obstacle entries past a cell's 255 or the grid's 65535 left out", dropped);
    std::stable_sort(pairs.begin(), pairs.end(),
                     [](const auto& a, const auto& b) { return a.first < b.first; });
    Put16(out, cols);
    Put16(out, rows);
    Put16(out, (unsigned)pairs.size());
    unsigned first = 0;
    for (unsigned cell = 0; cell < cols * rows; ++cell) {
        out->Add((uint8_t)cellCounts[cell]);
        Put16(out, first);
        first += cellCounts[cell];
    }
    for (const auto& [cell, i] : pairs) {
        for (unsigned k = 0; k < 3; ++k)
            PutFloat(out, obstacles[3 * i + k]);
    }
}
