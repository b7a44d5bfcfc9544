#include "engine/map/mapstandin.h"

#include "base/os/win32/core/ederror.h"
#include "engine/map/mapwater.h"

MapStandIn* MapStandInCreate(unsigned part) {
    return new MapStandIn{part, 0, false};
}

MapStandIn* MapStandInLoad(unsigned part, unsigned dataLength, const void*) {
    return new MapStandIn{part, dataLength, false};
}

void MapStandInEnvUpdate(MapStandIn* environment, MapWater* water, float elapsed, const float target[3]) {
    ASSERT(environment);
    MapWaterParams params = {};
    params.level = MAP_STANDIN_WATER_LEVEL;
    params.radius = 33941.0f;
    params.direction[0] = 1;
    const float sun[3] = {0, 0, 1};
    const uint8_t white[3] = {255, 255, 255};
    MapWaterFrame(water, elapsed, target, sun, white, params, &environment->waterReflects);
}

void MapStandInDestroy(MapStandIn* standIn) {
    ASSERT(standIn);
    delete standIn;
}
