// A round footprint against the ground's triangles, shared by the altitude
// and normal queries: which tiles it may touch and whether (and how high) it
// touches a triangle.
#pragma once

#include "engine/map/terrain/trnquery.h"

struct Terrain;

namespace ITerrain {

// What TriCircle gathers.
const unsigned CIRCLE_ALTITUDE = 1;  // the smallest height touched
const unsigned CIRCLE_NORMAL = 2;    // the sum of the touched triangles' unit normals

// The tiles (end exclusive) under the circle's square clipped to the map;
// false when the square misses the terrain. The radius must not be 0.
bool CircleTileRect(const Terrain* terrain, const TrnCircle& circle, TrnCoordRect* tiles);

// Triangle p0, p1, p2 (x, y relative to the circle's centre, z the height)
// against a circle of squared radius r2 about the origin: true when they
// touch, then lowering *altitude and adding to normal as the flags ask.
bool TriCircle(const float p0[3], const float p1[3], const float p2[3], float r2, unsigned flags, float* altitude,
               float normal[3]);

// The tiles' triangles on the full-resolution heightfield against the circle
// (its radius not 0), as TriCircle.
bool TilesCircle(const Terrain* terrain, const TrnCoordRect& tiles, const TrnCircle& circle, unsigned flags,
                 float* altitude, float normal[3]);

// The circle of an altitude query, its radius (at least 0) raised to 1, and
// its tiles; false when it misses the terrain.
bool AltitudeFootprint(const Terrain* terrain, const TrnCircle& circle, TrnCircle* raised, TrnCoordRect* tiles);

// An altitude query's answer from the lowest height found: with
// TRN_CREATE_SELECT_HEIGHT_ZERO ground below height 0 (or none) reads as
// altitude 0 with normal (0, 0, -1) (normal may be null) and result 1; else
// an untouched footprint gives altitude 0 and result 0.
int AltitudeResult(const Terrain* terrain, bool touched, float low, float* altitude, float normal[3]);

// The part t0 .. t1 of the segment a + t d (t in 0..1) inside the square
// low .. high, clipped against its x and y slabs; false when it misses.
bool ClipSegment(const float a[2], const float d[2], const float low[2], const float high[2], float* t0, float* t1);

// Free the queries' scratch.
void GeometryShutdown();
void LineShutdown();

}  // namespace ITerrain
