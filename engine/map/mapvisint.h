// The visibility module's state, shared by its files: the height grid and
// its chunk cache, the rays' bit grids and the published levels.
#pragma once

#include "engine/map/mapvis.h"

const unsigned MAP_CX_PADDED = MAP_CX_DWORDS * 32;  // 416
const unsigned MAP_CHUNK_SIZE = 32;                  // tiles a chunk side
const unsigned CAMERA_CHUNK_X = 12, CAMERA_CHUNK_Y = 12;
const unsigned MAP_WINDOW_CHUNKS = 25;
const unsigned MAP_VIS_CACHE_CHUNKS = 26;  // a side of the chunk cache
const float MAP_VIS_WALL = -3.4028235e38f;  // outside the terrain: an unclimbable wall

struct MapVisCacheEntry {
    MapVisHeight cells[MAP_VIS_CHUNK_CELLS];  // row by row
    float chunkMin;
    bool valid;
    int x, y;
};

struct MapVisTileRect {
    int x0, y0, x1, y1;
};

struct MapVisState {
    int origin[2] = {};  // tiles
    float originWorld[2] = {};
    MapVisTileRect intersection = {};
    unsigned cameraBlock[2] = {};
    float cellMargin = MAP_VIS_DEFAULT_CELL_MARGIN;
    bool useVisData = true;
    float heightMin;  // +infinity when reset
    float eyeHeight;  // +infinity when reset
    float heightCeiling = 0;
    float waterLevel = 0;
    unsigned chunkReads = 0;
    MapVisHeight heightGrid[MAP_CY][MAP_CX_PADDED];
    MapVisCacheEntry chunkCache[MAP_VIS_CACHE_CHUNKS][MAP_VIS_CACHE_CHUNKS];
    uint32_t visBits[MAP_VIS_TYPES][MAP_CY][MAP_CX_DWORDS];
    TArray<uint32_t> level[MAP_VIS_TYPES][MAP_VIS_MIP_LEVELS];
    uint16_t pairOr[65536];
};

// The one state, initialised with the program's statics.
MapVisState& MapVisGetState();

// The rays: both bit grids from the height grid and the eye (mapvissweep).
void MapVisSweep();
// The levels of both types from the bit grids and the view frustum (mapvislevels).
void MapVisBuildLevels();
// The level sizes checked and the pair table filled, once.
void MapVisInitLevels();
