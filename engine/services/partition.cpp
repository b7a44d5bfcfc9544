/*
 * Keeps items in a uniform grid of cells so that those near a rectangle can be found quickly.
 * After Create has laid out the grid, Insert turns a rectangle into a range of cells and links one
 * tag per cell into both the item's entry and the cell. A query runs EnumRect, which collects the
 * occupied cells in m_results, and then GatherItems, which reads the items from them. An entry's
 * stored range must match its tags cell for cell, because Insert relies on it to tell which cells
 * are already linked.
 */
#include "engine/services/partition.h"

#include <cmath>

#include "base/os/win32/core/ederror.h"
#include "base/rtl/rtlmath.h"

namespace {

// The map's visibility bits: a cell spans whole bits of every visibility level.
const unsigned MAP_VIS_TILES_PER_BIT_XY = 2;
const unsigned MAP_VIS_TILES_PER_BIT_XY_LOG2 = 1;
const unsigned MAP_VIS_MIP_LEVELS = 5;

const uint32_t NO_VISIT = 0xFFFFFFFF;

// Ranges are half open: {1, 0, 3, 2} holds columns 1 and 2 and rows 0 and 1.
bool InRange(const uint8_t range[4], unsigned x, unsigned y) {
    return x >= range[0] && x < range[2] && y >= range[1] && y < range[3];
}

bool IsEmpty(const uint8_t range[4]) {
    return range[0] >= range[2] || range[1] >= range[3];
}

void ResetEntry(IPartition::Entry* entry) {
    entry->range[0] = entry->range[1] = entry->range[2] = entry->range[3] = 0;
    entry->visit[0] = entry->visit[1] = NO_VISIT;
}

// The rectangle cut to the bounds; false when nothing of it is left.
bool Clip(const float rect[4], const float bounds[4], float out[4]) {
    out[0] = MathMax(rect[0], bounds[0]);
    out[1] = MathMax(rect[1], bounds[1]);
    out[2] = MathMin(rect[2], bounds[2]);
    out[3] = MathMin(rect[3], bounds[3]);
    // The comparisons are strict, so a rectangle that only touches the bounds, or has no area,
    // counts as outside.
    return out[2] > out[0] && out[3] > out[1];
}

}  // namespace

CPartition::CPartition()
    : m_created(0), m_dims{0, 0}, m_invCellSize(0), m_gridRange{0, 0, 0, 0}, m_bounds{0, 0, 0, 0}, m_entryPosition(0),
      m_results(64), m_queryCounter(0) {}

void CPartition::Create(const float bounds[4], unsigned chunkTilesXy) {
    ASSERT(MathIsPow2(chunkTilesXy));
    ASSERT(chunkTilesXy >= MAP_VIS_TILES_PER_BIT_XY);
    ASSERT(chunkTilesXy < (1 << (MAP_VIS_TILES_PER_BIT_XY_LOG2 + MAP_VIS_MIP_LEVELS)));
    const float size = (float)chunkTilesXy * PARTITION_TILE_SIZE;
    // Must come before the resize, because Clear reaches the tags and entries through the old
    // cells.
    if (m_created)
        Clear();
    m_created = 1;
    for (unsigned i = 0; i < 4; ++i)
        m_bounds[i] = bounds[i];
    m_invCellSize = 1 / size;
    // Rounds to the nearest count: a width of 3.4 cells gives 3 and leaves a strip uncovered, 3.6
    // gives 4 and the last column reaches past the bounds.
    m_dims.x = (unsigned)MathRoundToInt((bounds[2] - bounds[0]) * m_invCellSize);
    m_dims.y = (unsigned)MathRoundToInt((bounds[3] - bounds[1]) * m_invCellSize);
    m_gridRange[0] = m_gridRange[1] = 0;
    m_gridRange[2] = m_dims.x;
    m_gridRange[3] = m_dims.y;
    // Ranges and tag coordinates are stored in bytes, exclusive upper ends included.
    ASSERT(m_dims.x < 256);
    ASSERT(m_dims.y < 256);
    // The results point into m_cells, whose storage may change on the next line.
    m_results.Trunc(0);
    m_cells.SetCountExact(m_dims.x * m_dims.y);
    float y1 = bounds[3];
    for (unsigned y = 0; y < m_dims.y; ++y, y1 -= size) {
        float x0 = bounds[0];
        for (unsigned x = 0; x < m_dims.x; ++x, x0 += size) {
            Cell& cell = GetCell(x, y);
            cell.rect[0] = x0;
            cell.rect[1] = y1 - size;
            cell.rect[2] = x0 + size;
            cell.rect[3] = y1;
            cell.user = 0;
        }
    }
}

// Takes the tag out of both lists before its memory goes back to the pool. The destructor is
// called by hand because LinkCell builds tags with placement new.
void CPartition::FreeTag(IPartition::Tag* tag) {
    tag->itemLink.Unlink();
    tag->cellLink.Unlink();
    tag->~Tag();
    m_tagPool.Free(tag);
}

void CPartition::Clear() {
    if (!m_created)
        return;
    for (Cell& cell : m_cells) {
        while (IPartition::Tag* tag = cell.tags.Head()) {
            ResetEntry(GetEntry(tag->item));
            FreeTag(tag);
        }
    }
}

void CPartition::Destroy() {
    Clear();
    m_results.Clear();
    m_tagPool.Destroy();
    m_cells.Clear();
    m_created = 0;
}

void CPartition::RangeOf(const float clipped[4], uint8_t range[4]) const {
    // The grid has the nearest whole number of cells: a rectangle in a strip
    // the cells do not reach belongs to the border cell.
    if (!m_dims.x || !m_dims.y) {
        range[0] = range[1] = range[2] = range[3] = 0;
        return;
    }
    const auto clamp = [](int value, unsigned low, unsigned high) {
        return (uint8_t)(value < (int)low ? low : value > (int)high ? high : (unsigned)value);
    };
    // With bounds from 0 to 34 and cells of 10 there are 3 columns; a rectangle from 32 to 34 gets
    // floor 3, clamped to 2, and ceiling 4, clamped to 3, so it lands in column 2. The lower limit
    // on the upper ends keeps at least one cell in the range.
    range[0] = clamp(MathFloorToInt((clipped[0] - m_bounds[0]) * m_invCellSize), 0, m_dims.x - 1);
    // Rows count down from the greatest y, so the rectangle's top edge gives the first row.
    range[1] = clamp(MathFloorToInt((m_bounds[3] - clipped[3]) * m_invCellSize), 0, m_dims.y - 1);
    range[2] = clamp(MathCeilToInt((clipped[2] - m_bounds[0]) * m_invCellSize), range[0] + 1u, m_dims.x);
    range[3] = clamp(MathCeilToInt((m_bounds[3] - clipped[1]) * m_invCellSize), range[1] + 1u, m_dims.y);
}

void CPartition::GetCellRange(const float rect[4], unsigned range[4]) const {
    float clipped[4];
    uint8_t bytes[4] = {};
    if (Clip(rect, m_bounds, clipped))
        RangeOf(clipped, bytes);
    for (unsigned i = 0; i < 4; ++i)
        range[i] = bytes[i];
}

void CPartition::EnumRect(const unsigned range[4]) {
    ASSERT(m_created);
    const unsigned x0 = range[0] > m_gridRange[0] ? range[0] : m_gridRange[0];
    const unsigned y0 = range[1] > m_gridRange[1] ? range[1] : m_gridRange[1];
    const unsigned x1 = range[2] < m_gridRange[2] ? range[2] : m_gridRange[2];
    const unsigned y1 = range[3] < m_gridRange[3] ? range[3] : m_gridRange[3];
    m_results.Trunc(0);
    for (unsigned y = y0; y < y1; ++y)
        for (unsigned x = x0; x < x1; ++x)
            if (GetCell(x, y).tags.Head())
                m_results.Add(&GetCell(x, y));
}

void CPartition::GatherItems(TArray<void*>* items) {
    // A new stamp per query lets an item that spans several cells be added once, without clearing
    // the marks of earlier queries.
    ++m_queryCounter;
    for (Cell* cell : m_results) {
        for (IPartition::Tag* tag = cell->tags.Head(); tag; tag = cell->tags.Next(tag)) {
            IPartition::Entry* entry = GetEntry(tag->item);
            if (entry->visit[0] == m_queryCounter)
                continue;
            entry->visit[0] = m_queryCounter;
            items->Add(tag->item);
        }
    }
}

void CPartition::LinkCell(void* item, IPartition::Entry* entry, unsigned x, unsigned y) {
    IPartition::Tag* tag = new (m_tagPool.Alloc(sizeof(IPartition::Tag), "IPartition::Tag")) IPartition::Tag;
    tag->item = item;
    tag->x = (uint8_t)x;
    tag->y = (uint8_t)y;
    entry->tags.Link(tag);
    GetCell(x, y).tags.Link(tag);
}

void CPartition::UnlinkRange(IPartition::Entry* entry, const uint8_t range[4], bool outside) {
    IPartition::Tag* next;
    for (IPartition::Tag* tag = entry->tags.Head(); tag; tag = next) {
        next = entry->tags.Next(tag);
        // With outside false this frees the tags within the range, with outside true those beyond
        // it.
        if (InRange(range, tag->x, tag->y) != outside)
            FreeTag(tag);
    }
    if (!entry->tags.Head())
        ResetEntry(entry);
}

void CPartition::Insert(void* item, const float rect[4]) {
    ASSERT(m_created);
    float clipped[4];
    if (!Clip(rect, m_bounds, clipped)) {
        // An item that has left the bounds must also lose the tags of its former place.
        Remove(item);
        return;
    }
    IPartition::Entry* entry = GetEntry(item);
    uint8_t n[4];
    RangeOf(clipped, n);
    uint8_t o[4] = {entry->range[0], entry->range[1], entry->range[2], entry->range[3]};
    if (n[0] == o[0] && n[1] == o[1] && n[2] == o[2] && n[3] == o[3])
        return;
    const uint8_t overlap[4] = {o[0] > n[0] ? o[0] : n[0], o[1] > n[1] ? o[1] : n[1], o[2] < n[2] ? o[2] : n[2],
                                o[3] < n[3] ? o[3] : n[3]};
    // True when the ranges do not meet or the old one lies within the new one: the old tags are
    // dropped and every new cell is linked. Otherwise the shared cells keep their tags. In one
    // row, going from columns 0-2 to 1-3 frees the tag at 0, keeps 1 and 2, and links 3.
    const bool whole = IsEmpty(overlap) || (overlap[0] == o[0] && overlap[1] == o[1] && overlap[2] == o[2] &&
                                            overlap[3] == o[3]);
    if (whole) {
        if (!IsEmpty(o))
            UnlinkRange(entry, o, false);
        o[0] = o[1] = o[2] = o[3] = 0;
    } else {
        UnlinkRange(entry, n, true);
    }
    for (unsigned y = n[1]; y < n[3]; ++y)
        for (unsigned x = n[0]; x < n[2]; ++x)
            if (!InRange(o, x, y))
                LinkCell(item, entry, x, y);
    for (unsigned i = 0; i < 4; ++i)
        entry->range[i] = n[i];
}

void CPartition::InsertCircle(void* item, const float centre[2], float radius) {
    const float rect[4] = {centre[0] - radius, centre[1] - radius, centre[0] + radius, centre[1] + radius};
    Insert(item, rect);
}

void CPartition::Remove(void* item) {
    ASSERT(m_created);
    IPartition::Entry* entry = GetEntry(item);
    ResetEntry(entry);
    while (IPartition::Tag* tag = entry->tags.Head())
        FreeTag(tag);
}

void PartitionCellRect(unsigned out[4], const unsigned range[4], const int centre[2], unsigned level) {
    ASSERT(level <= 4);
    const unsigned s = 4 - level;
    const unsigned m = (1u << s) - 1;
    for (unsigned axis = 0; axis < 2; ++axis) {
        // Splits the coordinate into a block of 1 << s cells and an offset inside it, and shifts
        // the block so that the centre block lands on 12. At level 2 (s = 2) with centre 4, cell
        // 21 is block 5, offset 1: (5 - 4 + 12) * 4 + 1 = 53.
        const int moved = (((int)(range[axis] >> s) - centre[axis] + 12) << s) + (int)(range[axis] & m);
        const unsigned low = moved < 0 ? 0 : (unsigned)moved;
        out[axis] = low;
        // Keeps the width of the range: 21 to 24 moved to 53 ends at 56.
        out[axis + 2] = range[axis + 2] + low - range[axis];
    }
}
