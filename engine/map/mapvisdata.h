// The map's visibility heights (map part "VisData", optional): per terrain
// chunk, cell tops that stand above the terrain (tall props, cliffs,
// buildings) for the visibility grid to raise its cells with. The block stays
// in its stored form and is decoded a chunk at a time as the grid reads it.
#pragma once

#include <cstdint>

#include "base/rtl/array.h"
#include "engine/map/mapvis.h"

struct MapParams;

struct MapVisData {
    unsigned chunksX, chunksY;
    TArray<uint8_t> heights;  // the data block: offset table, then the records
};

// The chunk, checked whole: its offset table, every record's stream and
// heights. Null for a damaged one, with a log line. Sets the visibility
// module's cell margin.
MapVisData* MapVisDataImport(const MapParams& params, unsigned dataLength, const void* data);
// Lowers the tops of the chunk's 256 cells (row by row) to the stored heights
// where those are higher; chunk y counts from the northern edge.
void MapVisDataApplyChunk(const MapVisData* visData, unsigned chunkX, unsigned chunkY, MapVisHeight cells[]);
void MapVisDataDestroy(MapVisData* visData);
