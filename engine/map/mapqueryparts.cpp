// The map's accessors of its smaller parts: water, cube maps and occluders.
#include "engine/map/cubemap/cubemapapi.h"
#include "engine/map/map.h"
#include "engine/map/mapint.h"
#include "engine/map/mapwater.h"
#include "engine/map/occluders/occludersapi.h"

float MapGetWaterHeight() {
    const Map* map = MapGet();
    ASSERT_TEXT(map, "map");
    return MapWaterGetHeight(map->water);
}

HGrTextureCube MapGetNearestCubeMap(const float point[3]) {
    Map* map = MapGet();
    ASSERT_TEXT(map, "map");
    return MapCubeMapsGetNearest(map->cubeMap, point);
}

HGrTexture MapCubeMapHandle(const float point[3]) {
    // Cube and flat textures share their handles' object and key.
    return HandleFromRec<HGrTexture>(HandleDuplicate(HandleToRec(MapGetNearestCubeMap(point))));
}

HGrTextureCube MapGetCubeMapTexture(unsigned kind) {
    const Map* map = MapGet();
    return map ? MapCubeMapsGetTexture(map->cubeMap, kind) : nullptr;
}

void MapOccludersDrawDebug() {
    Map* map = MapGet();
    ASSERT_TEXT(map, "map");
    MapOccludersDrawDebug(map->occluders);
}
