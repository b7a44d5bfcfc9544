// Stand-ins for the map parts whose modules are not in the tree yet: props,
// sight, zones and placed sounds. A stand-in keeps the size of the data it
// was loaded from and answers the map core's per-frame and query calls as an
// empty part would (no props, nothing in the way). Each part's module
// replaces its stand-in in the part table.
#pragma once

struct MapStandIn {
    unsigned part;
    unsigned dataBytes;  // 0 when created without data
};

MapStandIn* MapStandInCreate(unsigned part);
MapStandIn* MapStandInLoad(unsigned part, unsigned dataLength, const void* data);
void MapStandInDestroy(MapStandIn* standIn);
