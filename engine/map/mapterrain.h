// What the map asks of the terrain beyond its own interface so far: the
// ground height and normal under a point, rays and segments against the
// heightfield. Each tile is two planar
// triangles split from its top-right to its bottom-left corner. The
// terrain's own queries replace these.
#pragma once

struct Terrain;

// The height (z) at (x, y) and the unit normal there; false off the terrain.
bool MapTrnAltitude(const Terrain* terrain, float x, float y, float* altitude, float normal[3]);
// The first point where the ray meets the ground within *distance, which is
// shortened to it.
bool MapTrnIntersect(const Terrain* terrain, const float origin[3], const float direction[3], float* distance);
// The tile under (x, y); false off the terrain.
bool MapTrnTileCoord(const Terrain* terrain, float x, float y, unsigned* tileX, unsigned* tileY);
