// Stand-ins for the map parts whose modules are not in the tree yet: props,
// sight, zones, collision, water, environment, shores, placed sounds, cube
// maps, occluders, placed lights and visibility heights. A stand-in keeps the
// size of the data it was loaded from and answers the map core's per-frame
// and query calls as an empty part would (no props, no water, nothing in
// the way). Each part's module replaces its stand-in in the part table.
#pragma once

struct MapWater;

struct MapStandIn {
    unsigned part;
    unsigned dataBytes;  // 0 when created without data
    bool waterReflects;  // the environment's: what the water's frame said
};

MapStandIn* MapStandInCreate(unsigned part);
MapStandIn* MapStandInLoad(unsigned part, unsigned dataLength, const void* data);
void MapStandInDestroy(MapStandIn* standIn);

// The empty environment's frame: it drives the water, far below any ground,
// clear and not reflecting.
void MapStandInEnvUpdate(MapStandIn* environment, MapWater* water, float elapsed, const float target[3]);

// What the empty environment answers.
const float MAP_STANDIN_WATER_LEVEL = -1.0e6f;  // far below any ground: no water
const float MAP_STANDIN_VIEW_DISTANCE = 12000.0f;
const unsigned MAP_STANDIN_FOG_COLOR = 0x808080;
