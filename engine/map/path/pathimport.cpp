// The import of a bloated path chunk. Every count, length, offset and index
// comes from outside and is checked against the data and the arrays it names
// before use; a damaged chunk is refused with a log line.
#include <bit>
#include <cmath>
#include <new>

#include "base/rtl/endian.h"
#include "base/rtl/log.h"
#include "base/rtl/mem.h"
#include "engine/map/path/pathint.h"
#include "engine/map/services/mschunk.h"
#include "engine/map/services/msprogress.h"

namespace {

// Reads a path chunk section by section into a newly created path, through a fixed list of steps
// that share one context with a moving cursor. Each plane states its counts first, gets one block
// of memory for all its arrays, and then has its indices turned into pointers into that block.
// Because the arrays have their final size before any record is read, a record may refer to one
// that comes later. The first step that fails ends the import, and the half-filled path is
// destroyed.
const unsigned PLANE_HEADER_BYTES = 32;
const unsigned TRAPEZOID_BYTES = 44;
const unsigned X_NODE_BYTES = 16;
const unsigned Y_NODE_BYTES = 12;
const unsigned PORTAL_BYTES = 9;
const unsigned SECTION_HEADER_BYTES = 5;
// Header, seeds, vertices, trapezoids, root, X nodes, Y nodes, sink nodes, portal trapezoids and
// portals. It enters the least size of a plane in StepPlanes, so a new section must be counted
// here.
const unsigned SECTIONS_PER_PLANE = 10;

struct ImportContext {
    const uint8_t* cursor;
    const uint8_t* end;
    Path* path;
    // Both counters run on across planes. Trapezoid ids thus number the whole path from 0 without
    // gaps and can index the arrays PathImport sizes at the end; node serials start at 1.
    unsigned trapezoidCounter;
    unsigned serialCounter;
    CPathPortalPairs pairs;
    TArray<PathPortal*> portals{16};  // every plane's, in chunk order
};

float GetFloat(const uint8_t* p) {
    return std::bit_cast<float>(LeGet32(p));
}

bool ReadSection(ImportContext* context, unsigned tag, uint64_t bytes, const uint8_t** content) {
    return MsChunkReadContent(MAP_STAGE_BLOAT, &context->cursor, context->end, tag, bytes, content);
}

bool StepHeader(ImportContext* context) {
    // Tested before the cursor moves or any byte is read, since this header has no section length
    // of its own.
    if (context->end - context->cursor < 12)
        return false;
    const uint8_t* p = context->cursor;
    context->cursor += 12;
    return LeGet32(p) == PATH_MAGIC && LeGet32(p + 4) == PATH_VERSION && LeGet32(p + 8) != PATH_SEQUENCE_FAST_SAVE;
}

// Skipped whatever its content: the start points are not imported.
bool StepStartPoints(ImportContext* context) {
    unsigned length;
    if (!MsChunkRead(MAP_STAGE_BLOAT, &context->cursor, context->end, PATH_SECTION_START_POINTS, &length))
        return false;
    context->cursor += length;
    return true;
}

// A child reference of a query node: none, or an index inside its plane's
// node arrays. False for an index past them.
bool ResolveChild(const PathMap& map, uint32_t index, PathQueryNode** node) {
    // One number space covers all three kinds, tested from the top range down, so the order of the
    // branches matters. PATH_FIRST_Y_NODE_INDEX + 3 names yNodes[3]. The node may not have been
    // filled yet; only its address is needed.
    if (index == PATH_NONE) {
        *node = nullptr;
    } else if (index >= PATH_FIRST_SINK_NODE_INDEX) {
        if (index - PATH_FIRST_SINK_NODE_INDEX >= map.sinkNodeCount)
            return false;
        *node = &map.sinkNodes[index - PATH_FIRST_SINK_NODE_INDEX];
    } else if (index >= PATH_FIRST_Y_NODE_INDEX) {
        if (index - PATH_FIRST_Y_NODE_INDEX >= map.yNodeCount)
            return false;
        *node = &map.yNodes[index - PATH_FIRST_Y_NODE_INDEX];
    } else {
        if (index >= map.xNodeCount)
            return false;
        *node = &map.xNodes[index];
    }
    return true;
}

bool ResolveTrapezoid(const PathMap& map, uint32_t index, PathTrapezoid** trapezoid) {
    if (index == PATH_NONE) {
        *trapezoid = nullptr;
        // None is a valid answer here. Callers that need a trapezoid, such as sinks and portals,
        // test for null themselves.
        return true;
    }
    if (index >= map.trapezoidCount)
        return false;
    *trapezoid = &map.trapezoids[index];
    return true;
}

template <class T>
T* Carve(uint8_t** cursor, unsigned count) {
    // Takes the array at the cursor and moves on to the next aligned address: with an alignment of
    // 16, three records of 8 bytes advance it by 32, not 24. The records are not constructed; they
    // start as the zeroed bytes of the block.
    T* array = (T*)*cursor;
    *cursor += ((size_t)count * sizeof(T) + alignof(std::max_align_t) - 1) & ~(alignof(std::max_align_t) - 1);
    return array;
}

// Tag 0: the counts, checked against the data left (every record takes bytes
// of it, so a hostile count cannot ask for more memory than the data's size
// times a small factor), and the plane's one allocation.
bool ReadPlaneHeader(ImportContext* context, PathMap* map, unsigned* vertexCount) {
    const uint8_t* p;
    if (!ReadSection(context, PATH_SECTION_PLANE_HEADER, PLANE_HEADER_BYTES, &p))
        return false;
    map->seedCount = LeGet32(p);
    *vertexCount = LeGet32(p + 4);
    map->trapezoidCount = LeGet32(p + 8);
    map->xNodeCount = LeGet32(p + 12);
    map->yNodeCount = LeGet32(p + 16);
    map->sinkNodeCount = LeGet32(p + 20);
    map->portalCount = LeGet32(p + 24);
    map->portalTrapezoidCount = LeGet32(p + 28);
    // Computed in 64 bits, where a 32-bit count times a record size cannot wrap and slip under the
    // limit. The vertices count too, although they get no place in the block.
    const uint64_t need = (uint64_t)map->seedCount * 8 + (uint64_t)*vertexCount * 8 +
                          (uint64_t)map->trapezoidCount * TRAPEZOID_BYTES + (uint64_t)map->xNodeCount * X_NODE_BYTES +
                          (uint64_t)map->yNodeCount * Y_NODE_BYTES + (uint64_t)map->sinkNodeCount * 4 +
                          (uint64_t)map->portalTrapezoidCount * 4 + (uint64_t)map->portalCount * PORTAL_BYTES;
    if (need > (uint64_t)(context->end - context->cursor))
        return false;
    // Portal indices of a trapezoid are 16 bits with 0xFFFF for none.
    if (map->portalCount > PATH_NO_PORTAL)
        return false;
    // Each of the seven arrays may lose up to one alignment unit to rounding in Carve.
    const unsigned slack = 7 * alignof(std::max_align_t);
    const size_t bytes = (size_t)map->seedCount * sizeof(PathSeed) + (size_t)map->trapezoidCount * sizeof(PathTrapezoid) +
                         (size_t)map->xNodeCount * sizeof(PathXNode) + (size_t)map->yNodeCount * sizeof(PathYNode) +
                         (size_t)map->sinkNodeCount * sizeof(PathSinkNode) +
                         (size_t)map->portalTrapezoidCount * sizeof(PathTrapezoid*) +
                         (size_t)map->portalCount * sizeof(PathPortal) + slack;
    map->block = MemAlloc(bytes);
    // The zeros matter later: a portal whose partner never appears keeps a null pair.
    MemZero(map->block, bytes);
    uint8_t* cursor = (uint8_t*)map->block;
    // An array added here also needs its bytes in the sum above and one more share of slack, or
    // the last array runs past the block.
    map->seeds = Carve<PathSeed>(&cursor, map->seedCount);
    map->trapezoids = Carve<PathTrapezoid>(&cursor, map->trapezoidCount);
    map->xNodes = Carve<PathXNode>(&cursor, map->xNodeCount);
    map->yNodes = Carve<PathYNode>(&cursor, map->yNodeCount);
    map->sinkNodes = Carve<PathSinkNode>(&cursor, map->sinkNodeCount);
    map->portalTrapezoids = Carve<PathTrapezoid*>(&cursor, map->portalTrapezoidCount);
    map->portals = Carve<PathPortal>(&cursor, map->portalCount);
    return true;
}

bool ReadTrapezoids(ImportContext* context, PathMap* map) {
    const uint8_t* p;
    if (!ReadSection(context, PATH_SECTION_TRAPEZOIDS, (uint64_t)map->trapezoidCount * TRAPEZOID_BYTES, &p))
        return false;
    for (unsigned i = 0; i < map->trapezoidCount; ++i, p += TRAPEZOID_BYTES) {
        PathTrapezoid* t = &map->trapezoids[i];
        t->id = context->trapezoidCounter++;
        for (unsigned n = 0; n < 2; ++n) {
            // Bytes 0 to 7 hold the two upper neighbours and bytes 8 to 15 the two lower ones.
            // They may name trapezoids further on in the section.
            if (!ResolveTrapezoid(*map, LeGet32(p + 4 * n), &t->upperNeighbours[n]) ||
                !ResolveTrapezoid(*map, LeGet32(p + 8 + 4 * n), &t->lowerNeighbours[n]))
                return false;
        }
        t->portalLeft = (uint16_t)LeGet16(p + 16);
        t->portalRight = (uint16_t)LeGet16(p + 18);
        // Checked against the count in the header, as the portals themselves are read only after
        // the nodes.
        if ((t->portalLeft != PATH_NO_PORTAL && t->portalLeft >= map->portalCount) ||
            (t->portalRight != PATH_NO_PORTAL && t->portalRight >= map->portalCount))
            return false;
        t->upperY = GetFloat(p + 20);
        t->lowerY = GetFloat(p + 24);
        t->upperLeftX = GetFloat(p + 28);
        t->upperRightX = GetFloat(p + 32);
        t->lowerLeftX = GetFloat(p + 36);
        t->lowerRightX = GetFloat(p + 40);
        // The walks rely on ordered edges within reach (a NaN would fail every
        // test and leave a walk without a way out, and the tile flood steps
        // through a trapezoid's height).
        const float values[] = {t->upperY, t->lowerY, t->upperLeftX, t->upperRightX, t->lowerLeftX, t->lowerRightX};
        for (float v : values) {
            if (!PathCoordInRange(v))
                return false;
        }
        // Equal values pass, so triangles and trapezoids of no height are accepted, and users that
        // divide by the height must handle zero, as PathFloodTiles does.
        if (t->upperLeftX > t->upperRightX || t->lowerLeftX > t->lowerRightX || t->lowerY > t->upperY)
            return false;
    }
    return true;
}

bool ReadRoot(ImportContext* context, PathMap* map) {
    const uint8_t* p;
    if (!ReadSection(context, PATH_SECTION_ROOT, 1, &p))
        return false;
    // The byte names only the kind of the root; the node is the first of its array. A kind without
    // nodes leaves the root null and is not an error.
    switch (*p) {
    case X_NODE:
        map->root = map->xNodeCount ? &map->xNodes[0] : nullptr;
        return true;
    case Y_NODE:
        map->root = map->yNodeCount ? &map->yNodes[0] : nullptr;
        return true;
    case SINK_NODE:
        map->root = map->sinkNodeCount ? &map->sinkNodes[0] : nullptr;
        return true;
    default:
        return false;
    }
}

bool ReadVertex(const TArray<PathSeed>& vertices, uint32_t index, PathSeed* vertex) {
    if (index >= vertices.Count())
        return false;
    *vertex = vertices[index];
    return true;
}

bool ReadNodes(ImportContext* context, PathMap* map, const TArray<PathSeed>& vertices) {
    const uint8_t* p;
    if (!ReadSection(context, PATH_SECTION_X_NODES, (uint64_t)map->xNodeCount * X_NODE_BYTES, &p))
        return false;
    for (unsigned i = 0; i < map->xNodeCount; ++i, p += X_NODE_BYTES) {
        PathXNode* node = &map->xNodes[i];
        node->type = X_NODE;
        // The serials follow the order of reading: X nodes, Y nodes, then sinks, and on into the
        // next plane. Changing that order would renumber the nodes.
        node->serial = context->serialCounter++;
        PathSeed a, b;
        if (!ReadVertex(vertices, LeGet32(p), &a) || !ReadVertex(vertices, LeGet32(p + 4), &b) ||
            !ResolveChild(*map, LeGet32(p + 8), &node->first) || !ResolveChild(*map, LeGet32(p + 12), &node->second))
            return false;
        // The line is kept as a point and a direction copied from the two vertices, so the node
        // does not depend on the vertex array, which is gone after ReadPlane.
        node->x = a.x;
        node->y = a.y;
        node->dx = b.x - a.x;
        node->dy = b.y - a.y;
    }
    if (!ReadSection(context, PATH_SECTION_Y_NODES, (uint64_t)map->yNodeCount * Y_NODE_BYTES, &p))
        return false;
    for (unsigned i = 0; i < map->yNodeCount; ++i, p += Y_NODE_BYTES) {
        PathYNode* node = &map->yNodes[i];
        node->type = Y_NODE;
        node->serial = context->serialCounter++;
        PathSeed a;
        if (!ReadVertex(vertices, LeGet32(p), &a) || !ResolveChild(*map, LeGet32(p + 4), &node->above) ||
            !ResolveChild(*map, LeGet32(p + 8), &node->below))
            return false;
        node->x = a.x;
        node->y = a.y;
    }
    if (!ReadSection(context, PATH_SECTION_SINK_NODES, (uint64_t)map->sinkNodeCount * 4, &p))
        return false;
    for (unsigned i = 0; i < map->sinkNodeCount; ++i, p += 4) {
        PathSinkNode* node = &map->sinkNodes[i];
        node->type = SINK_NODE;
        node->serial = context->serialCounter++;
        // A sink must lead to a trapezoid, so none is refused here, unlike for a neighbour or a
        // child.
        if (!ResolveTrapezoid(*map, LeGet32(p), &node->trapezoid) || !node->trapezoid)
            return false;
    }
    return true;
}

bool ReadPortals(ImportContext* context, PathMap* map, unsigned plane) {
    const uint8_t* p;
    if (!ReadSection(context, PATH_SECTION_PORTAL_TRAPEZOIDS, (uint64_t)map->portalTrapezoidCount * 4, &p))
        return false;
    for (unsigned i = 0; i < map->portalTrapezoidCount; ++i, p += 4) {
        if (!ResolveTrapezoid(*map, LeGet32(p), &map->portalTrapezoids[i]) || !map->portalTrapezoids[i])
            return false;
    }
    if (!ReadSection(context, PATH_SECTION_PORTALS, (uint64_t)map->portalCount * PORTAL_BYTES, &p))
        return false;
    const unsigned planeCount = context->path->staticData->map.Count();
    for (unsigned i = 0; i < map->portalCount; ++i, p += PORTAL_BYTES) {
        PathPortal* portal = &map->portals[i];
        const unsigned count = LeGet16(p);
        const unsigned first = LeGet16(p + 2);
        const unsigned otherPlane = LeGet16(p + 4);
        const unsigned linkId = LeGet16(p + 6);
        // Both numbers come from 16 bits, so the sum cannot wrap. A portal's trapezoids are a run
        // of the plane's shared table: first 4 and count 3 use entries 4 to 6.
        if (first + count > map->portalTrapezoidCount || otherPlane >= planeCount)
            return false;
        portal->plane = (uint16_t)plane;
        portal->otherPlane = (uint16_t)otherPlane;
        portal->flags = p[8];
        portal->trapezoidCount = count;
        portal->trapezoids = map->portalTrapezoids + first;
        int pair;
        // A non-negative pair is the position of an earlier portal in context->portals. That holds
        // only while each portal is added to both lists once and in the same order.
        if (!context->pairs.Add(plane, otherPlane, linkId, &pair))
            return false;
        if (pair >= 0) {
            // The later portal of a pair links both directions. The earlier one may belong to
            // another plane; its address stays valid because a plane's block is not moved after it
            // is carved.
            portal->pair = context->portals[(unsigned)pair];
            portal->pair->pair = portal;
        }
        context->portals.Add(portal);
    }
    return true;
}

// A list of points: x, y pairs within reach.
bool ReadPoints(const uint8_t* p, unsigned count, PathSeed* points) {
    for (unsigned i = 0; i < count; ++i) {
        points[i] = {GetFloat(p + 8 * i), GetFloat(p + 8 * i + 4)};
        if (!PathCoordInRange(points[i].x) || !PathCoordInRange(points[i].y))
            return false;
    }
    return true;
}

bool ReadPlane(ImportContext* context, unsigned plane) {
    PathMap* map = &context->path->staticData->map[plane];
    unsigned vertexCount;
    if (!ReadPlaneHeader(context, map, &vertexCount))
        return false;
    const uint8_t* p;
    if (!ReadSection(context, PATH_SECTION_SEEDS, (uint64_t)map->seedCount * 8, &p) ||
        !ReadPoints(p, map->seedCount, map->seeds))
        return false;
    if (!ReadSection(context, PATH_SECTION_VERTICES, (uint64_t)vertexCount * 8, &p))
        return false;
    // Needed only while the nodes are read, so the vertices live outside the plane's block and end
    // with this call.
    TArray<PathSeed> vertices;
    vertices.SetCountExact(vertexCount);
    if (!ReadPoints(p, vertexCount, vertices.Ptr()))
        return false;
    // The chain fixes the order of the sections and stops at the first failure. The header must
    // have come before it, since every section size follows from its counts.
    return ReadTrapezoids(context, map) && ReadRoot(context, map) && ReadNodes(context, map, vertices) &&
           ReadPortals(context, map, plane);
}

bool StepPlanes(ImportContext* context) {
    const uint8_t* content;
    // The length is not asked for: the planes' own sections follow directly after the count, and
    // each is checked by itself.
    if (!MsChunkRead(MAP_STAGE_BLOAT, &context->cursor, context->end, PATH_SECTION_PLANES, nullptr))
        return false;
    content = context->cursor;
    if (context->end - content < 4)
        return false;
    const unsigned planeCount = LeGet32(content);
    context->cursor += 4;
    // Plane 0 always exists; every plane takes at least its ten section headers
    // and its plane header.
    const uint64_t leastBytes = (uint64_t)planeCount * (SECTIONS_PER_PLANE * SECTION_HEADER_BYTES + PLANE_HEADER_BYTES);
    if (!planeCount || leastBytes > (uint64_t)(context->end - context->cursor) || planeCount > 0x10000)
        return false;
    PathStaticData* data = context->path->staticData;
    // Sized once, before ReadPlane takes pointers to its elements.
    data->map.SetCountExact(planeCount);
    // Planes that are not read yet have null pointers and zero counts, which is the state they
    // keep if the import fails midway.
    MemZero(data->map.Ptr(), data->map.Bytes());
    for (unsigned plane = 0; plane < planeCount; ++plane) {
        if (!ReadPlane(context, plane))
            return false;
    }
    data->trapezoidTotal = context->trapezoidCounter;
    return true;
}

bool StepProps(ImportContext* context) {
    PathStaticData* data = context->path->staticData;
    unsigned length;
    if (!MsChunkRead(MAP_STAGE_BLOAT, &context->cursor, context->end, PATH_SECTION_PROPS, &length) || length < 2)
        return false;
    const uint8_t* p = context->cursor;
    const unsigned propCount = LeGet16(p);
    // The list must fill the section exactly and cannot name more planes than were read, so
    // StepPlanes has to run first.
    if (length != 2 + 2 * propCount || propCount > data->map.Count())
        return false;
    context->cursor += length;
    // Plane 0 and planes past propCount (none in chunks the bloat writes)
    // belong to no prop.
    for (unsigned i = 0; i < data->map.Count(); ++i) {
        data->map[i].propIndex = -1;
        data->map[i].propLayer = -1;
    }
    // The guard keeps propCount - 1 from wrapping when the list is empty. The full size is set now
    // because propPlanes takes the links by address, and a later resize could move them.
    if (propCount > 1)
        data->planeLinks.SetCountExact(propCount - 1);
    for (unsigned i = 1; i < propCount; ++i) {
        const int prop = (int)LeGet16(p + 2 + 2 * i);
        PathMap& map = data->map[i];
        map.propIndex = prop;
        // Neighbouring planes of one prop are stacked as layers: props 7, 7, 7, 9 on planes 1 to 4
        // give layers 0, 1, 2, 0.
        map.propLayer = i > 1 && prop == data->map[i - 1].propIndex ? data->map[i - 1].propLayer + 1 : 0;
        PathPlaneLink* link = new (&data->planeLinks[i - 1]) PathPlaneLink;
        // Prop in the upper 16 bits and layer in the lower ones: layer 1 of prop 7 has the key
        // 0x70001.
        link->key.SetValue((unsigned)prop << 16 | (unsigned)map.propLayer);
        link->plane = i;
        data->propPlanes.Insert(link);
    }
    return true;
}

bool StepObstacles(ImportContext* context) {
    unsigned length;
    if (!MsChunkRead(MAP_STAGE_BLOAT, &context->cursor, context->end, PATH_SECTION_OBSTACLES, &length) || length < 6)
        return false;
    const uint8_t* p = context->cursor;
    const unsigned cols = LeGet16(p);
    const unsigned rows = LeGet16(p + 2);
    const unsigned entryCount = LeGet16(p + 4);
    // In 64 bits: 3 x 65535 x 65535 wraps, and a wrapped size would pass.
    if (length != 6 + 3 * (uint64_t)cols * rows + 12 * (uint64_t)entryCount)
        return false;
    context->cursor += length;
    PathObstacleGrid& grid = context->path->staticData->obstacles;
    // Filled before the cells although the chunk stores the cells first, because each cell points
    // into this array, which must have its final place by then.
    grid.entries.SetCountExact(entryCount);
    // The product fits in 32 bits here, since the length that was just matched includes it. A grid
    // of 4 by 2 with 5 entries has 6 + 24 + 60 = 90 bytes, and its entries start at byte 30.
    const uint8_t* entry = p + 6 + 3 * cols * rows;
    for (unsigned i = 0; i < entryCount; ++i, entry += 12) {
        const PathObstacle o = {GetFloat(entry), GetFloat(entry + 4), GetFloat(entry + 8)};
        if (!PathObstacleUsable(o.x, o.y, o.radius))
            return false;
        grid.entries[i] = o;
    }
    grid.cols = cols;
    grid.rows = rows;
    grid.cells.SetCountExact(cols * rows);
    const uint8_t* cell = p + 6;
    for (unsigned i = 0; i < cols * rows; ++i, cell += 3) {
        const unsigned count = cell[0];
        const unsigned first = LeGet16(cell + 1);
        // The run may end exactly at the last entry. Cells may share entries, as nothing here
        // requires their runs to be apart.
        if (first + count > entryCount)
            return false;
        grid.cells[i] = {count, grid.entries.Ptr() + first};
    }
    return true;
}

bool StepChecksum(ImportContext* context) {
    const uint8_t* p;
    if (!ReadSection(context, PATH_SECTION_CHECKSUM, 5, &p))
        return false;
    // The fifth byte alone is used; any value but zero sets the mark.
    context->path->staticData->outOfSync = p[4] != 0;
    return true;
}

bool StepEnd(ImportContext* context) {
    const uint8_t* p;
    return ReadSection(context, PATH_SECTION_END, 0, &p);
}

struct ImportStep {
    float cost;
    bool (*run)(ImportContext* context);
};

// The steps run in the order of the chunk, and the later ones use the planes that StepPlanes
// created. The costs add up to 1, nearly all of it for the planes, so a new step with a cost must
// take its share from another.
const ImportStep IMPORT_STEPS[] = {
    {0.0f, StepHeader}, {0.0f, StepStartPoints}, {0.9f, StepPlanes},  {0.1f, StepProps},
    {0.0f, StepObstacles}, {0.0f, StepChecksum}, {0.0f, StepEnd},
};

}  // namespace

Path* PathImport(const uint8_t mapGuid[16], unsigned bloatDataLength, const void* bloatData, MsProgress* progress) {
    ASSERT(bloatData || !bloatDataLength);
    ASSERT(progress);
    Path* path = PathCreateDefault(mapGuid, 0, nullptr);
    // Trapezoid ids start at 0 and node serials at 1. The context borrows path and never frees it;
    // this function either returns it or destroys it.
    ImportContext context = {(const uint8_t*)bloatData, (const uint8_t*)bloatData + bloatDataLength, path, 0, 1, {}};
    for (const ImportStep& step : IMPORT_STEPS) {
        MsProgressBegin(progress, step.cost);
        if (!step.run(&context)) {
            // Ends the progress step begun just above, so each begin is matched by either a cancel
            // or an end.
            MsProgressCancel(progress);
            const uint8_t* g = mapGuid;
            LogPrintf(LOG_ERROR, "Path: Failed to import data (guid=%08x-%08x-%08x-%08x)", LeGet32(g), LeGet32(g + 4),
                      LeGet32(g + 8), LeGet32(g + 12));
            PathDestroy(path);
            return nullptr;
        }
        MsProgressEnd(progress);
    }
    PathState& state = path->pathState;
    const PathStaticData* data = path->staticData;
    // These arrays are sized last because the totals are known only after all the planes are read:
    // one entry a plane here, one a trapezoid id in the two below, all starting at zero.
    state.planeFlags.SetCountExact(data->map.Count());
    MemZero(state.planeFlags.Ptr(), state.planeFlags.Bytes());
    state.nodeByTrapezoid.SetCountExact(data->trapezoidTotal);
    MemZero(state.nodeByTrapezoid.Ptr(), state.nodeByTrapezoid.Bytes());
    state.trapezoidMarks.SetCountExact(data->trapezoidTotal);
    MemZero(state.trapezoidMarks.Ptr(), state.trapezoidMarks.Bytes());
    return path;
}
