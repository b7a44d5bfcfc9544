/*
 * Turns integers from the shared random source into floats and vectors for the effects, and trims
 * the time an emitter has piled up. Each draw advances the shared sequence, so adding, dropping or
 * reordering one changes what is drawn afterwards.
 */
#include "engine/gr/grfxrand.h"

#include "base/os/win32/core/ederror.h"
#include "base/rtl/random.h"
#include "base/rtl/rtlmath.h"

namespace {

float Draw() {
    return (float)RandomShared();
}

}  // namespace

GrFxRange GrFxRangeMake(float min, float max) {
    const struct {
        float min, max;
    } range = {min, max};
    ASSERT(range.min <= range.max);
    return {min, max - min};
}

float GrFxDraw(GrFxRange range) {
    if (range.span == 0)
        return range.min;
    return range.min + Draw() * range.span / 32767;
}

Coord3f RandomVectorInRange(GrFxRange range) {
    if (range.min == 0 && range.span == 0)
        return {0, 0, 0};
    // A draw of 0 maps to -span and 32767 to +span; points of that cube outside the ball are drawn
    // again.
    if (range.min == 0) {
        const float scale = 2 * range.span / 32767;
        for (;;) {
            const float x = Draw() * scale - range.span;
            const float y = Draw() * scale - range.span;
            const float z = Draw() * scale - range.span;
            if (x * x + y * y + z * z <= range.span * range.span)
                return {x, y, z};
        }
    }
    for (;;) {
        const float x = Draw() * (2.0f / 32767) - 1;
        const float y = Draw() * (2.0f / 32767) - 1;
        const float z = Draw() * (2.0f / 32767) - 1;
        float length = x * x + y * y + z * z;
        // Here length is still squared; rejecting 0 keeps the divisions below valid.
        if (length == 0 || length > 1)
            continue;
        MathSqrt(&length);
        const float size = range.span == 0 ? range.min : range.min + Draw() * range.span / 32767;
        return Coord3f{x / length, y / length, z / length} * size;
    }
}

Coord3f RandomVectorInHemisphere(GrFxRange range, Coord3f direction) {
    const Coord3f v = RandomVectorInRange(range);
    return Dot(v, direction) < 0 ? v * -1.0f : v;
}

float GrFxCatchUp(float acc, float limit, float period) {
    if (!(acc > limit))
        return acc;
    // With acc 10, limit 4 and period 2, three periods drop and 4 remains. A period of 0 gives
    // infinity, which the next test turns into limit.
    const float periods = (acc - limit) / period;
    if (!(periods <= GR_FX_ROUND_LIMIT))
        return limit;
    return acc - (float)MathRoundToUnsigned(periods) * period;
}
