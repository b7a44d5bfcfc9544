// Random draws of the effects, all from the program's shared integer source so
// that a seeded program repeats its effects exactly.
#pragma once

#include "engine/gr/grmatrix.h"

// Stored as (min, span = max - min).
struct GrFxRange {
    float min;
    float span;
};

GrFxRange GrFxRangeMake(float min, float max);
// min when the span is 0 (no draw), else min + r * span / 32767.
float GrFxDraw(GrFxRange range);
// With min 0 a point in the ball of radius span; otherwise a direction of
// length min (span 0) or a drawn length.
Coord3f RandomVectorInRange(GrFxRange range);
// The same, turned into the half space of direction.
Coord3f RandomVectorInHemisphere(GrFxRange range, Coord3f direction);

// The largest count the unsigned rounding handles.
const float GR_FX_ROUND_LIMIT = 4194303.0f;
// After a long pause an emitter keeps only the time whose emissions can still
// be alive: acc past limit drops whole periods; a count past the rounding's
// range keeps just the limit.
float GrFxCatchUp(float acc, float limit, float period);
