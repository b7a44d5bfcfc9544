/*
 * Turns a stream of positions into sparse marks, at most one per cell, held in a single file-wide
 * grid. AvGridInit sizes it, and AvGridMark then decides for each position whether it earns a
 * mark. AvGridGet lends out the same cells, not a copy. Without a grid, marking does nothing.
 */
#include "qm/agentview/avgrid.h"

#include <algorithm>
#include <cmath>

#include "base/rtl/array.h"
#include "base/rtl/log.h"
#include "base/rtl/rtlmath.h"
#include "qm/agentview/avutil.h"

namespace {

const float MARK_STEPS = 63;
const unsigned MARK_MASK = 63;
const unsigned MAX_CELLS_A_SIDE = 0x10000;

struct Grid {
    TArray<uint16_t> cells;
    unsigned width = 0, height = 0;
    float x0 = 0, y0 = 0, x1 = 0, y1 = 0;
};
Grid s_grid;

// The cells a side of a map extent: one more than its whole cells.
bool CellsOf(float extent, unsigned* cells) {
    // An extent of 3000 gives floor(2.6) + 1 = 3 cells; an extent of 0 still gives one.
    const float n = std::floor(extent / AV_GRID_CELL) + 1;
    // Written as a negated range so that a NaN extent fails too, before the cast to unsigned.
    if (!(n >= 1 && n <= (float)MAX_CELLS_A_SIDE))
        return false;
    *cells = (unsigned)n;
    return true;
}

// Where a marked cell's mark lies.
void MarkOf(unsigned column, unsigned row, uint16_t word, float* x, float* y) {
    *x = s_grid.x0 + AV_GRID_CELL * (float)column + AV_GRID_CELL * (float)(word & MARK_MASK) / MARK_STEPS;
    *y = s_grid.y0 + AV_GRID_CELL * (float)row + AV_GRID_CELL * (float)((word >> 6) & MARK_MASK) / MARK_STEPS;
}

}  // namespace

void AvGridInit(const float rect[4]) {
    // Comes first so that a refused rectangle leaves no grid instead of the previous map's.
    AvGridDestroy();
    unsigned width, height;
    // The map's rectangle comes from its file: a grid it cannot size is left out.
    if (!CellsOf(rect[2] - rect[0], &width) || !CellsOf(rect[3] - rect[1], &height)) {
        AvLogPrintf(LOG_ERROR, "AgentView: no visited grid for the map rectangle (%g, %g, %g, %g)", (double)rect[0],
                    (double)rect[1], (double)rect[2], (double)rect[3]);
        return;
    }
    s_grid.width = width;
    s_grid.height = height;
    s_grid.x0 = rect[0];
    s_grid.y0 = rect[1];
    s_grid.x1 = rect[2];
    s_grid.y1 = rect[3];
    s_grid.cells.SetCountExact(width * height);
    s_grid.cells.ClearRange(0, width * height);
}

void AvGridDestroy() {
    s_grid.cells.Clear();
    // The bounds keep their old values; the zero width is what makes AvGridMark and AvGridGet see
    // no grid.
    s_grid.width = s_grid.height = 0;
}

void AvGridMark(const float position[2]) {
    const float x = position[0], y = position[1];
    if (!(s_grid.x0 <= x && x < s_grid.x1 && s_grid.y0 <= y && y < s_grid.y1))
        return;
    const float fx = (x - s_grid.x0) / AV_GRID_CELL, fy = (y - s_grid.y0) / AV_GRID_CELL;
    const unsigned cx = MathFloorToUnsigned(fx), cy = MathFloorToUnsigned(fy);
    // The range tests must precede the cell lookup. A marked cell keeps its first mark.
    if (cx >= s_grid.width || cy >= s_grid.height || s_grid.cells[cy * s_grid.width + cx])
        return;
    const unsigned markX = MathFloorToUnsigned((fx - (float)cx) * MARK_STEPS);
    const unsigned markY = MathFloorToUnsigned((fy - (float)cy) * MARK_STEPS);
    // No mark closer than a cell's side to another, in this cell's neighbours too.
    const unsigned row0 = cy ? cy - 1 : 0, row1 = std::min(cy + 1, s_grid.height - 1);
    const unsigned column0 = cx ? cx - 1 : 0, column1 = std::min(cx + 1, s_grid.width - 1);
    // One ring of neighbours is enough: a mark two columns or rows away is already over a cell's
    // side off.
    for (unsigned row = row0; row <= row1; ++row) {
        for (unsigned column = column0; column <= column1; ++column) {
            const uint16_t word = s_grid.cells[row * s_grid.width + column];
            if (!word)
                continue;
            float mx, my;
            MarkOf(column, row, word, &mx, &my);
            if ((x - mx) * (x - mx) + (y - my) * (y - my) < AV_GRID_CELL * AV_GRID_CELL)
                return;
        }
    }
    // With the origin at 0, (2000, 500) falls in column 1, row 0 with steps 46 and 27, giving
    // 0x86EE. The marked bit keeps a mark at steps 0, 0 distinct from an empty cell.
    s_grid.cells[cy * s_grid.width + cx] = (uint16_t)(AV_GRID_MARKED | markY << 6 | markX);
}

const uint16_t* AvGridGet(unsigned dims[2]) {
    dims[0] = s_grid.width;
    dims[1] = s_grid.height;
    return s_grid.width ? s_grid.cells.Ptr() : nullptr;
}
