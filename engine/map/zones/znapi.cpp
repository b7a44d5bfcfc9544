// The zones object of a map: made empty, from the bloated chunk or for a
// bloat, the terrain and the switches the map hands it, and its end.
#include "engine/map/zones/znint.h"

namespace {

unsigned s_detail = 1;

}  // namespace

Zones* ZnZonesCreate(const float mapRect[4], uint32_t mapFlags, bool rendering) {
    Zones* zones = new Zones;
    for (unsigned i = 0; i < 4; ++i)
        zones->mapRect[i] = mapRect[i];
    zones->mapFlags = mapFlags;
    zones->detail = s_detail;
    zones->rendering = rendering;
    ZnDefTableInit(&zones->defs, zones->detail);
    ZnZoneTableInit(&zones->table, mapRect, rendering);
    if (rendering)
        ZnLevelsInit(zones);
    return zones;
}

void ZnZonesDestroy(Zones* zones) {
    if (zones->rendering)
        ZnLevelsDestroy(zones);
    ZnSetPlacementExport(zones, nullptr, false);
    ZnZoneTableDestroy(&zones->table);
    ZnDefTableDestroy(&zones->defs);
    ZnModelCacheDestroy(&zones->cache);
    delete zones;
}

Zones* ZnCreateDefault(const float mapRect[4], uint32_t mapFlags) {
    return ZnZonesCreate(mapRect, mapFlags, true);
}

void ZnDestroy(Zones* zones) {
    ASSERT_TEXT(zones, "zones");
    ZnZonesDestroy(zones);
}

void ZnSetTerrain(Zones* zones, Terrain* terrain) {
    ASSERT_TEXT(zones, "zones");
    zones->terrain = terrain;
}

void ZnSetOcclusionFade(Zones* zones, bool on) {
    ASSERT_TEXT(zones, "zones");
    zones->occlusionFade = on;
}

void ZnSetDetail(unsigned detail) {
    s_detail = detail ? detail : 1;
}
