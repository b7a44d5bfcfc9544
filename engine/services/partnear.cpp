/*
 * Fills the partition's results with the occupied cells near a point that at least one of two bit
 * sets lets through. The point is clamped and turned into a column and row, a square of cells is
 * cut to the grid around it, and each cell is tested against both sets. Results and cell flags
 * live in the partition, so the next search overwrites the list.
 */
#include "engine/services/partnear.h"

#include <algorithm>

#include "base/os/win32/core/ederror.h"
#include "base/rtl/rtlmath.h"

namespace {

bool Visible(const uint32_t* set, const PartitionVisWindow& window, int x, int y) {
    if (!set)
        return true;
    // Widened to 64 bits, so a window origin far from the grid, or a negative one, cannot overflow
    // the subtraction.
    const int64_t column = (int64_t)x - window.x0, row = (int64_t)y - window.y0;
    if (column < 0 || row < 0 || column >= window.columns || row >= window.rows)
        return false;
    // With rowBits 40, column 3 of row 2 is bit 83: word 2, bit 19.
    const uint64_t bit = (uint64_t)column + (uint64_t)row * window.rowBits;
    return (set[bit >> 5] >> (bit & 31)) & 1;
}

}  // namespace

void PartitionFindNear(CPartition* partition, const float point[2], unsigned radiusCells, const uint32_t* visibility0,
                       const uint32_t* visibility1, const PartitionVisWindow* window,
                       const PartitionVisWindow* window1) {
    ASSERT_TEXT(partition->m_created, "this->IsCreated()");
    const float* bounds = partition->m_bounds;
    const float x = MathMin(MathMax(point[0], bounds[0]), bounds[2] - 1);
    const float y = MathMin(MathMax(point[1], bounds[1]), bounds[3] - 1);
    // Columns from the west edge, rows from the north edge; the south edge
    // belongs to the last row.
    const int columns = (int)partition->m_dims.x, rows = (int)partition->m_dims.y;
    const PartitionVisWindow whole = {0, 0, (unsigned)columns, (unsigned)rows, (unsigned)columns};
    const PartitionVisWindow& sets0 = window ? *window : whole;
    const PartitionVisWindow& sets1 = window1 ? *window1 : sets0;
    const int column = std::min(MathFloorToInt((x - bounds[0]) * partition->m_invCellSize), columns - 1);
    const int row = std::min(MathFloorToInt((bounds[3] - y) * partition->m_invCellSize), rows - 1);
    // Capped before the cast, so a huge radius cannot turn negative or overflow when added to the
    // column or row.
    const int reach = (int)MathMin((float)radiusCells, 256.0f);
    const int x0 = column - reach < 0 ? 0 : column - reach,
              x1 = column + reach >= columns ? columns - 1 : column + reach;
    const int y0 = row - reach < 0 ? 0 : row - reach, y1 = row + reach >= rows ? rows - 1 : row + reach;
    partition->m_results.Trunc(0);
    for (int cy = y0; cy <= y1; ++cy) {
        for (int cx = x0; cx <= x1; ++cx) {
            const unsigned flags =
                (Visible(visibility0, sets0, cx, cy) ? 1 : 0) | (Visible(visibility1, sets1, cx, cy) ? 2 : 0);
            CPartition::Cell& cell = partition->GetCell((unsigned)cx, (unsigned)cy);
            // Cells that are not listed keep their old user value, so the flags mean something
            // only for cells in the results.
            if (flags && cell.tags.Head()) {
                cell.user = flags;
                partition->m_results.Add(&cell);
            }
        }
    }
}
