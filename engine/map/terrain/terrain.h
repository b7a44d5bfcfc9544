// The terrain: the heightfield ground of a map. The map core creates one per
// loaded map from the map file's terrain data (TrnImport) or as a flat
// placeholder (TrnCreateDefault), hands it to every terrain operation and
// frees it with TrnDestroy.
//
// World axes: x and y on the ground, z grows downward (a smaller height is
// higher ground). A tile is 96 x 96 units, a chunk 32 x 32 tiles. Tile columns
// run from the map rectangle's x0 rightward, tile rows from its y1 downward;
// heights lie at the tile corners (vertices 0..dims in each direction).
#pragma once

#include <cstdint>

#include "base/rtl/array.h"
#include "engine/gr/grmodel.h"
#include "engine/map/terrain/trnshadow.h"

struct MsProgress;
struct Terrain;

const float TRN_XY_DIST = 96.0f;           // tile side in world units
const unsigned TRN_MAX_DEFAULT_DIMS = 4096;  // tiles per side of a default terrain

// Creation flags given by the map loader.
const unsigned TRN_CREATE_SELECT_HEIGHT_ZERO = 0x1;  // heights above 0 read as 0 (altitude query)
const unsigned TRN_CREATE_SHINE_TEXTURE = 0x8;       // the first dependency name is the shine texture
const unsigned TRN_CREATE_ALT_MATERIALS = 0x20;      // the texturing's alternate compiled materials

struct TrnRect {
    float x0, y0, x1, y1;
};

// Vertex or chunk rectangle, end exclusive.
struct TrnCoordRect {
    unsigned x0, y0, x1, y1;
};

struct TrnCoord {
    unsigned x, y;
};

// ---------------------------------------------------------------------------
// Creation and destruction.

// A flat terrain (height -100, texture 0) covering the rectangle rounded to
// whole chunks, its top-left corner kept; null, with a log line, for a
// rectangle wider or taller than 4096 tiles.
Terrain* TrnCreateDefault(const TrnRect& mapRect, unsigned createFlags);

// A terrain from its bloated data. deps holds the texture file names that
// travel with the data: zero-terminated strings ending with an empty one. Null,
// with the log line "Terrain: Failed to import data.", when the data is damaged.
Terrain* TrnImport(const TrnRect& mapRect, unsigned createFlags, unsigned bloatDataLength, const void* bloatData,
                   const wchar_t* deps, MsProgress* progress);

// Expands stripped terrain data into the bloated form appended to buffer.
// False when the stripped data is damaged or does not fit mapRect; the buffer
// keeps what was appended.
bool TrnBloat(const TrnRect& mapRect, unsigned stripDataLength, const void* stripData, MsProgress* progress,
              TArray<uint8_t>* buffer);

void TrnDestroy(Terrain* terrain);

// ---------------------------------------------------------------------------
// Accessors.

TrnCoord TrnGetDims(const Terrain* terrain);
TrnRect TrnGetMapRect(const Terrain* terrain);

// Cursors over the height grid (f32) and the texture grid (one byte per
// vertex) on a vertex rectangle, row by row.
void TrnHeightCursorInit(TBlockGridIter<float>* cursor, Terrain* terrain, const TrnCoordRect& rect);
void TrnTileCursorInit(TBlockGridIter<uint8_t>* cursor, Terrain* terrain, const TrnCoordRect& rect);
// The height of vertex (x, y), 0 <= x <= dims.x, 0 <= y <= dims.y.
float TrnGetHeight(const Terrain* terrain, unsigned x, unsigned y);
// The light intensity (255 fully lit) of vertex (x, y).
uint8_t TrnGetIntensity(const Terrain* terrain, unsigned x, unsigned y);

// The heights of vertices x < dims.x, y < dims.y, row by row.
void TrnGetHeightArray(const Terrain* terrain, TrnCoord* outDims, TArray<float>* outArray);

// The tile type (surface material in bits 0x3c, flags 0x2 and 0x40) of the
// texture painted at grid point coord.
unsigned TrnGetTileType(const Terrain* terrain, TrnCoord coord);
// One tile type per texture index.
const int32_t* TrnGetTileTypeTable(const Terrain* terrain, unsigned* outCount);

// The world box of chunk coord (x0, y0, z min, x1, y1, z max), with the
// chunk's height range; valid for chunks that are not resident.
void TrnGetChunkBounds(const Terrain* terrain, TrnCoord coord, float outBox[6]);
// Recomputes the height ranges of the chunks of a chunk rectangle.
void TrnComputeChunkRanges(Terrain* terrain, const TrnCoordRect& chunkRect);

// Decompresses chunk coord's shadow image (TRN_SHADOW_BYTES) into image;
// false when its code is damaged.
bool TrnGetChunkShadow(const Terrain* terrain, TrnCoord coord, uint8_t* image);
// The chunk's 128-byte tile mask.
const uint8_t* TrnGetChunkShadowMask(const Terrain* terrain, TrnCoord coord);

// Flips the chunk-edge display: while set, the level of detail gives every
// chunk an edge-marker model.
void TrnToggleDebugModel(Terrain* terrain);
bool TrnGetDebugModel(const Terrain* terrain);

// ---------------------------------------------------------------------------
// The per-frame update: moves the window of resident chunks with the camera
// and, when runTasks is not 0, builds within the frame's budget.

const unsigned MAP_TERRAIN_BUDGETS = 3;

void TrnUpdate(Terrain* terrain, const float camera[3], const float target[3], int runTasks);
// Appends the render models of the built resident chunks (pass 0 the view,
// 1 the water reflection) that the map's visibility lets be seen (every
// chunk, where the map publishes none).
void TrnGetRenderModels(Terrain* terrain, unsigned pass, TArray<HGrModel>* models);
// The standing budget: 0 normal, 1 more, 2 unlimited.
void TrnSetBudget(Terrain* terrain, unsigned budget);
void TrnEnableUpdates(Terrain* terrain, int enable);
// The window radius factor of every terrain, 1 or 2 (0 means 1); from the next window move.
void TrnSetDetail(unsigned detail);
// The resident window (end exclusive).
TrnCoordRect TrnGetWindow(const Terrain* terrain);

// ---------------------------------------------------------------------------
// Lighting of the texturing: levels, sun elevation (radians, 0..pi/2) and the
// RGB565 shade colour of the light textures.

void TrnSetAmbient(Terrain* terrain, float ambient);
void TrnSetDiffuse(Terrain* terrain, float diffuse);
void TrnSetLightElevation(Terrain* terrain, float elevation);
void TrnSetShadeColor(Terrain* terrain, unsigned rgb565);
// From 8-bit channels, dimmed so that no channel passes 0.15 of full.
void TrnSetShadeColorRgb(Terrain* terrain, uint8_t blue, uint8_t green, uint8_t red);
