// The collision part of a map: barriers, open polylines on the ground whose
// vertices mark which edges block. Only the bloat of a downloaded map reads
// them, for the path builder's blocking segments; a loaded map's collision
// part is empty.
#pragma once

#include <cstdint>

#include "base/rtl/array.h"
#include "engine/map/path/pathbuild.h"

struct MapBarrierVertex {
    float x, y;
    uint32_t flags;  // bit 0 or 1: a blocking segment starts here and ends at the next vertex
};

struct MapBarrier {
    uint32_t index;  // its position in the file
    uint32_t vertexCount;
    const MapBarrierVertex* first;
    uint32_t flags;  // always 1
};

struct MapCollision {
    TArray<MapBarrier*> barriers{64};
    TArray<MapBarrierVertex> vertices{21};
};

MapCollision* CollCreateDefault();
// With parse false an empty object whatever the data; else the chunk is read,
// and null is returned for a bad header, a barrier that passes the declared
// vertex total or data that ends early.
MapCollision* CollImport(unsigned dataLength, const void* data, bool parse);
void CollDestroy(MapCollision* collision);

// Appends the path builder's records of the barriers' vertices (blocking
// starts flagged PATH_POINT_SIDE_A | PATH_POINT_LINK for bit 0 and
// PATH_POINT_SIDE_B | PATH_POINT_LINK for bit 1, each barrier's last vertex
// PATH_POINT_LAST, segment ids from 0x8000) and the blocking segments' end
// points, two floats each (start, end). Nothing for a null collision.
void CollGatherSegments(const MapCollision* collision, TArray<PathCollisionPoint>* segmentVertices,
                        TArray<float>* segmentPoints);
