// Cube maps (map part "CubeMap", chunk "CUBE"): environment cube textures the
// map's designers sampled at a few points (probes). Reflective materials ask
// for the texture of the probe nearest to them; one probe may serve as the
// map's general cube map.
#pragma once

#include "base/rtl/array.h"
#include "engine/gr/grtexcube.h"

struct MapCubeMaps;

const uint32_t MAP_CUBEMAP_FLAG_GENERAL = 0x1;  // the probe may serve as the cube map of kind 1
const uint32_t MAP_CUBEMAP_DEFAULT_COLOR = 0xFF808080;
const uint32_t MAP_CUBEMAP_BAD_IMAGE_COLOR = 0xFFFFFFFF;
// A chunk's probes past this many are left out with a log line: each holds
// a cube texture, and every reflective model's query walks them all.
const unsigned MAP_CUBEMAP_PROBES_MAX = 1024;

MapCubeMaps* MapCubeMapsCreateDefault();
// Null for a damaged chunk. A probe whose image is no cube texture gets a
// solid white one, with a log line.
MapCubeMaps* MapCubeMapsLoad(unsigned dataLength, const void* data, const wchar_t* names);
void MapCubeMapsDestroy(MapCubeMaps* part);
// The texture of the probe nearest the point (the first of equal distances),
// kept by the part; without probes a grey cube made on first use.
HGrTextureCube MapCubeMapsGetNearest(MapCubeMaps* part, const float point[3]);
// For kind 1 a new handle of the first probe's texture when that probe is
// flagged for it; null otherwise (and for no part).
HGrTextureCube MapCubeMapsGetTexture(const MapCubeMaps* part, unsigned kind);

unsigned MapCubeMapsGetCount(const MapCubeMaps* part);
