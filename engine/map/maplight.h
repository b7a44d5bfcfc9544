// The map's placed lights (part "Light"): point lights in the world, each a
// light of the graphics layer's default zone for as long as the map is loaded.
#pragma once

#include <cstdint>

#include "base/rtl/array.h"
#include "engine/gr/grlight.h"

struct MapLight {
    float x, y, z;
    uint32_t color;  // 0x00RRGGBB
    float intensity;
    float nearDist, farDist;
};

struct MapLights {
    TArray<MapLight> records{9};
    TArray<HGrLight> lights{64};
};

MapLights* MapLightsCreate();
// Adds every light of the chunk; false, adding none, for a bad header or a
// chunk shorter than its count says.
bool MapLightsImport(MapLights* lights, unsigned dataLength, const void* data);
// Appends the record with its graphics light; answers its index.
unsigned MapLightsAdd(MapLights* lights, const MapLight& record);
// Nothing for null.
void MapLightsDestroy(MapLights* lights);
