// Inside the model system: key tracks, quaternions and the view stack that
// the animation pass poses bones with.
#pragma once

#include <cstdint>

#include "engine/gr/grmatrix.h"

// A key track as the file stores it: n key times (i32 ticks, strictly
// increasing), then n values, each array contiguous. Valid tracks have no keys
// or at least two: the loader refuses any other (MdlTrackValid).
struct MdlKey {
    unsigned lo;  // the pair lo, lo + 1
    float f;      // 0 at times[lo], 1 at times[lo + 1]
};
bool MdlTrackValid(const uint8_t* times, unsigned count);
MdlKey MdlKeyFind(const uint8_t* times, unsigned count, int64_t t);
// The last key at or before t (0 before the first); for tracks that switch state.
unsigned MdlKeyFindStep(const uint8_t* times, unsigned count, int64_t t);
// A track that runs on the model clock: the clock over the span of its keys
// (0 when they span nothing).
int64_t MdlTrackClockTime(const uint8_t* times, unsigned count);
// Linear per component between the pair, of values of `floats` floats each.
void MdlKeySample(const uint8_t* values, unsigned floats, MdlKey key, float out[]);

struct MdlQuat {
    float x, y, z, w;
};
// Normalised linear blend along the shorter arc.
MdlQuat QuatNlerp(MdlQuat a, MdlQuat b, float x);
// The rotation's rows with the translation in their fourth column.
void QuatToRows(MdlQuat q, Coord3f t, float row0[4], float row1[4], float row2[4]);

// The eye point for level of detail and the frames billboard bones turn to.
struct ModelView {
    Coord3f eye;
    float facing[3][4];
    float upright[3][4];
};
const ModelView& ModelViewTop();

// Ticks of 1/100000 s. The model clock never goes back.
int64_t ModelGetClock();
