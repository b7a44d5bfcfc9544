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
struct StitchEntry;

// Selects the chunk's boxes for the view point (x, y, z) from the distance
// metric at its corners and its error field; queues it (and the built
// neighbours whose shared edges it touched) for triangulation in queue.
void UpdateLod(Chunk* chunk, const float view[3], TArray<TrnCoord>* queue);
// Marks the chunk as awaiting triangulation and appends it to queue.
void QueueTriangulation(Chunk* chunk, TArray<TrnCoord>* queue);

// Builds the triangle tree of every leaf box of the chunk's newest selection,
// refined along the sides of finer boxes (its own and its built neighbours'),
// and takes that selection as the installed one. Splits made on the chunk's
// border are recorded for the neighbours there and their sends queued in
// sendQueue; neighbours that lost splits are queued for triangulation.
void Triangulate(Chunk* chunk, TrnCoord gridDims, TArray<TrnCoord>* queue, TArray<StitchEntry>* sendQueue);
// Refines receiver, the sender's neighbour toward direction, along the
// sender's splits for it.
void ApplyNeighbourSplits(Chunk* sender, Chunk* receiver, unsigned direction, TrnCoord gridDims,
                          TArray<StitchEntry>* sendQueue);
// Queues sends of the splits the chunk's neighbours hold for it (its
// triangle map was rebuilt).
void RequestNeighbourSplits(Chunk* chunk, TArray<StitchEntry>* sendQueue);
// The chunk's 16-bit index list over its standard vertices (in the order of
// the tables' vertex list), from the triangle trees of its leaf boxes:
// indices, indexCount, and vertexCount (the largest index + 1).
void BuildIndices(Chunk* chunk);
// Puts the chunk's pending geoset, texture and index list into its render
// model, making the model when both its geoset and texture are there; in the
// overlay display mode the model's texture transform lays the overlay over
// the whole terrain.
void InstallModel(Chunk* chunk, const Terrain* terrain);
// Frees the shared state of the chunks' level of detail: the split pool when
// no chunk holds lists, the pending list and the mesh scratch.
void TrnChunkLodShutdown();

}  // namespace ITerrain
