// A grid of square cells over a rectangle of the ground plane. Each item is
// linked into every cell its rectangle overlaps, so "what may touch this
// rectangle" visits a few cells. Rows count from the north edge (bounds y1)
// downwards; x grows east. Also: a walk over the cells of a grid along a
// segment or a ray, and two polygon routines.
#pragma once

#include <cstdint>

#include "base/rtl/array.h"
#include "base/rtl/list.h"
#include "base/rtl/pool.h"

struct IPartition {
    // One per pair of item and cell.
    struct Tag {
        void* item;
        uint8_t x, y;
        TLink itemLink;
        TLink cellLink;
    };

    // Embedded in every item a partition holds, at the partition's entry position.
    struct Entry {
        LIST_DECLARE(Tag, itemLink) tags;
        uint8_t range[4] = {};  // x0, y0, x1, y1 of the cells the item is in
        uint32_t visit[2] = {0xFFFFFFFF, 0xFFFFFFFF};  // pass marks; -1 while in no cell
    };
};
#if !defined(_WIN64)
static_assert(sizeof(IPartition::Tag) == 24);
#endif

const float PARTITION_TILE_SIZE = 96;

class CPartition {
public:
    struct Cell {
        LIST_DECLARE(IPartition::Tag, cellLink) tags;
        float rect[4];  // x0, y0, x1, y1
        uint32_t user;  // never read here
    };

    CPartition();
    ~CPartition() { Destroy(); }
    CPartition(const CPartition&) = delete;
    CPartition& operator=(const CPartition&) = delete;

    // chunkTilesXy tiles per cell side: 2, 4, 8, 16 or 32. Clears first when created.
    void Create(const float bounds[4], unsigned chunkTilesXy);
    void Clear();
    void Destroy();

    // The cells a world rectangle covers, clamped to the grid; all 0 when it misses.
    void GetCellRange(const float rect[4], unsigned range[4]) const;
    // Lists the cells of the range that hold an item (see Results).
    void EnumRect(const unsigned range[4]);
    // Appends every item of the listed cells once.
    void GatherItems(TArray<void*>* items);
    const TArray<Cell*>& Results() const { return m_results; }

    // Links the item into exactly the cells of the rectangle; outside the bounds it is removed.
    void Insert(void* item, const float rect[4]);
    void InsertCircle(void* item, const float centre[2], float radius);
    void Remove(void* item);

    IPartition::Entry* GetEntry(void* item) const { return (IPartition::Entry*)((uint8_t*)item + m_entryPosition); }
    Cell& GetCell(unsigned x, unsigned y) { return m_cells[x + y * m_dims.x]; }

    unsigned m_created;
    struct {
        unsigned x, y;
    } m_dims;  // cells across and down
    float m_invCellSize;
    unsigned m_gridRange[4];
    float m_bounds[4];
    TArray<Cell> m_cells;
    CFixedPool m_tagPool;
    int m_entryPosition;  // set by the owner before the first insertion
    TArray<Cell*> m_results;
    unsigned m_queryCounter;  // set to 0 by the owner

private:
    // The range of a rectangle already intersected with the bounds.
    void RangeOf(const float clipped[4], uint8_t range[4]) const;
    void LinkCell(void* item, IPartition::Entry* entry, unsigned x, unsigned y);
    // Unlinks the item's tags inside inner (or, with outside set, outside it).
    void UnlinkRange(IPartition::Entry* entry, const uint8_t range[4], bool outside);
    void FreeTag(IPartition::Tag* tag);
};

// A cell range in the coordinates of a visibility window of 25 x 25 chunks
// centred on the chunk centre, with 16 >> level cells per chunk side.
void PartitionCellRect(unsigned out[4], const unsigned range[4], const int centre[2], unsigned level);

// Visits the cells of a grid along a segment or a ray.
class CPartitionWalk {
public:
    void Init(const float bounds[4], const unsigned size[2]);
    // 1 when the walk has a first cell.
    unsigned SetSegment(const float start[2], const float target[2]);
    // A ray that stays in the cells of the limiting rectangle.
    unsigned Begin(const float start[2], const float direction[2], const float limit[4]);
    // 1 when the walk moved on to another cell.
    unsigned Step();
    void GetCell(float rect[4]) const;
    unsigned GetColumn() const { return m_cell[0]; }
    unsigned GetRow() const { return m_cell[1]; }

private:
    struct Edge {
        float start[2];
        float vector[2];
    };
    enum { EDGE_TOP, EDGE_BOTTOM, EDGE_WEST, EDGE_EAST };

    unsigned Locate();
    // Moves the point to where the walk crosses the edge within the remaining length.
    bool Cross(const Edge& edge);
    void MoveEdges(float dx, float dy);

    int m_restricted;
    unsigned m_allowed[4];
    float m_remaining;
    unsigned m_size[2];
    float m_bounds[4];
    float m_point[2];
    float m_direction[2];
    unsigned m_cell[2];
    Edge m_edges[4];
    float m_cellWidth, m_cellHeight;
};

struct PartitionPoint {
    float x, y;
};
unsigned PartitionPointInPolygon(PartitionPoint point, const TArray<PartitionPoint>& polygon);
// The average of the points and the largest squared distance from it; false without points.
bool PartitionPolygonCentroid(const TArray<PartitionPoint>& polygon, PartitionPoint* centre, float* radiusSq);
