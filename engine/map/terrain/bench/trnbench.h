// The terrain's benchmarks, run one after the other by one program, and the
// generated ground they share.
#pragma once

#include <cmath>

#include "engine/map/terrain/trnint.h"

// Each returns non-zero when its goal was missed.
int BenchUpdate();
int BenchQueries();

// Rolling hills with ridges: a sum of waves of decreasing length.
inline float GeneratedHeight(unsigned x, unsigned y) {
    const float fx = (float)x, fy = (float)y;
    return -800.0f * sinf(fx * 0.011f) * cosf(fy * 0.013f) - 240.0f * sinf(fx * 0.071f + fy * 0.053f) -
           60.0f * cosf(fx * 0.31f - fy * 0.27f);
}

// A square terrain of that many tiles a side over (0, 0), with those heights.
inline Terrain* GeneratedTerrain(unsigned tiles) {
    const float side = TRN_XY_DIST * (float)tiles;
    Terrain* terrain = TrnCreateDefault({0, 0, side, side}, 0);
    for (unsigned y = 0; y <= tiles; ++y)
        for (unsigned x = 0; x <= tiles; ++x)
            *terrain->mapMgr.heights.Cell(x, y) = GeneratedHeight(x, y);
    TrnComputeChunkRanges(terrain, {0, 0, terrain->chunkDims.x, terrain->chunkDims.y});
    return terrain;
}
