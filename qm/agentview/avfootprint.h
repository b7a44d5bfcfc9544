// Footprints: one textured print per foot strike, laid on the terrain and cut
// along its triangles so that it hugs the ground. The prints of one terrain
// chunk share one dynamic geometry of at most AV_PRINT_CHUNK_VERTICES
// vertices; once it is full the oldest prints are overwritten. The 3 x 3
// chunks around the camera eye are drawn, and the least recently drawn chunk
// goes when there are too many. Game thread only; a map must be loaded.
#pragma once

#include <cstdint>

#include "base/rtl/array.h"
#include "engine/agent/agent.h"
#include "engine/gr/grmatrix.h"
#include "engine/gr/grmodel.h"

const float AV_PRINT_CHUNK_SIZE = 3072;  // world units, a terrain chunk
const unsigned AV_PRINT_CHUNK_VERTICES = 512;
const unsigned AV_PRINT_CHUNKS = 256;
const float AV_PRINT_MIN_STEP = 3;  // from the last accepted strike of any agent

// Print kinds: the foot (0 or 1) of the first style, 2 + the foot of the second.
const unsigned AV_PRINT_KINDS = 4;

void AvFootprintInit();
void AvFootprintDestroy();

// A foot strike: the agent's map point (its plane decides whether prints are
// possible), the foot's world position, the agent's 2D facing and its model's
// scale.
void AvFootprintAdd(const AgentPoint& point, Coord3f foot, const float facing[2], float scale, unsigned kind);
// Every frame: the models of the chunks around the eye take the current
// camera and are appended; the chunks keep the references.
void AvFootprintCollect(TArray<HGrModel>* models);

// x and y of the point and the ground's altitude there on the plane.
void AvGroundPoint(Coord3f* out, const float point[2], uint32_t plane);
