// Occluders (map part "Occluders", chunk "BCUF"): large invisible
// quadrilaterals the map's designers placed inside walls, cliffs and
// buildings. Each frame the map collects those near the eye and hands them to
// the graphics layer (GrTransformSetOccluders), which culls what they hide.
#pragma once

#include "base/rtl/array.h"
#include "engine/gr/grmatrix.h"
#include "engine/gr/grmodel.h"

struct MapOccluders;

const unsigned MAP_OCCLUDER_VERTICES = 4;
const float MAP_OCCLUDER_SEARCH_RADIUS = 20000.0f;
// A chunk's occluders past this many are left out with a log line: each
// costs every model near the eye five plane tests, and the tree's insert
// grows with the square of occluders that share a centre.
const unsigned MAP_OCCLUDERS_MAX = 4096;

MapOccluders* MapOccludersCreateDefault();
// The chunk's occluders; null for a damaged chunk. Occluders of another
// vertex count than 4, or with vertices that are not numbers, are left out
// with a log line: the culling takes quadrilaterals.
MapOccluders* MapOccludersLoad(unsigned dataLength, const void* data, const wchar_t* names);
void MapOccludersDestroy(MapOccluders* part);
// Returns the new occluder's index; the search tree is built again at the next query.
unsigned MapOccludersAdd(MapOccluders* part, const TArray<Coord3f>& vertices, unsigned id);
// The occluders whose centre lies within 20000 units of the eye: count gets
// their number and their vertices are appended to points in the order found.
void MapOccludersCollect(MapOccluders* part, const float eye[3], TArray<Coord3f>* points, unsigned* count);
// Their debug models, while the part's debug flag is set (nothing sets it in the client).
void MapOccludersDebugRender(const MapOccluders* part, TArray<HGrModel>* models);
// The map's switch of the occluders' display: only a log line in the client.
void MapOccludersDrawDebug(MapOccluders* part);

unsigned MapOccludersGetCount(const MapOccluders* part);
