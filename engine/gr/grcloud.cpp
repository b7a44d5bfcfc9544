/*
 * Simulates clouds of particles and turns them into camera-facing or flat sprites. An update first
 * moves the living particles, then lets the enabled emitters spawn new ones at their exact moment
 * within the step, and last refits the bounds of the dynaset. Drawing optionally sorts the
 * particles by depth, then looks up colour and size by age in tables built from the ramps. The
 * colour and size tables share one index and one rate, so the ramp setters keep their lengths
 * equal. Emitters must be added before transforms or models can be set on them, because those
 * calls ignore an index past the last emitter.
 */
#include "engine/gr/grcloud.h"

#include <cmath>
#include <utility>

#include "base/os/win32/core/ederror.h"
#include "base/rtl/prop.h"
#include "base/rtl/random.h"
#include "base/rtl/rtlmath.h"
#include "engine/gr/grfvf.h"
#include "engine/gr/grgeo.h"
#include "engine/gr/grmodeli.h"
#include "engine/gr/grperf.h"
#include "engine/gr/grxform.h"

namespace {

const float PI = 3.1415927f;
const float BOUND_LIMIT = 1e6f;
const unsigned SAMPLES_MAX = 256;
const unsigned RESERVE_PER_EMITTER_MAX = 128;
const unsigned PERF_CLOUD_PARTICLES = 9;
const uint32_t DRAW_FLAG_HALF_COLOR = 0x2000;
const uint32_t DRAW_FLAGS_SORTED = 0x20000 | 0x40000 | 0x80000;

// Flat quad corners: (0.5 cos, -0.5 sin) of multiples of 22.5 degrees.
const float Q[16][2] = {
    {0.5f, 0},        {0.46194f, -0.191342f},   {0.353553f, -0.353553f},  {0.191342f, -0.46194f},
    {0, -0.5f},       {-0.191342f, -0.46194f},  {-0.353553f, -0.353553f}, {-0.46194f, -0.191342f},
    {-0.5f, 0},       {-0.46194f, 0.191342f},   {-0.353553f, 0.353553f},  {-0.191342f, 0.46194f},
    {0, 0.5f},        {0.191342f, 0.46194f},    {0.353553f, 0.353553f},   {0.46194f, 0.191342f},
};

float Fraction() {
    return (float)RandomShared() / 32767;
}

// A range counts as absent when both its minimum and its span are zero; the emitter then skips
// that term and its random draws.
bool Present(GrFxRange range) {
    return range.min != 0 || range.span != 0;
}

GrFxRange Range(const float range[2]) {
    return GrFxRangeMake(range[0], range[1]);
}

Coord3f Row(const GrMatrix& m, unsigned row) {
    return {m.m[row][0], m.m[row][1], m.m[row][2]};
}

Coord3f Column(const GrMatrix& m, unsigned column) {
    return {m.m[0][column], m.m[1][column], m.m[2][column]};
}

void Enter(Coord3f p, Coord3f* min, Coord3f* max) {
    *min = {fminf(min->x, p.x), fminf(min->y, p.y), fminf(min->z, p.z)};
    *max = {fmaxf(max->x, p.x), fmaxf(max->y, p.y), fmaxf(max->z, p.z)};
}

// The vertices of the submodel a model emitter spawns on, as position and normal.
struct SpawnVertex {
    Coord3f position;
    Coord3f normal;
};
// Scratch shared by all clouds. Its contents belong to the RunEmitter call that last filled it, so
// nothing may rely on them afterwards.
TArray<SpawnVertex> s_spawnVertices{10};

// Empty unless the drawn submodel is a geoset.
void GatherSpawnVertices(const CloudEmitter& e) {
    // Emptied first, so that each early return below leaves no vertices of an earlier emitter
    // behind and RunEmitter falls back to the path.
    s_spawnVertices.SetCount(0);
    // The modulo needs at least one submodel in the list.
    const uint32_t submodel = e.submodels[RandomShared() % e.submodels.Count()];
    if (submodel >= e.model->m_submodel.Count())
        return;
    const CGrIdObject* geometry = IGrModelGetSubmodelGeometry(e.model, submodel);
    if (!geometry || geometry->GetType() != DDI_GEOSET)
        return;
    unsigned groups;
    const GrMatrix* matrices = IGrModelGetSubmodelMatrices(e.model, submodel, &groups);
    unsigned count;
    const void* vertices;
    uint32_t fvf;
    DdiGeosetGetVertices(geometry->GetId(), &count, &vertices, &fvf);
    s_spawnVertices.SetCount(count);
    DdiFvfConvert(s_spawnVertices.Ptr(), GR_FVF_POSITION | GR_FVF_NORMAL, vertices, fvf, count, matrices);
}

void ReleaseModel(CloudEmitter* e) {
    if (e->model)
        e->model->Release();
    // Cleared so that a second release, for example from the destructor after
    // GrCloudRemoveEmitters, does nothing.
    e->model = nullptr;
}

// The comparisons fail for infinities and NaN too, so the untouched start values of an empty cloud
// are rejected along with runaway positions.
bool Inside(Coord3f p) {
    return fabsf(p.x) < BOUND_LIMIT && fabsf(p.y) < BOUND_LIMIT && fabsf(p.z) < BOUND_LIMIT;
}

// Blends the four bytes separately and truncates: 0x00 to 0xFF at f = 0.5 gives 127. f must stay
// within 0..1, or a byte would spill into its neighbours.
uint32_t LerpColor(uint32_t c0, uint32_t c1, float f) {
    uint32_t out = 0;
    for (unsigned shift = 0; shift < 32; shift += 8) {
        const float a = (float)((c0 >> shift) & 0xFF), b = (float)((c1 >> shift) & 0xFF);
        out |= (uint32_t)(int)(a + (b - a) * f) << shift;
    }
    return out;
}

// Piecewise-linear sampling of keys at time t, held flat outside them.
template <class T, class Lerp>
T SampleRamp(unsigned count, const float time[], const T value[], float t, Lerp lerp) {
    // Needs at least one key. Keys are expected in ascending time.
    if (t <= time[0])
        return value[0];
    for (unsigned k = 0; k + 1 < count; ++k) {
        // Getting here means t is not below time[k], so time[k + 1] is greater than time[k] and
        // the division is never by zero. Two keys at the same time make a step: with times 0, 1,
        // 1, 2 and t = 1, the third value is returned.
        if (t < time[k + 1])
            return lerp(value[k], value[k + 1], (t - time[k]) / (time[k + 1] - time[k]));
    }
    return value[count - 1];
}

// In-place quicksort on the depth along dir, farthest first. The smaller part
// is taken next, so the stack of pending ranges stays within 32.
void SortFarthestFirst(CloudParticle* p, unsigned count, Coord3f dir) {
    struct Range {
        unsigned lo, hi;  // inclusive
    } stack[32];
    unsigned top = 0;
    stack[top++] = {0, count - 1};
    while (top) {
        const Range r = stack[--top];
        // The middle element becomes the pivot and is parked at the front, which keeps input that
        // is already nearly sorted from the last frame from splitting badly.
        std::swap(p[r.lo], p[r.lo + (r.hi - r.lo) / 2]);
        const float pivot = Dot(p[r.lo].position, dir);
        // Through the scan, lo + 1..last holds the elements farther than the pivot.
        unsigned last = r.lo;
        for (unsigned i = r.lo + 1; i <= r.hi; ++i) {
            if (Dot(p[i].position, dir) > pivot)
                std::swap(p[++last], p[i]);
        }
        // Puts the pivot in its final place, so neither part below needs to include it.
        std::swap(p[r.lo], p[last]);
        // Ranges of two or more, the larger pushed first.
        Range parts[2];
        unsigned n = 0;
        if (last > r.lo + 1)
            parts[n++] = {r.lo, last - 1};
        if (last + 1 < r.hi)
            parts[n++] = {last + 1, r.hi};
        if (n == 2 && parts[0].hi - parts[0].lo < parts[1].hi - parts[1].lo)
            std::swap(parts[0], parts[1]);
        for (unsigned i = 0; i < n; ++i)
            stack[top++] = parts[i];
    }
}

}  // namespace

// Expands the curve into c0 + c1 s + c2 s^2 + c3 s^3 for s in 0..1. At s = 1 the coefficients sum
// to p1 and the derivative comes to t1.
CloudHermitePath::CloudHermitePath(Coord3f p0, Coord3f t0, Coord3f p1, Coord3f t1)
    : c0(p0), c1(t0), c2(p1 * 3 - p0 * 3 - t0 * 2 - t1), c3(p0 * 2 - p1 * 2 + t0 + t1) {}

Coord3f CloudHermitePath::Position(float s) const {
    return c0 + (c1 + (c2 + c3 * s) * s) * s;
}

// The rate of change per unit of s, not per second; RunEmitter divides by dt to get a velocity.
Coord3f CloudHermitePath::Derivative(float s) const {
    return c1 + (c2 * 2 + c3 * (3 * s)) * s;
}

// Gives back the model references taken by GrCloudAttachEmitter and the one taken on the rebirth
// cloud at creation. The flipbook is owned outright.
CGrCloud::~CGrCloud() {
    for (CloudEmitter& e : m_emitters)
        ReleaseModel(&e);
    if (m_rebirthCloud)
        m_rebirthCloud->Release();
    delete m_flipbook;
}

// Triangles are drawn without indices; a quad takes two triangles, hence six.
unsigned CGrCloud::GetIndexCount() const {
    return (m_flags & GR_CLOUD_QUAD_GEOMETRY) ? 6 * m_particleArray.Count() : 0;
}

// Must agree with what OutputVertices writes for each particle.
unsigned CGrCloud::GetVertexCount() const {
    return ((m_flags & GR_CLOUD_QUAD_GEOMETRY) ? 4 : 3) * m_particleArray.Count();
}

// Picks the table length for the longest lifetime, about 60 samples per second up to the maximum,
// and sets m_tableRate so that the last sample falls at the end of that life. A lifetime of 2
// gives 121 samples at rate 60; a lifetime of 10 gives 256 at rate 25.5.
unsigned CGrCloud::SampleCount() {
    const float L = m_lifetime.min + m_lifetime.span;
    const unsigned n = L * 60 < (float)SAMPLES_MAX ? MathFloorToUnsigned(L * 60) + 1 : SAMPLES_MAX;
    m_tableRate = (float)(n - 1) / L;
    return n;
}

// The result indexes m_colors and, when filled, m_scales. A constant colour has one entry and rate
// 0, so the first test returns 0; that test also sends ages past the table to the last entry.
unsigned CGrCloud::TableIndex(const CloudParticle& particle) const {
    const unsigned last = m_colors.Count() - 1;
    const float at = particle.age * m_tableRate;
    if (!(at < (float)last))
        return last;
    const unsigned i = MathRoundToUnsigned(at);
    return i < last ? i : last;
}

void CGrCloud::ReserveParticles() {
    const float L = m_lifetime.min + m_lifetime.span;
    unsigned needed = m_particleArray.Count();
    for (const CloudEmitter& emitter : m_emitters) {
        // An emitter can have about lifetime / period particles alive at once: 2 / 0.5 reserves 4
        // + 1. The quotient is compared as a float before the cast, so a tiny period cannot
        // overflow it.
        const float periods = L / emitter.period;
        needed += periods < (float)RESERVE_PER_EMITTER_MAX ? (unsigned)periods + 1 : RESERVE_PER_EMITTER_MAX;
    }
    m_particleArray.Reserve(needed, m_particleArray.Count());
}

// Takes the particle after a step of length t, with q and w its position and velocity before it.
// Returns false when the particle must die. Obstacle normals must have unit length, as the
// projections below rely on it.
bool CGrCloud::HitObstacles(CloudParticle* p, float t, Coord3f q, Coord3f w) const {
    for (const CloudObstacle& obstacle : m_obstacles) {
        const Coord3f n = obstacle.normal;
        // A hit needs the step to start on the free side and end on or behind the plane. A
        // particle already behind it is left alone.
        const float dNew = Dot(n, p->position) + obstacle.d;
        if (!(dNew <= 0))
            continue;
        const float dOld = Dot(n, q) + obstacle.d;
        if (!(dOld > 0))
            continue;
        if (obstacle.type == CLOUD_OBSTACLE_KILL)
            return false;
        // f is the share of the step done before contact: distances 3 and -1 give f = 0.75 and g =
        // 0.25. The divisor is positive because dOld > 0 and dNew <= 0. Position and velocity are
        // then interpolated to the moment of contact.
        const float f = dOld / (dOld - dNew), g = 1 - f;
        p->position = q * g + p->position * f;
        p->velocity = p->velocity * f + w * g;
        // The contact point has a plane distance of about zero, so the sign of this sum tells
        // whether the velocity points to the free side. If it does, the parts along the normal are
        // dropped, and a bounce below has nothing left to reflect.
        if (Dot(n, p->position + p->velocity) + obstacle.d > 0) {
            p->velocity = p->velocity - n * Dot(n, p->velocity);
            w = w - n * Dot(n, w);
            p->acceleration = p->acceleration - n * Dot(n, p->acceleration);
        }
        switch (obstacle.type) {
        case CLOUD_OBSTACLE_BOUNCE:
            // Mirrors the velocity in the plane: (1, -2, 0) against normal (0, 1, 0) becomes (1,
            // 2, 0). w is changed alike, because later obstacles interpolate from it.
            p->velocity = p->velocity - n * (2 * Dot(n, p->velocity));
            w = w - n * (2 * Dot(n, w));
            break;
        case CLOUD_OBSTACLE_DAMP:
            // The direction stays, so the particle goes on through the plane, slowed by the
            // damping below.
            break;
        case CLOUD_OBSTACLE_STICK:
            // With velocity and acceleration zero, later steps leave the particle at the contact
            // point. The continue skips the rest of the step's travel.
            p->velocity = p->acceleration = w = {0, 0, 0};
            continue;
        default:
            ASSERT_TEXT(false, "No valid case for switch variable 'obstacle->type'");
            continue;
        }
        // Damping is the fraction of speed lost: 0 keeps it all, 1 stops the particle.
        p->velocity = p->velocity - p->velocity * obstacle.damping;
        w = w - w * obstacle.damping;
        // Spends the remaining part of the step, t * g, at the new velocity.
        p->position = p->position + p->velocity * (t * g);
    }
    return true;
}

// Advances the particles from index first to the end by t, removes the dead and grows the bounds
// by the survivors. RunEmitter passes the index of a newborn to step that one alone.
void CGrCloud::Integrate(unsigned first, float t, Coord3f* min, Coord3f* max) {
    // Runs backwards because a dead particle is overwritten by the last one, which has then
    // already been stepped. A forward loop would skip it.
    for (unsigned i = m_particleArray.Count(); i-- > first;) {
        CloudParticle& p = m_particleArray[i];
        p.age += t;
        bool alive = !(p.age > p.lifetime);
        if (alive) {
            const Coord3f q = p.position, w = p.velocity;
            // u is the change in velocity, with drag taken from the velocity at the start of the
            // step. Half of it goes into the position: velocity 10, acceleration -2, no drag and t
            // = 0.5 move the particle by 4.75 and leave velocity 9.
            const Coord3f u = (p.acceleration - p.velocity * m_drag) * t;
            p.position = p.position + (p.velocity + u * 0.5f) * t;
            p.velocity = p.velocity + u;
            alive = !m_obstacles.Count() || HitObstacles(&p, t, q, w);
        }
        if (!alive) {
            p = *m_particleArray.Top();
            m_particleArray.SetCount(m_particleArray.Count() - 1);
            continue;
        }
        Enter(p.position, min, max);
    }
}

// Spawns the particles that fell due during dt, which must not be zero. Each is placed where the
// emitter was at its birth and then flown through the rest of the update, so the spacing does not
// depend on the frame rate.
void CGrCloud::RunEmitter(CloudEmitter* e, float dt, Coord3f* min, Coord3f* max) {
    float acc = e->accumulator + dt;
    if (!(acc >= e->period)) {
        e->accumulator = acc;
        return;
    }
    const Coord3f T = {e->transform.m[0][3], e->transform.m[1][3], e->transform.m[2][3]};
    const Coord3f v = (T - e->prevPosition) * (1 / dt);
    const bool onModel = e->shape == CLOUD_SHAPE_MODEL && e->model;
    if (onModel)
        GatherSpawnVertices(*e);
    // The curve runs over s in 0..1, so velocities are multiplied by dt to become tangents.
    // Starting with the previous velocity keeps the path smooth across updates.
    const CloudHermitePath path(e->prevPosition, e->prevVelocity * dt, T, v * dt);
    acc = GrFxCatchUp(acc, m_lifetime.min + m_lifetime.span, e->period);
    e->accumulator = acc;
    const Coord3f R0 = Row(e->transform, 0), R1 = Row(e->transform, 1);
    while (e->period <= acc) {
        // After the subtraction acc is the time from this birth to the end of the update. With dt
        // = 0.1, period 0.04 and acc entering the loop at 0.11, births have 0.07 and 0.03 left, at
        // s = 0.3 and 0.7, and 0.03 carries over.
        acc -= e->period;
        e->accumulator = acc;
        const float s = (dt - acc) / dt;
        // The index of the particle about to be added, used to integrate just that one.
        const unsigned m = m_particleArray.Count();
        CloudParticle& p = *m_particleArray.Add();
        Coord3f o = {0, 0, 0};
        p.position = path.Position(s);
        switch (e->shape) {
        case CLOUD_SHAPE_RING:
            if (Present(e->radius)) {
                const float angle = Fraction() * PI * 2;
                const float radius = GrFxDraw(e->radius);
                o = R0 * (radius * cosf(angle)) + R1 * (radius * sinf(angle));
            }
            break;
        case CLOUD_SHAPE_LINE:
            if (Present(e->radius))
                o = R0 * GrFxDraw(e->radius);
            break;
        case CLOUD_SHAPE_MODEL:
            // Without model geometry to spawn on, the path stands in.
            if (onModel && s_spawnVertices.Count()) {
                const SpawnVertex& at = s_spawnVertices[RandomShared() % s_spawnVertices.Count()];
                // Replaces the path position; the radius then scatters the particle around the
                // vertex on the side of its normal.
                p.position = at.position;
                if (Present(e->radius))
                    o = RandomVectorInHemisphere(e->radius, at.normal);
            }
            break;
        case CLOUD_SHAPE_RECTANGLE:
            if (Present(e->radius)) {
                const float a = (Fraction() - 0.5f) * 2;
                const float b = (Fraction() - 0.5f) * 2;
                // Here the radius range holds two half extents, not a range to draw from: min 1
                // and span 2 give up to 3 either way along R0 and 1 along R1.
                o = R0 * ((e->radius.min + e->radius.span) * a) + R1 * (e->radius.min * b);
            }
            break;
        case CLOUD_SHAPE_SPHERE:
            if (Present(e->radius))
                o = RandomVectorInRange(e->radius);
            break;
        default:
            ASSERT_TEXT(false, "No valid case for switch variable 'emitter->shape'");
        }
        p.position = p.position + o;

        p.velocity = e->velocity;
        if (Present(e->inherit))
            p.velocity = p.velocity + path.Derivative(s) * (GrFxDraw(e->inherit) / dt);
        // Scales with the offset itself, so particles spawned farther out leave faster and those
        // without an offset get no outward speed.
        if (Present(e->outward))
            p.velocity = p.velocity + o * GrFxDraw(e->outward);
        if (Present(e->randomSpeed))
            p.velocity = p.velocity + RandomVectorInRange(e->randomSpeed);
        // Cannot divide by zero, as GrCloudAddEmitter rejects a smallest mass that is not
        // positive.
        p.inverseMass = 1 / GrFxDraw(e->mass);
        p.age = 0;
        p.lifetime = GrFxDraw(m_lifetime);
        // Force is divided by mass, while acceleration acts on heavy and light particles alike.
        // The sum is fixed at birth, apart from what obstacles do to it.
        p.acceleration = m_force * p.inverseMass + m_acceleration;
        p.rotation = RandomShared() & 15;
        // Flies the newborn to the end of the update. This may already kill and remove it, so p
        // must not be used after this call.
        Integrate(m, acc, min, max);
    }
    e->prevPosition = T;
    e->prevVelocity = v;
}

bool CGrCloud::Update(float dt, unsigned emitterCount, const int enable[]) {
    // From now on GrCloudSetEmitterTransform keeps prevPosition, so that emitter movement turns
    // into a path instead of a jump.
    m_updated = 1;
    IGrPerfAdd(PERF_CLOUD_PARTICLES, m_particleArray.Count());
    // Nothing moves, and RunEmitter divides by dt.
    if (dt == 0)
        return m_particleArray.Count() != 0;
    Coord3f min = {HUGE_VALF, HUGE_VALF, HUGE_VALF}, max = {-HUGE_VALF, -HUGE_VALF, -HUGE_VALF};
    // Must come before the emitters run: newborns are already advanced to the end of the update
    // and would otherwise be stepped twice.
    Integrate(0, dt, &min, &max);
    // enable has emitterCount entries, so emitters beyond that are not run.
    const unsigned n = emitterCount < m_emitters.Count() ? emitterCount : m_emitters.Count();
    for (unsigned i = n; i-- > 0;) {
        if (enable[i])
            RunEmitter(&m_emitters[i], dt, &min, &max);
    }
    if (Inside(min) && Inside(max)) {
        // 1.5 times the scale is the distance from a particle to the farthest corner of its
        // triangle. With a size ramp m_scale holds the largest key, so the padding covers each
        // age.
        const float pad = 1.5f * m_scale;
        IGrDynasetSetBounds(this, min - Coord3f{pad, pad, pad}, max + Coord3f{pad, pad, pad});
    } else {
        IGrDynasetClearBounds(this);
    }
    return m_particleArray.Count() != 0;
}

// Writes world-space vertices, which is why preTransformed is set. The buffers must have the sizes
// reported by GetVertexCount and GetIndexCount. Sorting reorders m_particleArray in place.
void CGrCloud::OutputVertices(unsigned vertexCount, void* vertices, uint32_t vertexFvf, unsigned indexCount,
                              uint16_t* indices, const GrMatrix matrices[], const CGrCameraSnapshot* camera,
                              uint32_t* preTransformed, uint32_t drawFlags) {
    ASSERT(vertexFvf == CloudVertex::Fvf);
    ASSERT(vertexCount == GetVertexCount());
    ASSERT(indexCount == GetIndexCount());
    *preTransformed = 1;
    const GrMatrix& M = matrices[0];
    const GrMatrix& C = *GrTransformGetViewMatrix(camera);
    if ((drawFlags & DRAW_FLAGS_SORTED) && m_particleArray.Count() >= 2) {
        const Coord3f depth = {C.m[2][0], C.m[2][1], C.m[2][2]};
        // Brings the view depth axis into the cloud's own space, so particle positions can be
        // compared without transforming each one.
        const Coord3f dir = {Dot(Column(M, 0), depth), Dot(Column(M, 1), depth), Dot(Column(M, 2), depth)};
        SortFarthestFirst(m_particleArray.Ptr(), m_particleArray.Count(), dir);
    }
    // The length of the matrix's first column serves as the size factor for both sprite axes, so
    // scaling is taken to be uniform.
    float a = M.m[0][0] * M.m[0][0] + M.m[1][0] * M.m[1][0] + M.m[2][0] * M.m[2][0];
    MathSqrt(&a);
    const bool quads = m_flags & GR_CLOUD_QUAD_GEOMETRY;
    const bool flat = m_flags & GR_CLOUD_FLAT_QUADS;

    Coord3f corner[4];
    if (quads) {
        // Corner offsets are turned from view space into world space once, then shared by the
        // particles.
        const float h = a / 2;
        const Coord3f square[4] = {{-h, h, 0}, {h, h, 0}, {h, -h, 0}, {-h, -h, 0}};
        for (unsigned k = 0; k < 4; ++k)
            corner[k] = GrMatrixInverseTransformVector(C, square[k]);
    } else {
        const float b = m_scales.Count() ? a : a * m_scale;
        // With the texture coordinates below, the unit texture square lies exactly inside this
        // triangle and covers the same area as the quad would. One triangle thus replaces two; the
        // parts outside have coordinates beyond 0..1.
        const Coord3f triangle[3] = {{0, 1.5f * b, 0}, {b, -0.5f * b, 0}, {-b, -0.5f * b, 0}};
        for (unsigned k = 0; k < 3; ++k)
            corner[k] = GrMatrixInverseTransformVector(C, triangle[k]);
    }

    CloudVertex* pv = (CloudVertex*)vertices;
    uint16_t* pi = indices;
    unsigned v = 0;
    for (const CloudParticle& particle : m_particleArray) {
        const Coord3f P = GrMatrixTransformPoint(M, particle.position);
        const unsigned i = TableIndex(particle);
        uint32_t color = m_colors[i];
        // Halves the four bytes at once; the mask removes the low bit that each byte shifts into
        // the next, so 0xFF becomes 0x7F.
        if (drawFlags & DRAW_FLAG_HALF_COLOR)
            color = (color >> 1) & 0x7F7F7F7F;
        const float size = m_scales.Count() ? m_scales[i] : m_scale;
        if (!quads) {
            // The constant scale is in the corners already.
            const float factor = m_scales.Count() ? size : 1;
            *pv++ = {P + corner[0] * factor, color, 0.5f, -1};
            *pv++ = {P + corner[1] * factor, color, 1.5f, 1};
            *pv++ = {P + corner[2] * factor, color, -0.5f, 1};
            continue;
        }
        static const float SQUARE_UV[8] = {0, 0, 1, 0, 1, 1, 0, 1};
        const float* uv = SQUARE_UV;
        if (m_flipbook) {
            const CloudFlipbook& book = *m_flipbook;
            float at = book.rate * particle.age;
            // Limited before the conversion, since a large rate times age could exceed what the
            // rounding can take.
            at = at < GR_FX_ROUND_LIMIT ? at : GR_FX_ROUND_LIMIT;
            uv = &book.uv[8 * ((MathRoundToUnsigned(at) + book.first) % book.frames)];
        }
        for (unsigned k = 0; k < 4; ++k) {
            Coord3f c = corner[k];
            if (flat) {
                // Steps of 4 in the table are 90 degrees, so four entries form a square turned by
                // the particle's rotation. Rotation 2 picks entries 2, 6, 10 and 14, an
                // axis-aligned square. It lies in the world xy plane and ignores the camera.
                const float* q = Q[(particle.rotation + 4 * k) % 16];
                c = {a * q[0], a * q[1], 0};
            }
            *pv++ = {P + c * size, color, uv[2 * k], uv[2 * k + 1]};
        }
        // Splits the quad along the diagonal from corner 1 to corner 3.
        const unsigned quad[] = {v, v + 1, v + 3, v + 3, v + 1, v + 2};
        for (unsigned k : quad)
            *pi++ = (uint16_t)k;
        v += 4;
    }
}

CGrCloud* IGrCloudFromHandle(HGrCloud cloud) {
    CGrCloud* ptr = dynamic_cast<CGrCloud*>(IGrDynasetFromHandle(HandleToRec(cloud)));
    ASSERT(ptr);
    return ptr;
}

HGrCloud GrCloudCreate(int transformIndex, float scale, Coord3f force, Coord3f acceleration, float drag,
                       const float lifetime[2], float rebirthProbability, HGrDynaset rebirthCloud, uint32_t flags) {
    CGrDynaset* rebirthCloudPtr = rebirthCloud ? IGrDynasetFromHandle(HandleToRec(rebirthCloud)) : nullptr;
    const GrFxRange particleLifetime = Range(lifetime);
    // A nonzero rebirth probability makes no sense without a cloud to spawn, so creation fails.
    if (!(rebirthCloudPtr || !rebirthProbability)) {
        ASSERT(rebirthCloudPtr || !rebirthProbability);
        return nullptr;
    }
    // The lifetime is a divisor in SampleCount. The negated test also refuses NaN.
    if (!(particleLifetime.min > 0)) {
        ASSERT(particleLifetime.min > 0);
        return nullptr;
    }
    ASSERT(PropIsInteractive());
    CGrCloud* cloud = new CGrCloud;
    IGrDynasetInit(cloud, (uint32_t)transformIndex);
    cloud->m_force = force;
    cloud->m_acceleration = acceleration;
    cloud->m_drag = drag;
    cloud->m_lifetime = particleLifetime;
    cloud->m_rebirthThreshold = rebirthCloudPtr ? MathRoundToUnsigned(rebirthProbability * 32767) : 0;
    cloud->m_rebirthCloud = rebirthCloudPtr;
    if (rebirthCloudPtr)
        rebirthCloudPtr->AddRef();
    // OutputVertices looks at the flat flag only while drawing quads, so flat implies quad
    // geometry.
    cloud->m_flags = (flags & GR_CLOUD_FLAT_QUADS) ? flags | GR_CLOUD_QUAD_GEOMETRY : flags;
    // One white entry keeps the colour table from being empty, which TableIndex depends on.
    cloud->m_colors.Add(0xFFFFFFFF);
    cloud->m_scale = scale;
    return HandleFromRec<HGrCloud>(HandleCreate(cloud, "HGrCloud", HANDLE_KEY_GRGEOMETRY, nullptr, nullptr));
}

// Returns the emitter's index, which the transform, model and enable parameters of the other calls
// refer to.
int GrCloudAddEmitter(HGrCloud cloud, uint32_t shape, float period, const float radius[2], Coord3f velocity,
                      const float inherit[2], const float outward[2], const float randomSpeed[2],
                      const float mass[2]) {
    CGrCloud* ptr = IGrCloudFromHandle(cloud);
    const GrFxRange particleMass = Range(mass);
    if (!(period > 0) || !(particleMass.min > 0)) {
        ASSERT(period > 0);
        ASSERT(particleMass.min > 0);
        return -1;
    }
    CloudEmitter& e = *ptr->m_emitters.Add();
    e.shape = shape;
    // Starting with a full period makes the first particle due at the very start of the first
    // enabled update.
    e.accumulator = period;
    e.period = period;
    e.radius = Range(radius);
    e.velocity = velocity;
    e.inherit = Range(inherit);
    e.outward = Range(outward);
    e.randomSpeed = Range(randomSpeed);
    e.mass = particleMass;
    e.prevPosition = e.prevVelocity = {0, 0, 0};
    GrMatrixIdentity(&e.transform);
    ptr->ReserveParticles();
    return (int)ptr->m_emitters.Count() - 1;
}

void GrCloudSetColorRamp(HGrCloud cloud, unsigned keyCount, const float time[], const uint32_t color[]) {
    CGrCloud* ptr = IGrCloudFromHandle(cloud);
    ASSERT(keyCount);
    ASSERT(time);
    ASSERT(color);
    if (!keyCount || !time || !color)
        return;
    // A single key needs one entry, unless a size ramp exists: the tables share an index, so the
    // colour is then repeated over the full length.
    if (keyCount <= 1 && !ptr->m_scales.Count()) {
        ptr->m_colors.SetCount(1);
        ptr->m_colors[0] = color[0];
        ptr->m_tableRate = 0;
        return;
    }
    const unsigned n = ptr->SampleCount();
    ptr->m_colors.SetCount(n);
    float t = 0;
    for (unsigned j = 0; j < n; ++j, t += 1 / ptr->m_tableRate)
        ptr->m_colors[j] = SampleRamp(keyCount, time, color, t, LerpColor);
}

void GrCloudSetScaleRamp(HGrCloud cloud, unsigned keyCount, const float time[], const float scale[]) {
    CGrCloud* ptr = IGrCloudFromHandle(cloud);
    ASSERT(keyCount);
    ASSERT(time);
    ASSERT(scale);
    if (!keyCount || !time || !scale)
        return;
    if (keyCount <= 1) {
        // An empty table tells OutputVertices to use the constant m_scale.
        ptr->m_scales.Clear();
        ptr->m_scale = scale[0];
        return;
    }
    const unsigned n = ptr->SampleCount();
    // Stretches a constant colour to the new length, since TableIndex derives its index from the
    // colour table. A colour ramp already has this length, as both come from the same lifetime.
    if (ptr->m_colors.Count() != n) {
        const uint32_t first = ptr->m_colors[0];
        ptr->m_colors.SetCount(n);
        for (uint32_t& c : ptr->m_colors)
            c = first;
    }
    ptr->m_scales.SetCount(n);
    float t = 0;
    for (unsigned j = 0; j < n; ++j, t += 1 / ptr->m_tableRate)
        ptr->m_scales[j] = SampleRamp(keyCount, time, scale, t, [](float a, float b, float f) { return a + (b - a) * f; });
    // Keeps the largest key, which Update uses to pad the bounds.
    ptr->m_scale = 0;
    for (unsigned k = 0; k < keyCount; ++k)
        ptr->m_scale = scale[k] > ptr->m_scale ? scale[k] : ptr->m_scale;
}

void GrCloudSetFlipbook(HGrCloud cloud, uint32_t across, uint32_t down, uint32_t first, uint32_t frames,
                        float rate) {
    CGrCloud* ptr = IGrCloudFromHandle(cloud);
    ASSERT(across && down && frames);
    // Frees the previous flipbook, so setting one again replaces it.
    delete ptr->m_flipbook;
    CloudFlipbook* book = ptr->m_flipbook = new CloudFlipbook{across, down, first, frames, rate};
    const float du = 1 / (float)across, dv = 1 / (float)down;
    for (uint32_t k = 0; k < frames; ++k) {
        const uint32_t c = first + k;
        // Cells count left to right, then down: with 4 across and 2 down, cell 5 is column 1, row
        // 1, so its left edge is at 0.25 and its top at 0.5.
        const float uL = (float)(c % across) * du, vT = (float)(c / across) * dv;
        const float uR = uL + du, vB = vT + dv;
        // Same corner order as SQUARE_UV and the quad corners in OutputVertices.
        for (float x : {uL, vT, uR, vT, uR, vB, uL, vB})
            book->uv.Add(x);
    }
    // Triangles ignore the flipbook, so quads are switched on. This changes the vertex and index
    // counts.
    ptr->m_flags |= GR_CLOUD_QUAD_GEOMETRY;
}

void GrCloudSetObstacles(HGrCloud cloud, unsigned count, const float planes[][4], const uint32_t types[],
                         const float damping[]) {
    CGrCloud* ptr = IGrCloudFromHandle(cloud);
    // Replaces the previous set; a count of 0 removes the obstacles.
    ptr->m_obstacles.SetCount(count);
    for (unsigned i = 0; i < count; ++i)
        ptr->m_obstacles[i] = {{planes[i][0], planes[i][1], planes[i][2]}, planes[i][3], types[i], damping[i]};
}

void GrCloudSetEmitterTransform(HGrCloud cloud, unsigned emitter) {
    CGrCloud* ptr = IGrCloudFromHandle(cloud);
    if (emitter >= ptr->m_emitters.Count())
        return;
    CloudEmitter& e = ptr->m_emitters[emitter];
    e.transform = *GrTransformGetMatrix(GR_TRANSFORM_WORLD);
    // Until the first update the start of the path follows the emitter, so no trail is drawn from
    // the origin to its first placement.
    if (!ptr->m_updated)
        e.prevPosition = {e.transform.m[0][3], e.transform.m[1][3], e.transform.m[2][3]};
}

int GrCloudUpdate(HGrCloud cloud, float elapsed, const void*, unsigned emitterCount, const int enable[]) {
    return IGrCloudFromHandle(cloud)->Update(elapsed, emitterCount, enable);
}

int GrCloudAttachEmitter(HGrCloud cloud, unsigned emitter, HGrModel model, unsigned submodelCount,
                         const uint32_t submodels[]) {
    CGrCloud* ptr = IGrCloudFromHandle(cloud);
    CGrModel* modelPtr = model ? (CGrModel*)HandleGetObject(HandleToRec(model), HANDLE_KEY_GRMODEL) : nullptr;
    ASSERT_TEXT(!model || modelPtr, "!model || modelPtr");
    ASSERT_TEXT(emitter != (unsigned)-1, "emitter != (unsigned)-1");
    // Detaching needs no submodels.
    if (modelPtr)
        ASSERT_TEXT(submodelCount && submodels, "submodelCount && submodel");
    if (emitter >= ptr->m_emitters.Count())
        return 0;
    CloudEmitter& e = ptr->m_emitters[emitter];
    // Drops the old binding first, so a null model simply detaches.
    ReleaseModel(&e);
    e.submodels.SetCount(0);
    if (!modelPtr)
        return 0;
    GrIdCheckType(modelPtr, DDI_MODEL);
    modelPtr->AddRef();
    e.model = modelPtr;
    e.submodels.Assign(submodels, submodelCount);
    return 0;
}

float GrCloudRemoveEmitters(HGrCloud cloud) {
    CGrCloud* ptr = IGrCloudFromHandle(cloud);
    for (CloudEmitter& e : ptr->m_emitters)
        ReleaseModel(&e);
    // Indices handed out earlier are void; the next emitter added gets 0 again.
    ptr->m_emitters.Clear();
    // Stays 0 for a cloud without particles. Otherwise the result tells how much longer the cloud
    // needs updates before its last particle has aged out.
    float longest = 0;
    for (const CloudParticle& p : ptr->m_particleArray)
        longest = p.lifetime - p.age > longest ? p.lifetime - p.age : longest;
    return longest;
}

void GrCloudClose(HGrCloud cloud) {
    HandleClose(HandleToRec(cloud));
}
