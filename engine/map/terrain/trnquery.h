// Queries the map core puts to the terrain: coordinate conversions between the
// world and the vertex grid, the ground height and normal under a point or a
// round footprint, and segments and rays against the ground.
//
// Heights grow downward, so "the highest ground" is the smallest height value
// and every normal returned points up (negative z). These queries work on the
// full-resolution heightfield: each tile is the two triangles (c00, c10, c01)
// and (c10, c11, c01), its diagonal running from the top-right corner to the
// bottom-left one.
#pragma once

#include "base/rtl/handle.h"
#include "engine/map/terrain/terrain.h"

HANDLE_DECLARE(HGrGeoset);

struct TrnCircle {
    float x, y;
    float radius;
};

enum ETrnElement {
    TRN_ELEMENT_CHUNK = 0,
    TRN_ELEMENT_TILE = 1,
};

// The world size of a chunk (3072 x 3072) or a tile (96 x 96).
void TrnGetElementSize(float outSize[2], unsigned element);

// Every vertex: (0, 0, dims.x + 1, dims.y + 1).
void TrnGetFullVertexRect(TrnCoordRect* outRect, const Terrain* terrain);

// The vertex nearest a world point; 0 when the point lies half a tile or more
// outside the terrain on any side.
int TrnQueryTileCoord(const Terrain* terrain, const float point[2], TrnCoord* coord);

// The vertices of a world rectangle whose centre is snapped to the vertex
// lattice, its size kept, then clipped to the terrain; with an alignment above
// 1 (a power of two) the rectangle grows outward to multiples of it and ends
// at dims. outCentre gets the vertex of the snapped centre (clamped to the
// grid) and outSize the snapped rectangle's vertex counts before clipping;
// both may be null. 1 when the rectangle is not empty.
int TrnGetVertexRect(const Terrain* terrain, const TrnRect& worldRect, unsigned alignment, TrnCoordRect* vertexRect,
                     TrnCoord* outCentre, TrnCoord* outSize);

// 1 when the light map marks the ground point fully dark (alpha 255); 0
// outside the terrain and where the chunk has no light texture yet.
int TrnGetLightAt(Terrain* terrain, const float point[2]);

// The highest ground (smallest height) under a circle, radii below 1 read as
// 1, and the normalised sum of the touched triangles' normals (normal may be
// null). 0, with altitude 0 and normal (0, 0, 0), when the circle misses the
// terrain. With TRN_CREATE_SELECT_HEIGHT_ZERO, ground below height 0 answers
// altitude 0 and normal (0, 0, -1).
int TrnQueryAltitude(const Terrain* terrain, const TrnCircle& circle, float* altitude, float normal[3]);

// As TrnQueryAltitude (without the normal) on the mesh as drawn: a resident
// chunk is first built if it has not been, whole boxes inside the circle
// answer with their highest vertex, the leaf boxes with the triangles drawn
// for them; chunks that are not resident answer on the heightfield.
int TrnQueryMeshAltitude(Terrain* terrain, const TrnCircle& circle, float* altitude);

// The triangles under a circle or a convex quadrilateral (corners clockwise,
// y up) as drawn, in chunks of the resident window, as a geoset of world
// positions, three a triangle. geoset and signature are the caller's, passed
// back each time: while the triangles stay the same the geoset is kept
// (changed 0); otherwise the old one is closed and a new one made (changed
// 1), or none when no triangle is under the footprint. A radius of 0 covers
// nothing.
void TrnGetCircleGeometry(Terrain* terrain, const TrnCircle& circle, HGrGeoset* geoset, uint32_t* signature,
                          int* changed);
void TrnGetRectGeometry(Terrain* terrain, const float corners[4][2], HGrGeoset* geoset, uint32_t* signature,
                        int* changed);

// The ground's profile under the line from-to as drawn: its start (at the
// mesh altitude), a point wherever it crosses an edge of a triangle drawn in a
// resident chunk (with the edge's height there) and its end when that lies in
// one, in order, points within 0.1 of the next merged. Chunks that are not
// resident give nothing. Fewer than two points become from and to at height 0
// and the answer is 0; 1 when the points are the ground's.
struct TrnLinePoint {
    float x, y, z;
};
int TrnQueryLine(Terrain* terrain, const float from[2], const float to[2], TArray<TrnLinePoint>* lineVertices);

// The normal of the tile triangle under a point; points outside the terrain
// take the nearest border tile's. A point on the diagonal takes the upper-left
// triangle's.
void TrnQueryNormal(const Terrain* terrain, const float point[2], float normal[3]);

// A normal smoothed over the circle: the vertex normals inside it, weighted by
// 1 - d^2 / r^2, border vertices left out. Radii below one tile give the point
// normal at the centre; a circle reaching no usable vertex answers straight up.
void TrnQueryAreaNormal(const Terrain* terrain, const TrnCircle& circle, float normal[3]);

// The ray from origin along a unit direction, at most *distance long (cut at
// TRN_RAY_MAX): 1 with *distance set to the first hit, else 0 with it unchanged.
const float TRN_RAY_MAX = 40000.0f;
int TrnQueryIntersect(const Terrain* terrain, const float origin[3], const float direction[3], float* distance);

// The segment from-to: 1 and the parameter (0..1) of its first hit, else 0 and
// t = 0. Ground is hit only from above; with TRN_CREATE_SELECT_HEIGHT_ZERO a
// floor at height 0 over the terrain is hit too.
int TrnQuerySegment(const Terrain* terrain, const float from[3], const float to[3], float* t);
