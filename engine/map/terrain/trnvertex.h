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
// Fills the update's high-detail vertices for chunk coord: tiles row by
// row, per tile its corners (x, y), (x + 1, y), (x, y + 1), (x + 1, y + 1).
// The blending-layer coordinates are left at 0 for the texturing.
void BuildHiresVertices(UpdateState* update, const Terrain* terrain, TrnCoord coord);
// The high-detail geoset's index list: two triangles per tile, about the
// diagonal from its top-right corner to its bottom-left, as the standard mesh.
const uint16_t* HiresIndices();
// Writes the chunk's peak field and height range.
void ComputePeakField(const Terrain* terrain, Chunk* chunk);

}  // namespace ITerrain
