// The cells of a partition near a point that a map's visibility sets let be
// seen: the props' and the agent views' per-frame search.
#pragma once

#include <cstdint>

#include "engine/services/partition.h"

// Where visibility sets lie on the partition's grid: the cell of their bit 0
// (rows from the north edge), their extent (cells outside it are hidden) and
// the bits from one row to the next.
struct PartitionVisWindow {
    int x0, y0;
    unsigned columns, rows;
    unsigned rowBits;
};

// Lists in the partition's results, row by row, the cells holding items
// within radiusCells cells (in x and in y) of the point's cell whose bit is
// set in either visibility set, and flags each (Cell::user): 1 set 0 only, 2
// set 1 only, 3 both. A set holds one bit per cell of its window: set 0's
// by default the whole grid (bit x + y * columns), set 1's by default set
// 0's; a null set holds every cell. The point is clamped into the
// partition's rectangle.
void PartitionFindNear(CPartition* partition, const float point[2], unsigned radiusCells, const uint32_t* visibility0,
                       const uint32_t* visibility1, const PartitionVisWindow* window = nullptr,
                       const PartitionVisWindow* window1 = nullptr);
