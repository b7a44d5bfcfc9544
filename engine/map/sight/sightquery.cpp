// The line query: a walk down the k-d tree with the parts of the line that
// lie on each side of the splits, and the solid tests of the placements met
// on the way, each placement once per query.

#include "base/os/win32/core/ederror.h"
#include "base/rtl/endian.h"
#include "base/rtl/rtlmath.h"
#include "engine/map/services/msput.h"
#include "engine/map/sight/sightint.h"

namespace {

// Keeps a plane test from missing a line that grazes a face.
const float GRAZE = 1e-8f;
// A thick line meets a solid's moved planes up to this many radii from the
// solid along each axis (at corners whose faces meet at 60 degrees or more),
// so the tree keeps the parts of the line that come that near a split.
const float THICK_REACH = 2.0f;

void Lerp(float out[3], const float a[3], const float b[3], float t) {
    for (unsigned i = 0; i < 3; ++i)
        out[i] = a[i] + (b[i] - a[i]) * t;
}

// The part of s..e whose coordinate on the axis, less bound, has the sign
// (kept: <= 0 for back, > 0 for front); false when none.
bool Clip(const SightPart& from, float bound, bool front, SightPart* to) {
    const float fs = from.s[from.axis] - bound, fe = from.e[from.axis] - bound;
    const bool sIn = front ? fs > 0 : fs <= 0, eIn = front ? fe > 0 : fe <= 0;
    if (!sIn && !eIn)
        return false;
    to->axis = from.axis ^ 1;
    if (sIn && eIn) {
        for (unsigned i = 0; i < 3; ++i) {
            to->s[i] = from.s[i];
            to->e[i] = from.e[i];
        }
        return true;
    }
    float crossing[3];
    Lerp(crossing, from.s, from.e, fs / (fs - fe));
    for (unsigned i = 0; i < 3; ++i) {
        to->s[i] = sIn ? from.s[i] : crossing[i];
        to->e[i] = sIn ? crossing[i] : from.e[i];
    }
    return true;
}

void ToModel(float out[3], const StPlacement& placement, const float p[3]) {
    for (unsigned r = 0; r < 3; ++r) {
        const float* row = placement.rows[r];
        out[r] = row[0] * p[0] + row[1] * p[1] + row[2] * p[2] + row[3];
    }
}

bool Takes(uint32_t flags, unsigned mask, uint32_t option) {
    return (flags & mask & (SIGHT_KIND_A | SIGHT_KIND_B)) && (!(flags & SIGHT_SOLID_OPTION_1) || option == 1) &&
           (!(flags & SIGHT_SOLID_OPTION_2) || option == 2);
}

void TestPlacement(Sight* sight, unsigned index, const float start[3], const float end[3], unsigned mask,
                   float radius, float* fraction) {
    const SightData& data = *sight->data;
    ASSERT_TEXT(index < data.placements.Count(), "index < m_count");
    if (sight->stamps[index] == sight->queryCounter)
        return;
    sight->stamps[index] = sight->queryCounter;
    const StPlacement& placement = data.placements[index];
    float s[3], e[3];
    ToModel(s, placement, start);
    ToModel(e, placement, end);
    ASSERT_TEXT(placement.model < data.models.Count(), "placement->model < data->models.Count()");
    const uint8_t* model = &data.models[placement.model];
    const uint32_t solids = LeGet32(model);
    for (uint32_t i = 0; i < solids; ++i) {
        const uint32_t at = LeGet32(model + 4 + 4 * i);
        ASSERT_TEXT(at < data.models.Count(), "model->solids[s] < data->models.Count()");
        const uint8_t* solid = &data.models[at];
        if (!Takes(LeGet32(solid), mask, sight->options[index]))
            continue;
        SightHitSolid(solid + 8, LeGet32(solid + 4), s, e, radius, fraction);
    }
}

}  // namespace

bool SightHitSolid(const uint8_t* planes, unsigned planeCount, const float s[3], const float e[3], float radius,
                   float* fraction) {
    float enter = -1, exit = 1;
    bool startOut = false, endOut = false;
    for (unsigned i = 0; i < planeCount; ++i) {
        const uint8_t* p = planes + 16 * i;
        const float n[3] = {MsGetF32(p), MsGetF32(p + 4), MsGetF32(p + 8)}, d = MsGetF32(p + 12) - radius;
        const float ds = MathVec3Dot(n, s) + d, de = MathVec3Dot(n, e) + d;
        if (ds > 0 && de > 0)
            return false;
        startOut |= ds > 0;
        endOut |= de > 0;
        if (ds < 0 && de < 0)
            continue;
        if (ds > de)
            enter = MathMax(enter, (ds - GRAZE) / (ds - de));
        else
            exit = MathMin(exit, (ds + GRAZE) / (ds - de));
    }
    if (!startOut) {
        if (radius <= 0)
            return false;  // a line from inside a solid is not blocked by it
        *fraction = 0;
        return true;
    }
    if ((enter >= exit && endOut) || !(enter > -1))
        return false;
    *fraction = MathMin(*fraction, MathMax(enter, 0));
    return true;
}

unsigned SightQueryLine(Sight* sight, const float start[3], const float end[3], unsigned mask, float* fraction,
                        float radius) {
    ASSERT(sight);
    const TArray<uint8_t>& nodes = sight->data->nodes;
    if (!nodes.Count())
        return 0;
    if (!mask)
        mask = SIGHT_KIND_B;
    *fraction = 1;
    ++sight->queryCounter;
    const float reach = radius > 0 ? THICK_REACH * radius * sight->data->largestScale : 0;
    TArray<SightPart>& pending = sight->pending;
    pending.SetCount(1);
    SightPart& root = pending[0];
    root.node = 0;
    root.axis = 0;
    for (unsigned i = 0; i < 3; ++i) {
        root.s[i] = start[i];
        root.e[i] = end[i];
    }
    while (pending.Count()) {
        const SightPart part = pending.Pop();
        // The import checked every offset and index the walk follows.
        const uint8_t* node = &nodes[part.node];
        const uint32_t count = LeGet32(node + 12);
        for (uint32_t i = 0; i < count; ++i)
            TestPlacement(sight, LeGet32(node + SIGHT_NODE_BYTES + 4 * i), start, end, mask, radius, fraction);
        const float split = MsGetF32(node + 8);
        SightPart next;
        if (const uint32_t front = LeGet32(node + 4); front && Clip(part, split - reach, true, &next)) {
            next.node = front;
            pending.Add(next);
        }
        if (const uint32_t back = LeGet32(node); back && Clip(part, split + reach, false, &next)) {
            next.node = back;
            pending.Add(next);
        }
    }
    return *fraction < 1;
}
