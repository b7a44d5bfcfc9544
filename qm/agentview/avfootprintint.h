// What the footprint module's files share, and what its tests read.
#pragma once

#include <cstdint>

#include "base/rtl/array.h"
#include "engine/gr/grdyn.h"
#include "qm/agentview/avfootprint.h"

// A vertex of the print being built: position and atlas coordinates.
struct AvPrintVertex {
    float x, y, z, u, v;
};

struct AvPrintPlace {
    Coord3f foot;
    Coord3f forward;  // unit, along the ground
    Coord3f normal;   // the ground's, unit
    float scale;
    unsigned kind;  // below AV_PRINT_KINDS
    unsigned row;   // of the atlas: 0 or 1
};

// The most vertices one print may take: a chunk's ring must hold one more.
const unsigned AV_PRINT_MAX_VERTICES = AV_PRINT_CHUNK_VERTICES - 1;

// The print's vertices and the fan triangles of its pieces (indices counted
// from base), its texture's tangent and bitangent. False when it would take
// more than AV_PRINT_MAX_VERTICES vertices: a print that large is not laid.
bool AvFootprintBuild(const AvPrintPlace& place, unsigned base, TArray<AvPrintVertex>* vertices,
                      TArray<uint16_t>* indices, Coord3f* tangent, Coord3f* bitangent);
void AvFootprintBuildFree();

// Where a print's vertex lies: one unit above the terrain at (x, y).
float AvFootprintGroundZ(float x, float y);

// The shaded path's material: the atlas blended onto the frame doubled, by
// an opacity that grows with the print's tangent (its strength).
const TArray<uint8_t>& AvFootprintShadedImage();

// What the tests read of a chunk.
struct AvPrintChunkState {
    HGrDynaset geometry;
    HGrModel model;
    unsigned prints;
    unsigned vertexCount, vertexIndex, indexCount, freeVertices;
    float lowestZ, highestZ;
};
bool AvFootprintGetChunk(int cx, int cy, AvPrintChunkState* state);
unsigned AvFootprintChunkCount();
bool AvFootprintIsShaded();
