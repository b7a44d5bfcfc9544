// Level of detail of the terrain's chunks: the distance scale, the distance
// metric that picks a box size, and the per-chunk distance level that picks a
// chunk's representation and texture resolution.
#pragma once

#include <cstdint>

#include "base/rtl/array.h"
#include "engine/map/terrain/terrain.h"

struct Terrain;

// A larger scale gives finer detail: distances are divided by it (at least
// 0.1). The map preferences give 1.0 (normal) or 10.0 (high detail). With a
// terrain, its window is marked for a detail refresh.
void TrnChunkLodSetScale(Terrain* terrain, float scale);

namespace ITerrain {

struct Chunk;

// The largest metric the box selection floors.
const float LOD_METRIC_MAX = 4194303.0f;  // 0x3FFFFF

// About 1 / the last scale.
float LodFactor();
// The distance metric of a box corner seen from view, clamped to
// 0 .. LOD_METRIC_MAX so that a distant camera asks for the coarsest boxes.
float LodMetric(const float view[3], const float corner[3]);
// The box size (in tiles, a power of two) the metric asks for.
unsigned LodWantedSize(float metric);

// How UpdateDetailLevel's level change affects the chunk.
enum EDetailChange { DETAIL_SAME = 0, DETAIL_REPRESENTATION = 1, DETAIL_LEVEL = 2 };

// Sets the chunk's lodDistance, lodLevel (0 .. 3) and level flags from the
// camera's ground position.
int UpdateDetailLevel(Chunk* chunk, const Terrain* terrain, const float camera[2]);

}  // namespace ITerrain

namespace ITerrain {

struct Chunk;

// Selects the chunk's boxes for the view point (x, y, z) from the distance
// metric at its corners and its error field; queues it (and the built
// neighbours whose shared edges it touched) for triangulation in queue.
void UpdateLod(Chunk* chunk, const float view[3], TArray<TrnCoord>* queue);
// Takes the newest selection as the chunk's installed one.
void AcceptSelection(Chunk* chunk);
// The chunk's 16-bit index list over its standard vertices (in the order of
// the tables' vertex list), from its selection and its built neighbours':
// indices, indexCount, and vertexCount (the largest index + 1).
void BuildIndices(Chunk* chunk);
// Appends the triangles (three standard vertex indices each, clockwise) that
// the chunk's mesh draws for one of its leaf boxes.
void BoxTriangles(const Chunk* chunk, unsigned box, TArray<uint16_t>* out);
// Puts the chunk's pending geoset, texture and index list into its render
// model, making the model when both its geoset and texture are there.
void InstallModel(Chunk* chunk);
// Frees the mesh scratch.
void TrnMeshShutdown();

}  // namespace ITerrain
