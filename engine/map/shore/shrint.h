// The shores' records, shared by their files: the chains as loaded, the
// grid of chunk cells around the camera and what each cell built.
#pragma once

#include "engine/gr/grmaterial.h"
#include "engine/map/shore/shrapi.h"

const float SHORE_CHUNK_UNITS = 3072.0f;
const unsigned SHORE_GRID_SIDE = 11;  // cells of the grid each way
const int SHORE_REACH = 5;            // chunks built on each side of the camera's
const uint32_t SHORE_MATERIAL_VALIDATE = 0x1, SHORE_MATERIAL_TWO_STAGES = 0x2;

struct ShoreChain {
    float waveFrequency = 0;  // waves per time unit; 0 for none
    float bounds[4] = {};     // min x, min y, max x, max y
    float heightOffset = 0;   // the line lies at heightOffset - 1 from the water
    bool loop = false;
    float innerAlpha = 1;
    unsigned textureSize[2] = {};  // 0 until first asked
    TArray<wchar_t> texture{64};
    TArray<float> points{64};  // x, y pairs

    unsigned PointCount() const { return points.Count() / 2; }
    const float* Point(unsigned i) const { return &points[2 * i]; }
};

struct ShoreCell {
    unsigned chains = 0;    // built into it
    TArray<float> periods;  // 1 / frequency (0 for none) of each built chain
    HGrModel modelA = nullptr, modelB = nullptr;
};

// Chunk rectangles, end exclusive.
struct ShoreRect {
    int x0, y0, x1, y1;
};

struct ShoreGrid {
    ShoreRect active = {0, 0, 0, 0};
    ShoreRect range = {0, 0, 0, 0};  // the map's chunks
    ShoreCell cells[SHORE_GRID_SIDE * SHORE_GRID_SIDE];
    int origin[2] = {0, 0};  // the chunk of cell (0, 0)
};

struct MapShore {
    TArray<ShoreChain*> chains{64};
    float camera[3];
    TArray<ShoreChain*> gathered{64};
    ShoreGrid grid;
    float time = 0;
    float lightDirection[3] = {0, 0, 0};
    uint8_t colour[3] = {255, 255, 255};  // blue, green, red
    float rect[4];
    uint32_t materialFlags = SHORE_MATERIAL_VALIDATE;
    TArray<HGrModel> renderList{64};
};

MapShore* IShoreCreate(const float rect[4]);
// The unit sum of the left perpendiculars of the segments around point i.
void ShoreChainNormal(const ShoreChain& chain, unsigned i, float normal[2]);
// The texture's size, read once; 128 x 128 (logged) for a file it cannot read.
void ShoreChainGetTextureDims(ShoreChain* chain, unsigned size[2]);
// The strip of the chain's segments that start inside the chunk rectangle,
// or null when none does.
HGrGeoset ShoreBuildStrip(const float rect[4], const ShoreChain& chain, const unsigned textureSize[2]);
// The cell of a chunk built again from the chains that reach into it.
void ShoreCellBuild(MapShore* part, ShoreCell* cell, int chunkX, int chunkY);
void ShoreCellFree(ShoreCell* cell);
// A layer's texture offset and alpha at wave phase c (0..1).
void ShoreCellSetWave(const MapShore* part, HGrModel model, unsigned index, float c, float u0);

// The grid around the camera (shrmap): moved when the camera changes chunk;
// the waves of every built cell; the models of the cells that may be seen,
// into the part's render list.
void ShoreMapSetCamera(MapShore* part, const float eye[3]);
void ShoreMapAnimate(MapShore* part, float elapsed, float waterHeight);
void ShoreMapCollectVisible(MapShore* part);
