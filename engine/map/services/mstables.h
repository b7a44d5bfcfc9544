// Constant tables the terrain reads, filled once by the map core while the
// program initialises its statics and only read afterwards.
#pragma once

#include <cstdint>

const unsigned MS_EDGE_COORDS = 33;    // one per vertex row or column of a chunk
const unsigned MS_BLOCK_RECIPROCALS = 256;
const unsigned MS_RANGE_ENTRIES = 440;

// One value in four equal 16-bit lanes, to scale four lanes at once.
struct MsLanes4 {
    uint16_t lane[4];
};

struct MsTables {
    // Texture coordinates of a chunk's vertex rows: from half a texel inside
    // one edge of a 1024-texel texture to half a texel inside the other.
    float edgeCoords[MS_EDGE_COORDS];
    // 0x70000 / d: the step of (value - min) in an eight-step palette over a range d.
    uint32_t blockReciprocals[MS_BLOCK_RECIPROCALS];
    // For four-step palettes over a range d: the scale 0x30000 / d (at most
    // 0xFFFF), its reciprocal 0x8000 / scale, and d itself.
    MsLanes4 rangeScale[MS_RANGE_ENTRIES];
    MsLanes4 rangeReciprocal[MS_RANGE_ENTRIES];
    MsLanes4 rangeIndex[MS_RANGE_ENTRIES];
    bool filled;
};

// The one set of tables; written only by its filler.
MsTables& MsTablesWrite();
const MsTables& MsTablesGet();
