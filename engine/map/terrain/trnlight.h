// Light intensity of the terrain's vertices: how much the sun lights the
// ground there, one byte, 255 fully lit.
#pragma once

#include <cstdint>

#include "base/rtl/array.h"

struct Terrain;
struct TrnCoord;

// From the heights of a vertex and of its neighbours left, right, up (the row
// before) and down; lightDir = (cos e, 0, sin e) for sun elevation e.
uint8_t TrnVertexIntensity(float h, float hl, float hr, float hu, float hd, const float lightDir[3]);

// The intensities of a width x height vertex grid (multiples of 32) of
// row-major heights, neighbours outside the grid taking the vertex's own
// height, appended to output chunk by chunk (32 rows of 32 bytes each).
void TrnComputeIntensity(unsigned width, unsigned height, const float* heights, const float lightDir[3],
                         TArray<uint8_t>* output);

// Recomputes the intensities of chunk coord's 33 x 33 vertices (clipped to the
// vertex grid) from the current heights and sun.
void TrnRefreshChunkIntensity(Terrain* terrain, TrnCoord chunk);
