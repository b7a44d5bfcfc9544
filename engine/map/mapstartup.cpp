/*
 * Connects the parts below the map to the functions they call in it, and fills the shared constant
 * tables. A static object runs this while the program initialises, and the same function may be
 * called again later. Each call installs the procedures anew, but the tables are computed only
 * until their filled flag is set.
 */
#include "engine/map/mapstartup.h"

#include <algorithm>

#include "engine/map/environment/env.h"
#include "engine/map/mapint.h"
#include "engine/map/mapwater.h"
#include "engine/map/props/props.h"
#include "engine/map/services/mstables.h"
#include "engine/map/terrain/trntables.h"
#include "engine/map/terrain/trntexture.h"

namespace {

const float EDGE_FIRST = 1.0f / 2048;     // half a texel of 1024
const float EDGE_LAST = 2047.0f / 2048;
const uint32_t BLOCK_SCALE = 0x70000;     // seven steps in 16 fraction bits
const uint32_t RANGE_SCALE = 0x30000;     // three steps in 16 fraction bits
const uint32_t RANGE_RECIPROCAL = 0x8000;
const uint32_t LANE_MAX = 0xFFFF;

// Keeps only the low 16 bits, so callers must pass values up to LANE_MAX.
MsLanes4 Lanes(uint32_t value) {
    const uint16_t v = (uint16_t)value;
    return {{v, v, v, v}};
}

// The water the environment drives: the map's own.
const EnvWaterProcs WATER_PROCS = {MapWaterSetPatternFile, MapWaterSetPerturbationFile, MapWaterFrame};

struct Startup {
    Startup() { MapStartup(); }
};
Startup s_startup;

}  // namespace

void MapStartup() {
    EnvSetWaterProcs(&WATER_PROCS);
    PropsSetCubeMapSource(MapCubeMapHandle);
    TrnSetCubeMapSource(MapCubeMapHandle);
    MsTables& t = MsTablesWrite();
    if (t.filled)
        return;
    t.edgeCoords[0] = EDGE_FIRST;
    t.edgeCoords[MS_EDGE_COORDS - 1] = EDGE_LAST;
    for (unsigned i = 1; i < MS_EDGE_COORDS - 1; ++i)
        t.edgeCoords[i] = (float)(EDGE_FIRST + (double)i / (MS_EDGE_COORDS - 1) * (EDGE_LAST - EDGE_FIRST));
    TrnBuildTables();
    t.blockReciprocals[0] = 0;
    // Entry 0 is set apart because it cannot be divided by. Entry 7 is 0x70000 / 7 = 0x10000,
    // exactly one step.
    for (unsigned i = 1; i < MS_BLOCK_RECIPROCALS; ++i)
        t.blockReciprocals[i] = BLOCK_SCALE / i;
    t.rangeScale[0] = Lanes(1);
    t.rangeReciprocal[0] = Lanes(RANGE_RECIPROCAL);
    t.rangeIndex[0] = Lanes(0);
    for (unsigned i = 1; i < MS_RANGE_ENTRIES; ++i) {
        // Entries 1 to 3 reach 0x10000 or more and are capped, or Lanes would cut them to 16 bits
        // and entry 1 would become 0. Entry 4 is 0xC000.
        const uint32_t scale = std::min(RANGE_SCALE / i, LANE_MAX);
        t.rangeScale[i] = Lanes(scale);
        t.rangeReciprocal[i] = Lanes(RANGE_RECIPROCAL / scale);
        t.rangeIndex[i] = Lanes(i);
    }
    t.filled = true;
}
