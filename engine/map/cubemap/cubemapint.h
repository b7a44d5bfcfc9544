// The cube maps' records, shared by the queries and the chunk reader.
#pragma once

#include "engine/map/cubemap/cubemapapi.h"

struct MapCubeMapProbe {
    float position[3];
    HGrTextureCube texture;  // owned
    uint32_t flags;
};

struct MapCubeMaps {
    TArray<MapCubeMapProbe> probes{12};
    HGrTextureCube defaultTexture = nullptr;
};
