// Terrain visibility: which parts of the ground around the camera can be
// seen at all. A coarse height grid of 400 x 400 cells (2 x 2 tiles each,
// 25 x 25 chunks) follows the camera, which always lies in its chunk 12 both
// ways; horizon rays cast from the camera to the grid's edge mark the cells
// they see, directly and as reflected in the water; the result is published
// as bit grids at five levels of coarseness (level l: one bit a square of
// 2^l x 2^l cells). Rows count from the window's northern edge, columns from
// its western one; heights are world z values, which grow downward.
// Process-wide state of the game thread.
#pragma once

#include <cstdint>

#include "base/rtl/array.h"
#include "engine/gr/grmodel.h"
#include "engine/map/services/msvis.h"

const unsigned MAP_VIS_MIP_LEVELS = MS_VIS_LEVELS;
enum EMapVisType : unsigned {
    MAP_VIS_TYPE_NORMAL = 0,
    MAP_VIS_TYPE_REFLECTION = 1,
    MAP_VIS_TYPES = MS_VIS_TYPES,
};

const unsigned MAP_CX = 400, MAP_CY = 400;  // cells of the window
const unsigned MAP_CX_DWORDS = 13;          // words a row of level 0 (416 cells)
const unsigned MAP_VIS_TILES_PER_BIT_XY = 2;
const unsigned BLOCKS_PER_CHUNK_X = 16, BLOCKS_PER_CHUNK_Y = 16;
const unsigned MAP_VIS_CHUNK_CELLS = BLOCKS_PER_CHUNK_X * BLOCKS_PER_CHUNK_Y;
const float MAP_VIS_DEFAULT_CELL_MARGIN = 240.0f;

// A cell's top (the smallest z of its vertices less the cell margin) and its
// bottom (the largest z).
struct MapVisHeight {
    float min;
    float max;
};

// Every chunk is read again, the eye and the lowest cell top are forgotten
// and the margin is the default. The map's load calls it.
void MapVisReset();
// Switches the use of the map's visibility heights on or off, then resets.
void MapVisDebugReset();
void MapVisSetCellMargin(float margin);

// The per-frame update from the eye; waterLevel is a z value like the
// heights. changed: the height grid was rebuilt or the rays cast again.
// reflectionVisible: some cell is seen in the water (level 4 of the
// reflected view is not empty). Needs a loaded map.
void MapVisUpdate(float x, float y, float z, float waterLevel, bool* changed, bool* reflectionVisible);
// Every bit of every level set: until the map has finished its first update.
void MapVisSetAllVisible();
// The first word of a level; end, when given, gets the word behind its last.
const uint32_t* MapVisGetLevelIndices(unsigned visType, unsigned level, const uint32_t** end);
// The window's north-west tile (column from the map's western edge, row from
// its northern one; multiples of 32, possibly negative) and the camera's cell.
void MapVisGetWindow(int originTile[2], unsigned cameraCell[2]);

// The debug display (map preference 0): an image of the window's ground
// dimmed where nothing is seen, and boxes over the cells near the camera.
void MapVisDebugBuild();
void MapVisDebugRenderImage(TArray<HGrModel>* models);
void MapVisDebugRenderBoxes(TArray<HGrModel>* models);
void MapVisDebugRelease();
