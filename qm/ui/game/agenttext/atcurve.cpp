// The floaters' curves and their three splines of scale, opacity and height.
#include "base/os/win32/core/ederror.h"
#include "qm/ui/game/agenttext/agenttext.h"

namespace {

// Turns a floater's age into its scale, opacity and rise. AtFloaterLookAt first compares the age
// with AtSplineDuration, the latest last key among the spline's three curves, then samples them
// through AtSplineEval and AtCurveEval. The key tables are constant and no state is kept, so the
// same arguments give the same look. Keys must stand in ascending time, since the lookup halves
// the range.
const AtCurveKey SCALE_0[] = {{0, 0.757401f}};
// Starts at 0.001, not 0: AtFloaterLookAt takes an opacity of 0 as the end, so a zero here would
// finish the floater at age 0.
const AtCurveKey OPACITY_0[] = {{0, 0.001f},       {0.200865f, 0.37137f}, {0.424039f, 1},
                                {0.837391f, 1},    {1.080876f, 0.37137f}, {1.25f, 0}};
const AtCurveKey HEIGHT_0[] = {{0, 42.102146f}, {1.25f, 150}};
const AtCurveKey SCALE_1[] = {{0, 0.757401f}, {0.07879f, 1.230104f}, {0.248886f, 0.88414f}};
const AtCurveKey OPACITY_1[] = {{0, 1}, {1.12f, 1}, {1.25f, 0}};
const AtCurveKey HEIGHT_1[] = {{0, 42.102146f}, {1.25f, 150}};
const AtCurveKey SCALE_2[] = {{0, 0.432134f}, {0.218691f, 0.757401f}};
const AtCurveKey OPACITY_2[] = {{0, 1}, {1.12f, 1}, {1.25f, 0}};
const AtCurveKey HEIGHT_2[] = {{0, 22.102146f}};

template <unsigned N>
AtCurve Curve(const AtCurveKey (&keys)[N], bool smooth) {
    return {keys, N, smooth};
}

struct Spline {
    AtCurve scale, opacity, height;
};
const Spline SPLINES[AT_SPLINES] = {
    {Curve(SCALE_0, true), Curve(OPACITY_0, true), Curve(HEIGHT_0, false)},
    {Curve(SCALE_1, true), Curve(OPACITY_1, true), Curve(HEIGHT_1, true)},
    {Curve(SCALE_2, false), Curve(OPACITY_2, false), Curve(HEIGHT_2, false)},
};

float LastTime(const AtCurve& c) {
    return c.count ? c.keys[c.count - 1].time : 0;
}

}  // namespace

float AtCurveEval(const AtCurve& curve, float t) {
    const unsigned n = curve.count;
    if (!n)
        return 0;
    const AtCurveKey* k = curve.keys;
    unsigned lo = 0, hi = n;  // the first key at or after t, by halving
    while (lo < hi) {
        const unsigned mid = (lo + hi) / 2;
        if (k[mid].time < t)
            lo = mid + 1;
        else
            hi = mid;
    }
    // Past the last key its value holds, so SCALE_1 stays at 0.88414 after 0.248886 s. The n == 1
    // test also keeps k[i + 1] below inside the array.
    if (lo == n || n == 1)
        return k[n - 1].value;
    const unsigned i = lo ? lo - 1 : 0;
    if (t < k[i].time)
        return k[i].value;
    const float span = k[i + 1].time - k[i].time;
    const float u = span != 0 ? (t - k[i].time) / span : 0;
    const float p1 = k[i].value, p2 = k[i + 1].value;
    if (!curve.smooth)
        return p1 + u * (p2 - p1);
    const float p0 = k[i ? i - 1 : 0].value;
    const float p3 = i + 2 < n ? k[i + 2].value : p2;
    // A Catmull-Rom cubic from p1 to p2, where an end key stands in for its missing neighbour. It
    // can overshoot the keys: halfway between OPACITY_0's two keys of 1 it gives about 1.079,
    // which AtFloaterLookAt clamps to 1.
    return p1 + u * ((p2 - p0) * 0.5f + u * ((p0 + 2 * p2 - (p3 + 5 * p1) * 0.5f) + u * (p3 + 3 * p1 - p0 - 3 * p2) * 0.5f));
}

AtSplineSample AtSplineEval(unsigned spline, float t) {
    ASSERT_TEXT(spline < AT_SPLINES, "m_spline < FLOATER_SPLINES");
    const Spline& s = SPLINES[spline];
    return {AtCurveEval(s.scale, t), AtCurveEval(s.opacity, t), AtCurveEval(s.height, t)};
}

float AtSplineDuration(unsigned spline) {
    ASSERT_TEXT(spline < AT_SPLINES, "m_spline < FLOATER_SPLINES");
    const Spline& s = SPLINES[spline];
    float d = LastTime(s.scale);
    d = LastTime(s.opacity) > d ? LastTime(s.opacity) : d;
    return LastTime(s.height) > d ? LastTime(s.height) : d;
}

AtFloaterLook AtFloaterLookAt(unsigned spline, float sizeScale, float elapsed) {
    if (elapsed > AtSplineDuration(spline))
        return {};
    const AtSplineSample s = AtSplineEval(spline, elapsed);
    const float scale = s.scale * sizeScale;
    AtFloaterLook look = {true, scale > 0 ? scale : 0, s.opacity < 0 ? 0 : s.opacity > 1 ? 1 : s.opacity,
                          sizeScale * s.height};
    // At exactly 1.25 s the duration test above lets the floater through, but the last opacity key
    // is 0, so it ends here.
    look.alive = look.scale != 0 && look.opacity != 0;
    return look;
}
