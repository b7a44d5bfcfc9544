// The map's parameters (its rectangle, level and guid) and its mission data
// (start lists and the mission camera): two small parts every map carries.
#pragma once

#include <cstdint>

#include "base/rtl/array.h"

const float MAP_CHUNK_UNITS = 3072.0f;  // a terrain chunk's side in world units
// Chunks a side: the map's parts index their spatial partitions by fewer
// than 256 cells of half a chunk, which the terrain's 4096 tiles would pass.
const unsigned MAP_MAX_CHUNKS = 127;

const uint32_t MAP_FLAG_OVERBRIGHT = 0x20;  // level 3 or more
const unsigned MAP_LEVEL_SHIFT = 24;

struct MapParams {
    float x0, y0, x1, y1;
    uint32_t flags;  // the level in bits 24-31
    uint32_t guid[4];
};

inline unsigned MapParamsLevel(const MapParams& params) {
    return params.flags >> MAP_LEVEL_SHIFT;
}

// A rectangle of size (width, height) centred on the origin, the odd chunk on
// the positive side; level 3. The size must be whole chunks.
void MapParamsCreateDefault(MapParams* params, const float size[2]);
// The chunk of the Map Parameters part; the guid is unscrambled under
// filename. False for a damaged chunk or a rectangle that is inverted, empty,
// not whole chunks or larger than the terrain allows.
bool MapParamsLoad(MapParams* params, const wchar_t filename[], unsigned dataLength, const void* data);
// The key the guid words are stored XOR-ed with under a file name.
uint32_t MapParamsGuidKey(const wchar_t filename[]);

const unsigned MAP_MISSION_START_TYPES = 3;

struct MapMissionStart {
    float x, y;
    float angle;  // radians
    uint32_t value;
};

struct MapMission {
    TArray<MapMissionStart> starts[MAP_MISSION_START_TYPES];
    float eye[3];
    float target[3];
};

// One zeroed start of each type, the camera 7000 units above the origin.
void MapMissionCreateDefault(MapMission* mission);
// False only for a damaged header or camera: start lists that do not fit
// are left short.
bool MapMissionLoad(MapMission* mission, unsigned dataLength, const void* data);
