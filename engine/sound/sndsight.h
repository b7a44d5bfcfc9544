// What the sound system asks of the map: whether one is loaded, and whether a
// sight line between two points is blocked. The map installs its answers;
// without them there is no map, and no sound is occluded.
#pragma once

#include "engine/sound/sndmain.h"

class ISndSight {
public:
    virtual bool IsMapCreated() = 0;
    // True when the segment is blocked; hit is where along it (0..1) the nearest block lies.
    virtual bool QueryLineOfSight(const SndVec3& from, const SndVec3& to, unsigned flags, float* hit) = 0;

protected:
    ~ISndSight() = default;
};

// The occlusion test's query flags: the sight data and the terrain.
const unsigned SND_SIGHT_QUERY_FLAGS = 28;

void SndSetSight(ISndSight* sight);  // null: no map
