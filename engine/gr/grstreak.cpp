/*
 * Turns the motion of two edge points into a fading ribbon of textured quads.
 * GrStreakUpdateEmitter feeds the points to StreakEmitter::Update, which ages a ring of segments,
 * drops new ones along StreakCurve at regular intervals and ends with a head segment at the
 * current points. OutputVertices then writes two vertices per live segment and six indices per
 * gap, so its buffers must match m_totalSegments and GetIndexCount. GrStreakReset passes the
 * emitters' bounds to the dynaset and has to follow the updates it should cover.
 */
#include "engine/gr/grstreak.h"

#include <cmath>

#include "base/os/win32/core/ederror.h"
#include "base/rtl/prop.h"
#include "base/rtl/rtlmath.h"
#include "engine/gr/grfxrand.h"

namespace {

const uint32_t DRAW_FLAG_HALF_COLOR = 0x2000;

Coord3f Min(Coord3f a, Coord3f b) {
    return {fminf(a.x, b.x), fminf(a.y, b.y), fminf(a.z, b.z)};
}
Coord3f Max(Coord3f a, Coord3f b) {
    return {fmaxf(a.x, b.x), fmaxf(a.y, b.y), fmaxf(a.z, b.z)};
}

}  // namespace

// Cubic through p1 at s = 0 and p2 at s = 1; p0 only bends it, so that it leaves p1 with slope (p2
// - p0) / 2. The weights sum to 1 for any s: at 0.5 they are -0.09375, 0.6875 and 0.40625.
Coord3f StreakCurve(float s, Coord3f p0, Coord3f p1, Coord3f p2) {
    const float s2 = s * s, s3 = s2 * s;
    const float w0 = -0.25f * s3 + 0.75f * s2 - 0.5f * s;
    const float w1 = 0.5f * s3 - 1.5f * s2 + 1;
    const float w2 = -0.25f * s3 + 0.75f * s2 + 0.5f * s;
    return p0 * w0 + p1 * w1 + p2 * w2;
}

void StreakEmitter::Enter(Coord3f p) {
    boundsMin = Min(boundsMin, p);
    boundsMax = Max(boundsMax, p);
}

StreakSegment& StreakEmitter::Append() {
    // A full ring gives up its oldest segment rather than overwrite the newest.
    if (liveCount == capacity) {
        ringStart = (ringStart + 1) % capacity;
        --liveCount;
    }
    return At(liveCount++);
}

void StreakEmitter::Update(float t, Coord3f a, Coord3f va, Coord3f b, Coord3f vb) {
    // Inverted infinite bounds, so the first point entered sets both corners.
    boundsMax = {-HUGE_VALF, -HUGE_VALF, -HUGE_VALF};
    boundsMin = {HUGE_VALF, HUGE_VALF, HUGE_VALF};
    // With no past yet, all history is the current points, so the curve stays there and the
    // distance moved is 0.
    if (firstUpdate) {
        firstUpdate = 0;
        history[0] = history[2] = a;
        history[1] = history[3] = b;
    }
    // The last update's head was provisional and goes. A lone segment stays, so the ribbon keeps a
    // starting point.
    if (liveCount > 1)
        --liveCount;
    // From here t is the distance edge A moved, which makes lifetime and dropPeriod lengths too.
    // history[2] must still hold the last update's point.
    if (flags & STREAK_FLAG_BY_DISTANCE) {
        const Coord3f d = a - history[2];
        t = sqrtf(Dot(d, d));
    }

    const float k = t / lifetime;
    // Tests the second-oldest segment, not the oldest: one expired segment stays, with its life
    // clamped to 0 below, so the tail fades out at the last visible segment instead of being cut
    // off there.
    while (liveCount > 1 && At(1).life <= k) {
        ringStart = (ringStart + 1) % capacity;
        --liveCount;
    }
    for (unsigned i = 0; i < liveCount; ++i) {
        StreakSegment& segment = At(i);
        segment.life = segment.life - k > 0 ? segment.life - k : 0;
        segment.a = segment.a + segment.va * t;
        segment.b = segment.b + segment.vb * t;
        Enter(segment.a);
        Enter(segment.b);
    }

    accumulator = GrFxCatchUp(accumulator + t, lifetime, dropPeriod);
    while (dropPeriod <= accumulator) {
        emittedTotal += dropPeriod;
        accumulator -= dropPeriod;
        // What is left in the accumulator is the time since this drop, so s is its place within
        // the update. With t = 10, period 4 and an accumulator of 11, drops leave 7 and 3, giving
        // s = 0.3 and 0.7; a lifetime of 20 starts them at life 0.65 and 0.85.
        const float s = t > 0 ? (t - accumulator) / t : 1;
        StreakSegment& segment = Append();
        segment.a = StreakCurve(s, history[0], history[2], a);
        segment.b = StreakCurve(s, history[1], history[3], b);
        segment.va = va;
        segment.vb = vb;
        segment.life = 1 - accumulator / lifetime;
        segment.texturePosition = emittedTotal;
        // The drop happened accumulator ago, so it gets the drift it would have had since then.
        segment.a = segment.a + va * accumulator;
        segment.b = segment.b + vb * accumulator;
    }
    // Shift only after the drops, whose curves need the two previous positions.
    history[0] = history[2];
    history[1] = history[3];
    history[2] = a;
    history[3] = b;

    // The head joins the ribbon to the emitter's present position; its texture position includes
    // the part of a period not yet dropped.
    StreakSegment& head = Append();
    head = {a, b, va, vb, 1, emittedTotal + accumulator};
    Enter(a);
    Enter(b);
}

CGrStreak::~CGrStreak() {
    for (StreakEmitter* emitter : m_emitters) {
        delete[] emitter->ring;
        delete emitter;
    }
}

unsigned CGrStreak::GetIndexCount() const {
    unsigned count = 0;
    // An emitter without segments must be skipped, since 6 * 0 - 6 would wrap around in unsigned
    // arithmetic.
    for (const StreakEmitter* emitter : m_emitters)
        count += emitter->liveCount ? 6 * emitter->liveCount - 6 : 0;
    return count;
}

void CGrStreak::OutputVertices(unsigned vertexCount, void* vertices, uint32_t vertexFvf, unsigned indexCount,
                               uint16_t* indices, const GrMatrix*, const CGrCameraSnapshot*,
                               uint32_t* preTransformed, uint32_t drawFlags) {
    using Vertex = StreakVertex;
    ASSERT(vertexCount == m_totalSegments * 2);
    ASSERT(vertexFvf == Vertex::Fvf);
    *preTransformed = 0;
    Vertex* pv = (Vertex*)vertices;
    Vertex* pvTerm = pv + vertexCount;
    uint16_t* pi = indices;
    uint16_t* piTerm = indices + indexCount;
    unsigned v = 0;
    for (StreakEmitter* emitter : m_emitters) {
        for (unsigned i = 0; i < emitter->liveCount; ++i) {
            const StreakSegment& segment = emitter->At(i);
            // Life scales the colour's own alpha: 0.5 of 255 gives 127.
            const unsigned alpha = (emitter->flags & STREAK_FLAG_NO_FADE)
                                       ? 255
                                       : MathFloorToUnsigned(segment.life * (float)(emitter->color >> 24));
            uint32_t color = (emitter->color & 0xFFFFFF) | (alpha << 24);
            // Halves all four channels at once; the mask clears the bit each channel shifts into
            // its neighbour. 0xFF804020 becomes 0x7F402010.
            if (drawFlags & DRAW_FLAG_HALF_COLOR)
                color = (color >> 1) & 0x7F7F7F7F;
            // A fixed texture stays attached to the segments. Otherwise u is measured back from
            // the head, which is always at 1: with scale 1 and lifetime 2, a segment 1 behind it
            // gets 0.5.
            const float u = (emitter->flags & STREAK_FLAG_FIXED_TEXTURE)
                                ? emitter->textureScale * segment.texturePosition / emitter->lifetime
                                : 1 + emitter->textureScale *
                                          (segment.texturePosition - (emitter->emittedTotal + emitter->accumulator)) /
                                          emitter->lifetime;
            *pv++ = {segment.a, color, u, 0};
            *pv++ = {segment.b, color, u, 1};
        }
        // v is the first vertex of the pair before the gap. Three segments use v = 0 and 2 and
        // leave it at 4; the extra step below skips the last pair, so the next emitter starts at 6
        // and is not joined to this one.
        for (unsigned gap = 1; gap < emitter->liveCount; ++gap, v += 2) {
            const unsigned quad[] = {v, v + 2, v + 3, v, v + 3, v + 1};
            for (unsigned i : quad)
                *pi++ = (uint16_t)i;
        }
        if (emitter->liveCount)
            v += 2;
    }
    ASSERT(pv == pvTerm);
    ASSERT(pi == piTerm);
}

CGrStreak* IGrStreakFromHandle(HGrStreak streak) {
    // A handle to another kind of dynaset makes the cast null and trips the ASSERT.
    CGrStreak* ptr = dynamic_cast<CGrStreak*>(IGrDynasetFromHandle(HandleToRec(streak)));
    ASSERT(ptr);
    return ptr;
}

HGrStreak GrStreakCreate(int transformIndex) {
    ASSERT(PropIsInteractive());
    CGrStreak* streak = new CGrStreak;
    IGrDynasetInit(streak, (uint32_t)transformIndex);
    return HandleFromRec<HGrStreak>(HandleCreate(streak, "HGrStreak", HANDLE_KEY_GRGEOMETRY, nullptr, nullptr));
}

int GrStreakAddEmitter(HGrStreak streak, float lifeTime, float period, float textureScale, uint32_t flags) {
    CGrStreak* ptr = IGrStreakFromHandle(streak);
    // The negated comparisons also turn away NaN.
    if (!(period > 0) || !(lifeTime > 0))
        return -1;
    StreakEmitter* emitter = new StreakEmitter;
    emitter->dropPeriod = period;
    emitter->flags = flags;
    emitter->lifetime = lifeTime;
    emitter->textureScale = textureScale;
    // Past the rounding's range the ring holds as many segments as one update
    // can drop after its catch-up.
    const float ratio = lifeTime / period;
    // A lifetime of 1 and a period of 0.25 give 4 + 3 = 7 slots.
    emitter->capacity = MathCeilToUnsigned(ratio <= GR_FX_ROUND_LIMIT ? ratio : GR_FX_ROUND_LIMIT) + 3;
    emitter->ring = new StreakSegment[emitter->capacity];
    return (int)ptr->m_emitters.Add(emitter);
}

void GrStreakUpdateEmitter(HGrStreak streak, unsigned emitter, float elapsed, Coord3f a, Coord3f va, Coord3f b,
                           Coord3f vb) {
    CGrStreak* ptr = IGrStreakFromHandle(streak);
    ASSERT(emitter < ptr->m_emitters.Count());
    StreakEmitter* e = ptr->m_emitters[emitter];
    // Take the old count out before the update and add the new one after, as GetVertexCount relies
    // on the total.
    ptr->m_totalSegments -= e->liveCount;
    e->Update(elapsed, a, va, b, vb);
    ptr->m_totalSegments += e->liveCount;
}

// Segments store no colour, so a change recolours the whole ribbon at the next output.
void GrStreakSetEmitterColor(HGrStreak streak, unsigned emitter, const uint32_t* color) {
    CGrStreak* ptr = IGrStreakFromHandle(streak);
    ASSERT(emitter < ptr->m_emitters.Count());
    ptr->m_emitters[emitter]->color = *color;
}

// Clears no segments: it merges the emitters' bounds and sets them on the dynaset. Without
// emitters the dynaset's bounds stay as they were.
void GrStreakReset(HGrStreak streak) {
    CGrStreak* ptr = IGrStreakFromHandle(streak);
    if (!ptr->m_emitters.Count())
        return;
    Coord3f min = ptr->m_emitters[0]->boundsMin, max = ptr->m_emitters[0]->boundsMax;
    for (const StreakEmitter* emitter : ptr->m_emitters) {
        min = Min(min, emitter->boundsMin);
        max = Max(max, emitter->boundsMax);
    }
    IGrDynasetSetBounds(ptr, min, max);
}

void GrStreakClose(HGrStreak streak) {
    HandleClose(HandleToRec(streak));
}
