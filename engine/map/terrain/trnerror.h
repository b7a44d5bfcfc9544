// A chunk's error field: per quadtree node of levels 0 to 4 (blocks of 32 down
// to 2 tiles), how far the block's heights lie from the two triangles spanned
// by its corners. The level of detail simplifies a chunk by it.
#pragma once

#include <cstdint>

#include "engine/map/terrain/trntables.h"

struct Terrain;
struct TrnCoord;

// Writes the 341 node errors (0 .. 255) of chunk coord.
void TrnComputeErrorField(const Terrain* terrain, TrnCoord chunk, uint8_t field[TRN_QT_SPLITTABLE]);
