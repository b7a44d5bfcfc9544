// Key tracks and quaternions: the search of a track's times, the sampling of
// its values and the quaternion blend and rows the bone pose uses.
#include <cmath>

#include "base/os/win32/core/ederror.h"
#include "base/rtl/endian.h"
#include "engine/model/mdlanim.h"
#include "engine/model/mdlread.h"

namespace {

// Times are signed 32-bit little-endian values packed 4 bytes apart, so key i is read at byte 4 *
// i.
int32_t TimeAt(const uint8_t* times, unsigned i) {
    return (int32_t)LeGet32(times + 4 * i);
}

// The lo with times[lo] <= t < times[lo + 1], for times[0] <= t < times[n - 1].
unsigned Search(const uint8_t* times, unsigned n, int64_t t) {
    // The range keeps times[lo] <= t < times[hi] at every step, which is why the callers clamp t
    // to the track's ends first.
    unsigned lo = 0, hi = n - 1;
    while (hi - lo > 1) {
        const unsigned mid = (lo + hi) / 2;
        if (TimeAt(times, mid) <= t)
            lo = mid;
        else
            hi = mid;
    }
    return lo;
}

}  // namespace

// Strictly rising times keep the divisor in MdlKeyFind above zero. A single key is refused because
// the finders need two; a track of no keys passes.
bool MdlTrackValid(const uint8_t* times, unsigned count) {
    if (count == 1)
        return false;
    for (unsigned i = 1; i < count; ++i) {
        if (TimeAt(times, i) <= TimeAt(times, i - 1))
            return false;
    }
    return true;
}

// Times 0, 100, 300 with t = 150 give lo 1 and f = 50 / 200 = 0.25. Past the end the result is the
// last pair with f = 1, so lo + 1 stays a key of the track.
MdlKey MdlKeyFind(const uint8_t* times, unsigned n, int64_t t) {
    ASSERT_TEXT(n >= 2, "keyCount >= 2");
    if (t <= TimeAt(times, 0))
        return {0, 0};
    if (t >= TimeAt(times, n - 1))
        return {n - 2, 1};
    const unsigned lo = Search(times, n, t);
    const int32_t t0 = TimeAt(times, lo), t1 = TimeAt(times, lo + 1);
    ASSERT_TEXT(t1 > t0, "keyTimes[lo+1]>keyTimes[lo]");
    return {lo, (float)(t - t0) / (float)((int64_t)t1 - t0)};
}

// For values that hold until the next key: with times 0, 100, 300, t = 299 gives 1 and t = 300
// gives 2.
unsigned MdlKeyFindStep(const uint8_t* times, unsigned n, int64_t t) {
    ASSERT_TEXT(n >= 2, "keyCount >= 2");
    if (t >= TimeAt(times, n - 1))
        return n - 1;
    if (t <= TimeAt(times, 0))
        return 0;
    return Search(times, n, t);
}

int64_t MdlTrackClockTime(const uint8_t* times, unsigned n) {
    const int64_t span = (int64_t)TimeAt(times, n - 1) - TimeAt(times, 0);
    // The test also keeps the modulo from dividing by zero.
    return span > 0 ? ModelGetClock() % span : 0;
}

void MdlKeySample(const uint8_t* values, unsigned floats, MdlKey key, float out[]) {
    // With 3 floats a key, lo = 2 reads from bytes 24 and 36; key lo + 1 is read even when f is 0.
    const uint8_t* a = values + 4 * floats * key.lo;
    const uint8_t* b = a + 4 * floats;
    for (unsigned i = 0; i < floats; ++i) {
        const float va = MdlF32(a + 4 * i);
        out[i] = va + key.f * (MdlF32(b + 4 * i) - va);
    }
}

MdlQuat QuatNlerp(MdlQuat a, MdlQuat b, float x) {
    const float dot = a.x * b.x + a.y * b.y + a.z * b.z + a.w * b.w;
    // q and -q are the same rotation; turning b's sign when the dot product is negative blends
    // along the shorter way.
    const float s = dot < 0 ? -x : x;
    const float r = 1 - x;
    const MdlQuat q = {r * a.x + s * b.x, r * a.y + s * b.y, r * a.z + s * b.z, r * a.w + s * b.w};
    const float m = q.x * q.x + q.y * q.y + q.z * q.z + q.w * q.w;
    // Near unit length a short series stands in for the reciprocal square root.
    const float k = 3 - m;
    // At m = 1, k is 2 and the factor 2 * (12 - 4) / 16 = 1; at m = 0.9 it is 1.0541, as the root
    // gives.
    const float factor = m > 1.1f || m < 0.9f ? 1 / std::sqrt(m) : k * (12 - m * k * k) / 16;
    return {q.x * factor, q.y * factor, q.z * factor, q.w * factor};
}

// Needs a unit quaternion. A quarter turn about z (z = w = 0.7071) gives rows 0 1 0 and -1 0 0.
void QuatToRows(MdlQuat q, Coord3f t, float row0[4], float row1[4], float row2[4]) {
    const float x = q.x, y = q.y, z = q.z, w = q.w;
    row0[0] = 1 - 2 * (y * y + z * z);
    row0[1] = 2 * (x * y + w * z);
    row0[2] = 2 * (x * z - w * y);
    row0[3] = t.x;
    row1[0] = 2 * (x * y - w * z);
    row1[1] = 1 - 2 * (x * x + z * z);
    row1[2] = 2 * (y * z + w * x);
    row1[3] = t.y;
    row2[0] = 2 * (x * z + w * y);
    row2[1] = 2 * (y * z - w * x);
    row2[2] = 1 - 2 * (x * x + y * y);
    row2[3] = t.z;
}
