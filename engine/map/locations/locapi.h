// The locations part of a map: two lists of spots on the ground, each a
// position, a value and a heading. The map core only keeps them.
#pragma once

#include <cstdint>

#include "base/rtl/array.h"

struct MapLocation {
    float x, y;
    float value;
    float angle;  // radians
};
static_assert(sizeof(MapLocation) == 16);

const unsigned MAP_LOCATION_LISTS = 2;

struct MapLocations {
    TArray<MapLocation> lists[MAP_LOCATION_LISTS]{TArray<MapLocation>(16), TArray<MapLocation>(16)};
};

MapLocations* LocCreateDefault();
// The lists of a loaded (bloated) chunk; null when the chunk is damaged.
MapLocations* LocImport(unsigned dataLength, const void* data);
// Appends the loaded form of a stored (stripped) chunk to out; false when the
// stored chunk is damaged (out may then hold part of it).
bool LocBloat(unsigned dataLength, const void* data, TArray<uint8_t>* out);
void LocDestroy(MapLocations* locations);
