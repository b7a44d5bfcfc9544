/*
 * Allocates and frees small records that keep a part's number and data size, but none of the data.
 */
#include "engine/map/mapstandin.h"

#include "base/os/win32/core/ederror.h"

MapStandIn* MapStandInCreate(unsigned part) {
    return new MapStandIn{part, 0};
}

MapStandIn* MapStandInLoad(unsigned part, unsigned dataLength, const void*) {
    return new MapStandIn{part, dataLength};
}

void MapStandInDestroy(MapStandIn* standIn) {
    ASSERT(standIn);
    delete standIn;
}
