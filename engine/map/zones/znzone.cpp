// The zone table: zone polygons with their definitions, coverage masks of
// 192 x 192 cells (0 outside, 1 boundary, 3 inside; two bits a cell, the
// first cell of a byte in its highest bits) and the partition that finds the
// zones touching a cell.
#include <cmath>
#include <cstddef>
#include <new>

#include "engine/map/zones/znint.h"

namespace {

const unsigned MASK_CELLS_PER_BYTE = 4;

float Clamp(float v, float low, float high) {
    return v < low ? low : v > high ? high : v;
}

// The mask value of a cell from its four edges: one that is partly inside
// makes it a boundary cell.
unsigned ClassifyCell(ZoneTable* table, const IZones::Zone* zone, int32_t x, int32_t y) {
    const float x0 = ZONE_MASK_CELL * (float)x, y0 = ZONE_MASK_CELL * (float)y;
    const float x1 = x0 + ZONE_MASK_CELL, y1 = y0 + ZONE_MASK_CELL;
    const float edges[4][4] = {
        {x0, y0, ZONE_MASK_CELL, 0},   // bottom, from the lower-left corner
        {x0, y1, ZONE_MASK_CELL, 0},   // top, from the upper-left corner
        {x0, y1, 0, -ZONE_MASK_CELL},  // left, from the upper-left corner
        {x1, y1, 0, -ZONE_MASK_CELL},  // right, from the upper-right corner
    };
    bool allInside = true;
    for (const float* e : edges) {
        bool whole;
        const bool some = ZnZoneClassifySegment(table, zone, e, e + 2, &whole);
        if (some && !whole)
            return ZONE_MASK_BOUNDARY;
        allInside = allInside && whole;
    }
    if (allInside)
        return ZONE_MASK_INSIDE;
    // By now each edge lies wholly inside or wholly outside, and at least one is outside. The
    // lower-left corner settles what remains.
    const float corner[2] = {x0, y0};
    return ZnZoneContains(table, zone, corner) ? ZONE_MASK_BOUNDARY : ZONE_MASK_OUTSIDE;
}

void ComputeMask(ZoneTable* table, IZones::Zone* zone) {
    float b[4];
    ZnZoneBounds(table, zone, b);
    // Clamping to the map keeps a zone that runs past its border from claiming mask cells out
    // there.
    const float* r = table->mapRect;
    const float left = Clamp(b[0], r[0], r[2]), right = Clamp(b[2], r[0], r[2]);
    const float bottom = Clamp(b[1], r[1], r[3]), top = Clamp(b[3], r[1], r[3]);
    int32_t* m = zone->maskRect;
    m[0] = (int32_t)std::floor(left / ZONE_MASK_CELL);
    m[1] = (int32_t)std::floor(bottom / ZONE_MASK_CELL);
    m[2] = (int32_t)std::ceil(right / ZONE_MASK_CELL);
    m[3] = (int32_t)std::ceil(top / ZONE_MASK_CELL);
    m[2] = m[2] < m[0] ? m[0] : m[2];
    m[3] = m[3] < m[1] ? m[1] : m[3];
    // The width is padded to a multiple of four so that a row starts on a byte and ZnZoneMaskBytes
    // divides without remainder: 5 cells give (4 - 1) % 4 = 3 more, 8 give (4 - 0) % 4 = 0.
    m[2] += (int32_t)((MASK_CELLS_PER_BYTE - (unsigned)(m[2] - m[0]) % MASK_CELLS_PER_BYTE) % MASK_CELLS_PER_BYTE);
    // Kept as an offset, not a pointer, since masks can grow with later zones. maskRect has to be
    // final here, as ZnZoneMaskBytes takes the size from it.
    zone->maskOffset = table->masks.Count();
    const unsigned width = (unsigned)(m[2] - m[0]);
    table->masks.SetCount(zone->maskOffset + (unsigned)ZnZoneMaskBytes(zone));
    uint8_t* bytes = table->masks.Ptr() + zone->maskOffset;
    // The cells are ORed in below, so the bytes must start at zero.
    for (unsigned i = 0; i < (unsigned)ZnZoneMaskBytes(zone); ++i)
        bytes[i] = 0;
    for (int32_t y = m[1]; y < m[3]; ++y) {
        for (int32_t x = m[0]; x < m[2]; ++x) {
            const unsigned cell = (unsigned)(y - m[1]) * width + (unsigned)(x - m[0]);
            const unsigned shift = 6 - 2 * (cell % MASK_CELLS_PER_BYTE);
            bytes[cell / MASK_CELLS_PER_BYTE] |= (uint8_t)(ClassifyCell(table, zone, x, y) << shift);
        }
    }
}

}  // namespace

void ZnZoneTableInit(ZoneTable* table, const float mapRect[4], bool partitioned) {
    for (unsigned i = 0; i < 4; ++i)
        table->mapRect[i] = mapRect[i];
    table->partitioned = partitioned;
    if (partitioned) {
        // The partition finds its links inside the zone through this offset, so it is set before
        // Create and before any zone is inserted.
        table->partition.m_entryPosition = (int)offsetof(IZones::Zone, partition);
        table->partition.m_queryCounter = 0;
        table->partition.Create(mapRect, ZONE_PARTITION_TILES);
    }
}

void ZnZoneTableDestroy(ZoneTable* table) {
    for (IZones::Zone* zone : table->zones) {
        if (zone->def)
            ZnDefRelease(zone->def);
        // The partition's entry is a member of the zone, so the zone leaves the partition before
        // its destructor runs and the pool frees its memory.
        if (table->partitioned)
            table->partition.Remove(zone);
        zone->~Zone();
    }
    table->zones.Clear();
    table->pool.Destroy();
    if (table->partitioned)
        table->partition.Destroy();
    table->partitioned = false;
    table->masks.Clear();
    table->nodes.Clear();
    table->vertices.Clear();
    table->work.Clear();
    table->nodeStack.Clear();
}

// The steps depend on each other: ZnBspBuild reads the appended vertices, and ComputeMask asks the
// finished tree about each cell. A negative maskOffset has the mask computed; otherwise maskOffset
// and maskRect must describe a mask held in table->masks. The zone is not yet in the partition, so
// ZnPopulateCell misses it until ZnZoneLink is called.
IZones::Zone* ZnZoneCreate(ZoneTable* table, ZoneDefTable* defs, unsigned defId, unsigned vertexCount,
                           const ZoneVertex vertices[], uint8_t seed, float surfaceHeight, int64_t maskOffset,
                           const int32_t maskRect[4]) {
    IZones::Zone* zone = new (table->pool.Alloc(sizeof(IZones::Zone), "IZones::Zone")) IZones::Zone{};
    zone->seed = seed;
    zone->surfaceHeight = surfaceHeight;
    // No cell visit has collected the zone yet; ZnPopulateCell compares this with its own counter.
    zone->collection = -1;
    zone->vertexCount = vertexCount;
    zone->firstVertex = table->vertices.Count();
    table->vertices.Append(vertices, vertexCount);
    ZnBspBuild(table, zone);
    if (maskOffset < 0) {
        ComputeMask(table, zone);
    } else {
        zone->maskOffset = (uint32_t)maskOffset;
        for (unsigned i = 0; i < 4; ++i)
            zone->maskRect[i] = maskRect[i];
    }
    if (defId) {
        zone->def = ZnDefGet(defs, defId);
        ASSERT_TEXT(zone->def, "zone->def");
        // This reference is given back in ZnZoneTableDestroy.
        ZnDefAddRef(zone->def);
    }
    table->zones.Add(zone);
    return zone;
}

void ZnZoneBounds(const ZoneTable* table, const IZones::Zone* zone, float bounds[4]) {
    ZnVertexBounds(&table->vertices[zone->firstVertex], zone->vertexCount, bounds);
}

// The result is min x, min y, max x, max y. At least one vertex is needed, since v[0] is read
// without looking at count.
void ZnVertexBounds(const ZoneVertex v[], unsigned count, float bounds[4]) {
    bounds[0] = bounds[2] = v[0].x;
    bounds[1] = bounds[3] = v[0].y;
    for (unsigned i = 1; i < count; ++i) {
        bounds[0] = v[i].x < bounds[0] ? v[i].x : bounds[0];
        bounds[1] = v[i].y < bounds[1] ? v[i].y : bounds[1];
        bounds[2] = v[i].x > bounds[2] ? v[i].x : bounds[2];
        bounds[3] = v[i].y > bounds[3] ? v[i].y : bounds[3];
    }
}

void ZnZoneLink(ZoneTable* table, IZones::Zone* zone) {
    ASSERT(table->partitioned);
    float bounds[4];
    ZnZoneBounds(table, zone, bounds);
    table->partition.Insert(zone, bounds);
}

uint64_t ZnZoneMaskBytes(const IZones::Zone* zone) {
    const int32_t* m = zone->maskRect;
    // Widening before the subtraction keeps large rectangles from overflowing. With a padded width
    // of 8 and 3 rows, 24 cells take 6 bytes.
    return (uint64_t)((int64_t)m[2] - m[0]) * (uint64_t)((int64_t)m[3] - m[1]) / MASK_CELLS_PER_BYTE;
}

unsigned ZnZoneMaskValue(const ZoneTable* table, const IZones::Zone* zone, int32_t x, int32_t y) {
    const int32_t* m = zone->maskRect;
    ASSERT(x >= m[0] && x < m[2] && y >= m[1] && y < m[3]);
    // The same layout as ComputeMask writes: in a mask 8 wide, column 5 of row 1 is cell 13, found
    // in byte 3 at a shift of 4.
    const unsigned cell = (unsigned)(y - m[1]) * (unsigned)(m[2] - m[0]) + (unsigned)(x - m[0]);
    const uint8_t byte = table->masks[zone->maskOffset + cell / MASK_CELLS_PER_BYTE];
    return (byte >> (6 - 2 * (cell % MASK_CELLS_PER_BYTE))) & 3;
}
