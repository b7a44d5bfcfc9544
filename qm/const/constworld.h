// The worlds and their world maps: each world's record compiled in, the
// archive files of its world-map chunk images game content from the constant
// tables' file (none until it names them).
#pragma once

#include <cstdint>

const unsigned CONST_WORLDS = 9;

struct ConstWorldData {
    uint32_t unused;
    uint32_t chunkCX, chunkCY;          // world-map chunks of 512 x 512 texels
    uint32_t parchmentCX, parchmentCY;  // parchment tiles
    uint32_t parchmentTexels;
    uint32_t satelliteCX, satelliteCY;  // satellite tiles
    int32_t dataRect[4];                // x0, y0, x1, y1
};

// The record of a world below CONST_WORLDS (asserted).
const ConstWorldData& ConstWorldGetData(unsigned world);
// The archive file of a world-map chunk image (column, row from the lowest),
// or 0: none outside the world's chunks, for a world the file names no
// chunks of, and in worlds 7 and 8.
uint32_t ConstWorldMapGetChunkFile(unsigned world, int32_t column, int32_t row);
