// A chunk's vertex data: the 33 x 33 standard vertices in the order in which
// every coarser mesh uses a prefix, the vertex normal rule, and the peak
// field (each box's highest vertex) with the chunk's height range.
#pragma once

#include "engine/map/terrain/terrain.h"

namespace ITerrain {

struct Chunk;
struct UpdateState;

// Chunk-wide texture coordinate of vertex column or row i (0 .. 32), inset
// by half a texel of a 1024-texel texture.
float LodTexCoord(unsigned i);
// The normal of terrain vertex (x, y), not normalised, pointing up (-z):
// neighbours beyond the terrain stand in for by the vertex itself.
void VertexNormal(const Terrain* terrain, unsigned x, unsigned y, float normal[3]);
// Fills the update's vertex template for chunk coord unless it holds it.
void BuildLodVertices(UpdateState* update, const Terrain* terrain, TrnCoord coord);
// Writes the chunk's peak field and height range.
void ComputePeakField(const Terrain* terrain, Chunk* chunk);

}  // namespace ITerrain
