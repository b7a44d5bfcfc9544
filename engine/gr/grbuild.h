// Simple shapes as geosets in the 32-byte format position, normal, one
// texture set: boxes, capped cylinders, discs and axis-aligned quads.
#pragma once

#include "engine/gr/grgeo.h"
#include "engine/gr/grmodel.h"

// Texture modes of discs and quads.
const unsigned GR_BUILD_TEX_SIGNED = 0;  // coordinates in -1..1
const unsigned GR_BUILD_TEX_UNIT = 1;    // coordinates in 0..1

// The format every builder writes.
const uint32_t GR_BUILD_FVF = 0x105;

// 26 vertices, 48 indices; the sides wrap the texture once around.
HGrGeoset GrBuildBoxGeoset(Coord3f minPoint, Coord3f maxPoint);
// Axis along z through (cx, cy): 4n + 6 vertices, 12n indices.
HGrGeoset GrBuildCylinderGeoset(float cx, float cy, float radius, float z0, float z1, unsigned rings);
// Facing -z: n + 1 vertices, 3n indices.
HGrGeoset GrBuildDiscGeoset(Coord3f centre, float radius, unsigned rings, unsigned texMode);
// (x0, y0, x1, y1) at height z, facing -z: 4 vertices, 6 indices.
HGrGeoset GrBuildQuadGeoset(const float rect[4], float z, unsigned texMode);

// The same shapes as models of one submodel with the material; the model
// holds the only reference to its geoset. Null when the shape is refused.
// The disc also returns null when the material does not resolve.
HGrModel GrBuildDiscModel(Coord3f centre, float radius, unsigned rings, unsigned texMode, HGrMaterial material);
HGrModel GrBuildCylinderModel(float cx, float cy, float radius, float z0, float z1, unsigned rings,
                              HGrMaterial material);
HGrModel GrBuildQuadModel(const float rect[4], float z, unsigned texMode, HGrMaterial material);
