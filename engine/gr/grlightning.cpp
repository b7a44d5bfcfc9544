/*
 * Runs lightning effects: sources fire bolts at randomly chosen targets, and each live bolt is
 * drawn as a jagged ribbon turned to the camera. Update ages the bolts, gives them new shapes at
 * the flicker rate and then lets the sources fire; OutputVertices turns the surviving bolts into
 * triangles. A bolt's shape is a profile of offsets relative to its length, and the profiles of
 * dead bolts are kept for new ones. Sources and targets are named by index and by mask bit, so
 * they must be added before a mask or a setter refers to them.
 */
#include "engine/gr/grlightning.h"

#include <cmath>

#include "base/os/win32/core/ederror.h"
#include "base/rtl/prop.h"
#include "base/rtl/random.h"
#include "base/rtl/rtlmath.h"
#include "engine/gr/grxform.h"

namespace {

const float PI = 3.1415927f;
// A period at or below 0 would fire without end.
const float PERIOD_MIN = 0.01f;
const unsigned COLOR_SAMPLES_MAX = 16;
const uint32_t DRAW_FLAG_HALF_COLOR = 0x2000;

// Dividing by 32767 maps 0..32767 to 0..1 with both ends included.
float Fraction() {
    return (float)RandomShared() / 32767;
}

// The direction to the other end matters only to the hemisphere, which is thereby turned towards
// it. The circle lies flat in the xy plane around the position.
Coord3f EndpointPoint(const LightningEndpoint& ep, Coord3f toward) {
    switch (ep.shape) {
    case LIGHTNING_SHAPE_CIRCLE: {
        const float angle = Fraction() * PI * 2;
        const float radius = GrFxDraw(ep.range);
        return ep.position + Coord3f{radius * cosf(angle), radius * sinf(angle), 0};
    }
    case LIGHTNING_SHAPE_HEMISPHERE:
        return ep.position + RandomVectorInHemisphere(ep.range, toward);
    case LIGHTNING_SHAPE_SPHERE:
        return ep.position + RandomVectorInRange(ep.range);
    default:
        ASSERT_TEXT(false, "No valid case for switch variable 'ep.shape'");
        return ep.position;
    }
}

// Midpoint displacement over the points a..b, the left half first.
void Displace(float (*p)[2], unsigned a, unsigned b, unsigned n, float jitter) {
    // Neighbouring points have nothing between them, which ends the recursion.
    if (b - a < 2)
        return;
    const unsigned m = a + (b - a) / 2;
    // The displacement shrinks with the span. For 3 segments the points are 0..4: point 2 moves by
    // up to 4/3 of jitter, then points 1 and 3 by up to 2/3.
    const float g = (float)(b - a) / (float)n;
    const float r1 = (float)RandomShared();
    const float r2 = (float)RandomShared();
    // The random factor is mapped from 0..32767 to -1..1. The second number drawn goes to the
    // first component, so swapping the draws would change the shapes a given random sequence
    // yields.
    p[m][0] = (p[a][0] + p[b][0]) * 0.5f + (r2 * (2.0f / 32767) - 1) * g * jitter;
    p[m][1] = (p[a][1] + p[b][1]) * 0.5f + (r1 * (2.0f / 32767) - 1) * g * jitter;
    Displace(p, a, m, n, jitter);
    Displace(p, m, b, n, jitter);
}

// Mixes each of the four bytes on its own and truncates: halfway from 0x00 to 0xFF gives 127. f
// has to stay within 0..1, or a byte could spill into its neighbours.
uint32_t LerpColor(uint32_t c0, uint32_t c1, float f) {
    uint32_t out = 0;
    for (unsigned shift = 0; shift < 32; shift += 8) {
        const float a = (float)((c0 >> shift) & 0xFF), b = (float)((c1 >> shift) & 0xFF);
        out |= (uint32_t)(int)(a + (b - a) * f) << shift;
    }
    return out;
}

}  // namespace

// A flicker rate of 0 makes the timer infinite, and Update also tests the rate, so such bolts keep
// their first shape.
CGrLightning::CGrLightning(const LightningParams& params)
    : m_bolts(5), m_flickerTimer(1 / params.flickerRate), m_freeProfiles(64), m_params(params), m_colorRate(0),
      m_sources(7), m_targets(10), m_textureOffset(0) {
    // One white entry makes colour index 0 valid before a ramp is set; with a colour rate of 0
    // that is the index every bolt uses.
    m_colors.Add(0xFFFFFFFF);
}

// A profile belongs either to a live bolt or to the free list, not to both, so the two loops
// delete each one once.
CGrLightning::~CGrLightning() {
    for (const LightningBolt& bolt : m_bolts)
        delete[] bolt.profile;
    for (float* profile : m_freeProfiles)
        delete[] profile;
}

unsigned CGrLightning::AddSource(uint32_t shape, float period, GrFxRange range, Coord3f position,
                                 uint32_t targetMask) {
    // The lower limit also bounds the firing loop in Update, which subtracts the period until the
    // timer falls below it.
    period = period < PERIOD_MIN ? PERIOD_MIN : period;
    // The random start of the timer keeps sources added together from firing in step. With period
    // 2 and a fraction of 0.25 the timer starts at 0.5, and the first bolt comes after 1.5.
    return m_sources.Add({{position, shape, range}, Fraction() * period, period, targetMask});
}

void CGrLightning::AddTarget(uint32_t shape, GrFxRange range, Coord3f position) {
    ASSERT(m_targets.Count() < LIGHTNING_MAX_TARGETS);
    m_targets.Add({{position, shape, range}});
}

void CGrLightning::SetSource(unsigned index, uint32_t shape, float period, GrFxRange range, Coord3f position,
                             uint32_t targetMask) {
    ASSERT(index < m_sources.Count());
    LightningSource& source = m_sources[index];
    source.ep.shape = shape;
    source.ep.range = range;
    source.period = period < PERIOD_MIN ? PERIOD_MIN : period;
    source.targetMask = targetMask;
    // The shift must be taken before the stored position is overwritten. Live bolts from this
    // source move along by it and keep their own random start offset; the timer is left running.
    const Coord3f offset = position - source.ep.position;
    source.ep.position = position;
    for (LightningBolt& bolt : m_bolts) {
        if (bolt.source == index)
            bolt.start = bolt.start + offset;
    }
}

void CGrLightning::SetTarget(unsigned index, uint32_t shape, GrFxRange range, Coord3f position) {
    ASSERT(index < m_targets.Count());
    LightningTarget& target = m_targets[index];
    target.ep.shape = shape;
    target.ep.range = range;
    // As for a source: live bolts aimed at this target have their end shifted by the same amount,
    // so they stay attached to it.
    const Coord3f offset = position - target.ep.position;
    target.ep.position = position;
    for (LightningBolt& bolt : m_bolts) {
        if (bolt.target == index)
            bolt.end = bolt.end + offset;
    }
}

void CGrLightning::SetColorRamp(unsigned keyCount, const float keyTimes[], const uint32_t keyColors[]) {
    // One key gives a constant colour. No keys keep the first colour already stored and drop the
    // rest of the ramp.
    if (keyCount <= 1) {
        if (keyCount)
            m_colors[0] = keyColors[0];
        m_colors.SetCount(1);
        m_colorRate = 0;
        return;
    }
    const float lifetime = m_params.lifetimeMax;
    // About 60 samples per unit of lifetime, plus one, and at most 16. A longest lifetime of 0.125
    // gives 7 + 1 = 8 samples at a rate of 56, so the last sample falls exactly on 0.125; a
    // lifetime of 1 is cut to 16 samples at a rate of 15.
    unsigned samples = lifetime > 0 ? (unsigned)MathFloorToInt(lifetime * 60) + 1 : 1;
    samples = samples < COLOR_SAMPLES_MAX ? samples : COLOR_SAMPLES_MAX;
    m_colorRate = lifetime > 0 ? (float)(samples - 1) / lifetime : 0;
    m_colors.SetCount(samples);
    float t = 0;
    for (unsigned j = 0; j < samples; ++j) {
        // Times at or past the last key take its colour, and those up to the first key take the
        // first. Key times must ascend.
        uint32_t color = keyColors[keyCount - 1];
        if (t <= keyTimes[0]) {
            color = keyColors[0];
        } else {
            for (unsigned i = 0; i + 1 < keyCount; ++i) {
                // The first key later than t ends the search, so t is at or after key i and before
                // key i + 1. The two times therefore differ and the division below is never by
                // zero, even when keys share a time.
                if (t < keyTimes[i + 1]) {
                    color = LerpColor(keyColors[i], keyColors[i + 1],
                                      (t - keyTimes[i]) / (keyTimes[i + 1] - keyTimes[i]));
                    break;
                }
            }
        }
        m_colors[j] = color;
        if (m_colorRate > 0)
            t += 1 / m_colorRate;
    }
}

void CGrLightning::Reshape(LightningBolt* bolt) {
    const unsigned n = m_params.numSegments;
    float (*p)[2] = (float (*)[2])bolt->profile;
    // The profile has n + 2 points. Both end points stay at zero offset so that the bolt meets its
    // start and end exactly.
    p[0][0] = p[0][1] = p[n + 1][0] = p[n + 1][1] = 0;
    Displace(p, 0, n + 1, n, m_params.jitter);
    bolt->phase = Fraction();
}

void CGrLightning::StartBolt(unsigned sourceIndex, uint32_t targetMask) {
    const LightningSource& source = m_sources[sourceIndex];
    const uint32_t origBits = targetMask & source.targetMask;
    // With no target left there is no bolt, and the modulo below would divide by zero.
    if (!origBits)
        return;
    // Picks the k-th set bit, each pass of the loop clearing the lowest one. For bits 1010 and k =
    // 1 the first pass sees bit 1 and clears it, the second stops at bit 3. The mask must name
    // existing targets only.
    unsigned k = RandomShared() % (unsigned)__builtin_popcount(origBits);
    unsigned index = 0;
    for (uint32_t bits = origBits;; bits &= bits - 1) {
        index = (unsigned)__builtin_ctz(bits);
        if (!k--)
            break;
    }
    ASSERT((1u << index) & origBits);
    const LightningTarget& target = m_targets[index];
    // Taken between the endpoint centres, before any random offset; each end gets the direction
    // towards the other.
    const Coord3f d = target.ep.position - source.ep.position;
    LightningBolt bolt = {};
    bolt.source = sourceIndex;
    bolt.target = index;
    bolt.end = EndpointPoint(target.ep, d * -1.0f);
    bolt.lifetime = GrFxDraw(GrFxRangeMake(m_params.lifetimeMin, m_params.lifetimeMax));
    bolt.start = EndpointPoint(source.ep, d);
    // Profiles can be exchanged freely between bolts because the segment count is fixed when the
    // effect is created. Old contents do not matter: Reshape writes every point.
    if (m_freeProfiles.Count()) {
        bolt.profile = m_freeProfiles[m_freeProfiles.Count() - 1];
        m_freeProfiles.SetCount(m_freeProfiles.Count() - 1);
    } else {
        bolt.profile = new float[2 * (m_params.numSegments + 2)];
    }
    Reshape(&bolt);
    m_bolts.Add(bolt);
}

void CGrLightning::Age(float dt) {
    Coord3f min = {HUGE_VALF, HUGE_VALF, HUGE_VALF};
    Coord3f max = {-HUGE_VALF, -HUGE_VALF, -HUGE_VALF};
    for (unsigned i = 0; i < m_bolts.Count();) {
        LightningBolt& bolt = m_bolts[i];
        bolt.age += dt;
        if (bolt.age > bolt.lifetime) {
            // The profile is saved before its bolt is overwritten by the last one. The index does
            // not advance, so the bolt moved into this place is aged as well; the order of bolts
            // is not kept.
            m_freeProfiles.Add(bolt.profile);
            bolt = m_bolts[m_bolts.Count() - 1];
            m_bolts.SetCount(m_bolts.Count() - 1);
            continue;
        }
        for (Coord3f position : {bolt.start, bolt.end}) {
            ASSERT(position.x != (float)HUGE_VAL);
            min = {fminf(min.x, position.x), fminf(min.y, position.y), fminf(min.z, position.z)};
            max = {fmaxf(max.x, position.x), fmaxf(max.y, position.y), fmaxf(max.z, position.z)};
        }
        ++i;
    }
    // Without bolts min and max are still infinite and inverted, so the former bounds are left in
    // place.
    if (m_bolts.Count())
        IGrDynasetSetBounds(this, min, max);
}

bool CGrLightning::Update(float dt, uint32_t sourceMask, uint32_t targetMask) {
    // Limits the catch-up after a long pause: at the shortest period of 0.01 a source fires about
    // 100 bolts in one call at most.
    dt = dt < 1 ? dt : 1;
    sourceMask &= (1u << (m_sources.Count() % 32)) - 1;
    targetMask &= (1u << (m_targets.Count() % 32)) - 1;
    Age(dt);
    m_flickerTimer -= dt;
    if (m_flickerTimer <= 0 && m_params.flickerRate > 0) {
        m_textureOffset = (float)RandomShared() * (2.0f / 32767) - 1;
        // The timer restarts at a full interval and does not carry over the excess, so there is at
        // most one new shape per call, however long the step.
        m_flickerTimer = 1 / m_params.flickerRate;
        for (LightningBolt& bolt : m_bolts)
            Reshape(&bolt);
    }
    // Firing comes after ageing, so new bolts are first drawn at age 0. Sources outside the mask
    // do not advance their timers.
    for (uint32_t bits = sourceMask; bits; bits &= bits - 1) {
        LightningSource& source = m_sources[(unsigned)__builtin_ctz(bits)];
        source.timer += dt;
        // The remainder stays in the timer, which keeps the average rate independent of the step.
        // With period 0.25, timer 0.1 and a step of 0.5 the source fires twice and keeps 0.1.
        while (source.period < source.timer) {
            source.timer -= source.period;
            StartBolt((unsigned)__builtin_ctz(bits), targetMask);
        }
    }
    return m_bolts.Count() != 0;
}

void CGrLightning::OutputVertices(unsigned vertexCount, void* vertices, uint32_t vertexFvf, unsigned indexCount,
                                  uint16_t* indices, const GrMatrix matrices[], const CGrCameraSnapshot* camera,
                                  uint32_t* preTransformed, uint32_t drawFlags) {
    using Vertex = LightningVertex;
    const unsigned n = m_params.numSegments;
    ASSERT(vertexFvf == Vertex::Fvf);
    // Each bolt has a single vertex at either tip and a pair at each of its n inner points. For n
    // = 3 that is 8 vertices and 18 indices: two tip triangles and two quads.
    ASSERT(vertexCount == m_bolts.Count() * (m_params.numSegments * 2 + 2));
    ASSERT(indexCount == m_bolts.Count() * ((m_params.numSegments - 1) * 6 + 6));
    *preTransformed = 0;
    // The camera's origin is taken back through the view matrix and then through the effect's own
    // matrix, because the bolts are stored in the effect's space.
    const Coord3f eye =
        GrMatrixInverseTransformPoint(matrices[0], GrMatrixInverseTransformPoint(*GrTransformGetViewMatrix(camera), {}));

    Vertex* pv = (Vertex*)vertices;
    uint16_t* pi = indices;
    unsigned base = 0;
    for (const LightningBolt& bolt : m_bolts) {
        const Coord3f delta = bolt.end - bolt.start;
        const float length = sqrtf(Dot(delta, delta));
        const Coord3f d = delta * (1 / length);
        // Perpendicular to both the bolt and the line of sight, so the ribbon shows its full width
        // to the viewer. The steps below bring it to unit length.
        Coord3f w = Cross(eye - bolt.start, d);
        float scale = Dot(w, w);
        MathFastInvSqrt(&scale);
        w = w * scale;
        // Two directions at right angles to the bolt, along which the profile bends it. They are
        // as long as the horizontal part of d: for d = (0.6, 0, 0.8) both have length 0.6, so a
        // steep bolt strays less than a level one.
        const Coord3f a = {d.y, -d.x, 0};
        const Coord3f b = {d.x * d.z, d.y * d.z, -(d.x * d.x + d.y * d.y)};

        float u0 = m_textureOffset;
        // Whole texture repeats are dropped so that u stays small for old bolts. At speed 2 and
        // age 0.75 the remainder is -0.25, which gives a shift of -0.5 instead of -1.5. A speed of
        // 0 would divide by zero.
        if (m_params.scrollSpeed != 0)
            u0 += fmodf(-bolt.age, 1 / m_params.scrollSpeed) * m_params.scrollSpeed;
        if (m_params.flags & LIGHTNING_FLAG_PHASE)
            u0 += bolt.phase;
        // The texture repeats once per textureLength along the bolt. Length 10 with n = 4 makes
        // five pieces of 2, and a textureLength of 4 then gives a step of 0.5.
        const float du = (length / (float)(n + 1)) / m_params.textureLength;

        // Age has removed bolts older than their lifetime, so the index stays inside the ramp as
        // long as no lifetime exceeds lifetimeMax, from which the rate was derived.
        const unsigned index = (unsigned)MathRoundToInt(bolt.age * m_colorRate);
        ASSERT_TEXT(index < m_colors.Count(), "index < m_count");
        uint32_t color = m_colors[index];
        // Halves all four bytes at once; the mask removes the bit each byte receives from the one
        // above. 0xFF804020 becomes 0x7F402010.
        if (drawFlags & DRAW_FLAG_HALF_COLOR)
            color = (color >> 1) & 0x7F7F7F7F;

        const float (*p)[2] = (const float (*)[2])bolt.profile;
        *pv++ = {bolt.start, color, u0, 0.5f};
        for (unsigned k = 1; k <= n; ++k) {
            const Coord3f centre = bolt.start + d * (length * (float)k / (float)(n + 1));
            // Offsets are scaled by the bolt's length, so long and short bolts look equally
            // jagged. Both vertices of a pair get the same offset, which leaves the ribbon's width
            // unchanged.
            const Coord3f offset = (b * p[k][0] + a * p[k][1]) * length;
            const float u = u0 + (float)k * du;
            *pv++ = {centre + w * m_params.halfWidth + offset, color, u, 0};
            *pv++ = {centre - w * m_params.halfWidth + offset, color, u, 1};
        }
        *pv++ = {bolt.end, color, u0 + (float)(n + 1) * du, 0.5f};

        // Within a bolt, vertex 0 is the start tip, 2k - 1 and 2k are the pair of inner point k,
        // and 2n + 1 is the end tip.
        const unsigned v = base;
        const unsigned strip[] = {v, v + 2, v + 1};
        for (unsigned i : strip)
            *pi++ = (uint16_t)i;
        // Written as k + 2 <= n because n - 2 would wrap for a single segment; that bolt consists
        // of its two tip triangles alone.
        for (unsigned k = 0; k + 2 <= n; ++k) {
            const unsigned quad[] = {v + 2 * k + 1, v + 2 * k + 2, v + 2 * k + 3,
                                     v + 2 * k + 2, v + 2 * k + 4, v + 2 * k + 3};
            for (unsigned i : quad)
                *pi++ = (uint16_t)i;
        }
        const unsigned end[] = {v + 2 * n - 1, v + 2 * n, v + 2 * n + 1};
        for (unsigned i : end)
            *pi++ = (uint16_t)i;
        base += 2 * n + 2;
    }
    ASSERT(pv == (Vertex*)vertices + vertexCount);
    ASSERT(pi == indices + indexCount);
}

CGrLightning* IGrLightningFromHandle(HGrLightning lightning) {
    // The handle key is a general geometry key, so the cast checks that the object really is
    // lightning.
    CGrLightning* ptr = dynamic_cast<CGrLightning*>(IGrDynasetFromHandle(HandleToRec(lightning)));
    ASSERT(ptr);
    return ptr;
}

HGrLightning GrLightningCreate(int transformIndex, const float lifetime[2], float flickerRate, uint32_t numSegments,
                               float scrollSpeed, float textureLength, float halfWidth, float jitter, uint32_t flags) {
    ASSERT(PropIsInteractive());
    // With 0 segments the closing triangle's index v + 2n - 1 would point before the bolt's own
    // vertices.
    ASSERT(numSegments >= 1);
    // The initialisers go by position: flags stands third, right after the two lifetimes, unlike
    // its place in the argument list.
    const LightningParams params = {lifetime[0], lifetime[1], flags,     flickerRate, numSegments,
                                    scrollSpeed, textureLength, halfWidth, jitter};
    CGrLightning* lightning = new CGrLightning(params);
    IGrDynasetInit(lightning, (uint32_t)transformIndex);
    return HandleFromRec<HGrLightning>(
        HandleCreate(lightning, "HGrLightning", HANDLE_KEY_GRGEOMETRY, nullptr, nullptr));
}

unsigned GrLightningAddSource(HGrLightning lightning, uint32_t shape, float period, const float radius[2],
                              Coord3f position, uint32_t targetMask) {
    return IGrLightningFromHandle(lightning)->AddSource(shape, period, GrFxRangeMake(radius[0], radius[1]), position,
                                                        targetMask);
}

void GrLightningAddTarget(HGrLightning lightning, uint32_t shape, const float radius[2], Coord3f position) {
    IGrLightningFromHandle(lightning)->AddTarget(shape, GrFxRangeMake(radius[0], radius[1]), position);
}

void GrLightningSetSource(HGrLightning lightning, unsigned index, uint32_t shape, float period,
                          const float radius[2], Coord3f position, uint32_t targetMask) {
    IGrLightningFromHandle(lightning)->SetSource(index, shape, period, GrFxRangeMake(radius[0], radius[1]), position,
                                                 targetMask);
}

void GrLightningSetTarget(HGrLightning lightning, unsigned index, uint32_t shape, const float radius[2],
                          Coord3f position) {
    IGrLightningFromHandle(lightning)->SetTarget(index, shape, GrFxRangeMake(radius[0], radius[1]), position);
}

void GrLightningSetColorRamp(HGrLightning lightning, unsigned keyCount, const float keyTimes[],
                             const uint32_t keyColors[]) {
    IGrLightningFromHandle(lightning)->SetColorRamp(keyCount, keyTimes, keyColors);
}

int GrLightningUpdate(HGrLightning lightning, float elapsed, uint32_t sourceMask, uint32_t targetMask) {
    // A result of 0 means only that no bolt is alive now; a source may still fire on a later call.
    return IGrLightningFromHandle(lightning)->Update(elapsed, sourceMask, targetMask) ? 1 : 0;
}

void GrLightningClose(HGrLightning lightning) {
    HandleClose(HandleToRec(lightning));
}
