/*
 * Draws ribbons that trail behind two points of a moving model. AvStreakCreate samples the points
 * and builds a dynamic vertex set with its model; AvStreakUpdateAll then runs Update on each
 * listed streak, which fades the old segments, samples the points again when new segments are due
 * and writes them into faded or added slots. Streaks still running hand their models to the
 * caller, and finished ones leave the list. The free slot array is shared scratch, refilled for
 * each streak in turn.
 */
#include "qm/agentview/avstreak.h"

#include <cmath>
#include <limits>

#include "base/os/win32/core/ederror.h"
#include "base/rtl/exe/file.h"
#include "base/rtl/list.h"
#include "base/rtl/log.h"
#include "base/rtl/rtlmath.h"
#include "engine/gr/grdyn.h"
#include "engine/gr/grfvf.h"
#include "engine/gr/grmaterial.h"
#include "engine/gr/grmodel.h"
#include "engine/gr/grtexture.h"
#include "engine/gr/grxform.h"
#include "qm/agentview/avint.h"
#include "qm/agentview/avutil.h"
#include "qm/const/constcolor.h"

namespace {

// Lock casts the vertex memory to AvStreakVertex, so this format and that struct have to change
// together.
const uint32_t STREAK_FVF = GR_FVF_POSITION | GR_FVF_DIFFUSE | GR_FVF_TEXCOORDS(1);
static_assert(STREAK_FVF == 0x109);
const unsigned SLOT_VERTICES = 6;
const uint32_t SOLID_COLOR = 0xFFC04040;
// Either kind of texture is made modifiable, because GrTextureAdjustColor tints it after creation.
const uint32_t TEXTURE_FLAGS = GR_TEXTURE_ENABLE_MODIFICATION;
const int TEXTURE_OP = 7;
const uint32_t LAYER_FLAGS = 66, MATERIAL_FLAGS = 194;
const unsigned SORT_ORDER = 0, RENDER_PASS = 2;
const float U_STEP = 0.1f;

class CStreak : public CHandleObject {
public:
    ~CStreak() override {
        HandleClose(HandleToRec(m_geometry));
        GrModelClose(m_model);
        HandleClose(HandleToRec(m_source));
    }

    float m_age = 0;
    const ConstStreakClass* m_class = nullptr;
    uint8_t m_alpha = 0;
    float m_createRate = 0;  // segments a second
    HGrDynaset m_geometry = nullptr;
    float m_fadeRate = 0;    // alpha a second
    float m_fadeTime = 0;
    HGrModel m_model = nullptr;
    // The last two samples of both edges. With the new sample they shape the curve when several
    // segments fall due in one frame.
    Coord3f m_prevA = {}, m_prevB = {}, m_curA = {}, m_curB = {};
    // Slot of the newest segment, whose far edge the next one continues; -1 when there is none or
    // it has faded out.
    int m_lastSegment = -1;
    // Starts as an empty box, so the first point sets all its sides. It never shrinks, even when
    // the segments that stretched it have faded.
    Coord3f m_boundsMax = {-INF, -INF, -INF}, m_boundsMin = {INF, INF, INF};
    unsigned m_slots = 0;
    HModel m_source = nullptr;
    unsigned m_created = 0;
    TLink m_link;
};

struct Streaks {
    LIST_DECLARE(CStreak, m_link) list;  // one reference each
    TArray<unsigned> freeSlots;          // the one being updated's
};
Streaks s_streaks;

uint8_t Alpha(const AvStreakVertex& v) {
    return (uint8_t)(v.diffuse >> 24);
}

// Replaces the whole diffuse value: the colour bits become zero and only the alpha carries
// anything.
void SetAlpha(AvStreakVertex* v, unsigned alpha) {
    v->diffuse = (uint32_t)alpha << 24;
}

void Grow(CStreak* s, Coord3f p) {
    // An infinite x marks a missing sample; taken into the box, it would stretch it without end.
    ASSERT_TEXT(p.x != (float)HUGE_VAL, "position.x != (float)HUGE_VAL");
    s->m_boundsMin = {MathMin(s->m_boundsMin.x, p.x), MathMin(s->m_boundsMin.y, p.y), MathMin(s->m_boundsMin.z, p.z)};
    s->m_boundsMax = {MathMax(s->m_boundsMax.x, p.x), MathMax(s->m_boundsMax.y, p.y), MathMax(s->m_boundsMax.z, p.z)};
}

// The size comes from m_slots, so a new slot has to be counted before the lock that is to cover
// it.
AvStreakVertex* Lock(CStreak* s) {
    return (AvStreakVertex*)GrDynasetLockVertices(s->m_geometry, s->m_slots * SLOT_VERTICES);
}

void Unlock(CStreak* s) {
    GrDynasetUnlockVertices(s->m_geometry, s->m_boundsMin, s->m_boundsMax);
}

void Vertex(AvStreakVertex* v, Coord3f p, unsigned alpha, float u, float side) {
    *v = {p.x, p.y, p.z, 0, u, side};
    SetAlpha(v, alpha);
}

// The segment from the predecessor's new edge (or the current samples) to
// the new samples, or part of the way along the curve toward them.
void WriteSegment(CStreak* s, AvStreakVertex* vertices, unsigned slot, float f, int predecessor, Coord3f sa,
                  Coord3f sb) {
    Coord3f oldA = s->m_curA, oldB = s->m_curB;
    unsigned oldAlphaA = s->m_alpha, oldAlphaB = s->m_alpha;
    if (predecessor >= 0) {
        // Vertices 4 and 5 are the predecessor's new edge. Taking its position and its faded alpha
        // makes the two segments meet without a gap or a step in brightness.
        const AvStreakVertex* p = vertices + SLOT_VERTICES * predecessor;
        oldA = {p[4].x, p[4].y, p[4].z};
        oldB = {p[5].x, p[5].y, p[5].z};
        oldAlphaA = Alpha(p[4]);
        oldAlphaB = Alpha(p[5]);
    }
    Coord3f newA = sa, newB = sb;
    unsigned alphaA = s->m_alpha, alphaB = s->m_alpha;
    // At 1 the samples are used as they are. Below it the alpha climbs from the old edge toward
    // full: with f = 0.5, an old alpha of 100 and a full one of 200, the new edge gets 150.
    if (f != 1) {
        newA = MathSplineEval3(f, s->m_prevA, s->m_curA, sa);
        newB = MathSplineEval3(f, s->m_prevB, s->m_curB, sb);
        alphaA = MathRoundToUnsigned(f * ((float)s->m_alpha - (float)oldAlphaA) + (float)oldAlphaA);
        alphaB = MathRoundToUnsigned(f * ((float)s->m_alpha - (float)oldAlphaB) + (float)oldAlphaB);
    }
    // The texture runs on along the ribbon by the count of segments made, not by slot: with three
    // made before, this one spans 0.3 to 0.4.
    const float u0 = U_STEP * (float)s->m_created, u1 = u0 + U_STEP;
    AvStreakVertex* v = vertices + SLOT_VERTICES * slot;
    // Two triangles, oldB oldA newA and oldB newA newB. Update relies on this order: vertex 3
    // repeats 0 and vertex 4 repeats 2.
    Vertex(v + 0, oldB, oldAlphaB, u0, 0);
    Vertex(v + 1, oldA, oldAlphaA, u0, 1);
    Vertex(v + 2, newA, alphaA, u1, 1);
    Vertex(v + 3, oldB, oldAlphaB, u0, 0);
    Vertex(v + 4, newA, alphaA, u1, 1);
    Vertex(v + 5, newB, alphaB, u1, 0);
    Grow(s, newB);
    Grow(s, newA);
}

// One frame of a streak; whether it has finished.
bool Update(CStreak* s, float dt) {
    bool finished = true;
    TArray<unsigned>& freeSlots = s_streaks.freeSlots;
    freeSlots.Trunc(0);
    AvStreakVertex* vertices = nullptr;
    if (s->m_slots) {
        // No alpha is above 255: a longer frame fades as far.
        const unsigned fade = MathRoundToUnsigned(MathMin(dt * s->m_fadeRate, 255));
        vertices = Lock(s);
        for (unsigned slot = 0; slot < s->m_slots; ++slot) {
            AvStreakVertex* v = vertices + SLOT_VERTICES * slot;
            // Four corners are faded and the two repeated ones copied from them, so both triangles
            // keep the same alpha along their shared side.
            for (unsigned i : {0u, 1u, 2u, 5u}) {
                const unsigned a = Alpha(v[i]);
                SetAlpha(v + i, a > fade ? a - fade : 0);
            }
            SetAlpha(v + 3, Alpha(v[0]));
            SetAlpha(v + 4, Alpha(v[2]));
            // The new edge never starts dimmer than the old one and both fade alike, so when it
            // reaches zero the whole segment is invisible.
            if (Alpha(v[2]) || Alpha(v[5])) {
                finished = false;
            } else {
                freeSlots.Add(slot);
                // This slot may be overwritten below, so it can no longer serve as predecessor;
                // the next segment starts from the current samples instead.
                if (s->m_lastSegment == (int)slot)
                    s->m_lastSegment = -1;
            }
        }
    }
    // A streak with no segment yet is still waiting for its first, not done.
    if (!s->m_created)
        finished = false;
    s->m_age += dt;
    ASSERT_TEXT(s->m_age >= 0.0f, "m_age >= 0.0f");
    // Segments that should exist by now: at 10 a second an age of 0.35 s gives 3. The class
    // maximum caps the count however old the streak grows.
    const unsigned target = (unsigned)std::floor(MathMin(s->m_age * s->m_createRate, (float)s->m_class->maxSegments));
    if (s->m_created < target) {
        Coord3f points[2];
        const bool result = AvGetActionPoints(s->m_source, AV_STREAK_TRAIL_KEY, 2, points);
        ASSERT_TEXT(result, "result");
        // The model no longer gives the points, so the streak ends at once, even with segments
        // still visible.
        if (points[0].x == INF) {
            finished = true;
        } else {
            if (!s->m_created) {
                Grow(s, points[0]);
                Grow(s, points[1]);
            }
            finished = false;
            const unsigned due = target - s->m_created;
            for (unsigned k = 1; k <= due; ++k) {
                // A long frame's segments are spread along the curve: three due end at 1/3, 2/3
                // and 1. The last is set to exactly 1 so that it lands on the samples.
                const float f = k == due ? 1 : (float)k / (float)due;
                unsigned slot;
                if (freeSlots.Count()) {
                    slot = freeSlots.Pop();
                } else {
                    // A larger lock is needed, so the present one is ended first. The pointer may
                    // change, which is why the predecessor is passed to WriteSegment as a slot
                    // number.
                    if (vertices)
                        Unlock(s);
                    slot = s->m_slots++;
                    vertices = Lock(s);
                }
                WriteSegment(s, vertices, slot, f, s->m_lastSegment, points[0], points[1]);
                ++s->m_created;
                s->m_lastSegment = (int)slot;
            }
            // Moved on only after the loop, since WriteSegment reads the older samples for every
            // segment of the frame.
            s->m_prevA = s->m_curA;
            s->m_prevB = s->m_curB;
            s->m_curA = points[0];
            s->m_curB = points[1];
        }
    }
    // Still null when the streak had no slots and got none this frame; then nothing is locked.
    if (vertices)
        Unlock(s);
    return finished;
}

CStreak* FromHandle(HStreak streak) {
    return static_cast<CStreak*>(HandleGetObject(HandleToRec(streak), 0));
}

}  // namespace

HStreak AvStreakCreate(unsigned streakClass, HModel source, float duration, uint32_t flags) {
    // Classes and durations follow the servers' skills and flight times.
    if (streakClass >= STREAK_CLASSES) {
        AvLogPrintf(LOG_ERROR, "AgentView: refused streak class %u", streakClass);
        return nullptr;
    }
    const ConstStreakClass& row = ConstStreakGetClass(streakClass);
    // Class 0 makes no segments and so would never end.
    if (!row.maxSegments || !source || !(duration > 0))
        return nullptr;
    duration = MathMin(duration, AV_STREAK_DURATION_MAX);
    Coord3f points[2];
    if (!AvGetActionPoints(source, AV_STREAK_TRAIL_KEY, 2, points) || points[0].x == INF)
        return nullptr;

    CStreak* s = new CStreak;
    s->m_class = &row;
    s->m_alpha = row.alpha;
    // The class's segments are spread evenly over the duration: 20 in 2 s is 10 a second.
    s->m_createRate = (float)row.maxSegments / duration;
    ASSERT_TEXT(s->m_createRate >= 0.0f, "m_createRate >= 0.0f");
    s->m_fadeRate = (float)row.alpha / row.fadeTime;
    s->m_fadeTime = row.fadeTime;
    // The streak's own handle to the model, closed in the destructor; the later samples are taken
    // through it.
    s->m_source = HandleFromRec<HModel>(HandleDuplicate(HandleToRec(source)));
    // Both samples start at the same point, as there is no earlier movement to curve from.
    s->m_prevA = s->m_curA = points[0];
    s->m_prevB = s->m_curB = points[1];

    s->m_geometry = GrDynasetCreate(STREAK_FVF, 0);
    HGrTexture texture;
    if (row.fileId) {
        wchar_t path[FILE_PSEUDO_PATH_CHARS];
        ArchiveFileIdToPath(row.fileId, path, FILE_PSEUDO_PATH_CHARS);
        texture = GrTextureCreateFromFile(path, TEXTURE_FLAGS);
    } else {
        texture = GrTextureCreateSolidEx(SOLID_COLOR, TEXTURE_FLAGS);
    }
    const ConstColorAdjust adjust = ConstColorGetAdjust(row.hue, row.saturation, row.value);
    GrTextureAdjustColor(texture, 0, 1, adjust.hue, adjust.saturation, adjust.value);
    const int ops[] = {TEXTURE_OP};
    const uint32_t layerFlags[] = {LAYER_FLAGS};
    HGrMaterial material = GrMaterialCreate(1, &texture, ops, layerFlags, nullptr, nullptr, MATERIAL_FLAGS, SORT_ORDER);
    const HGrGeometry geometry = GrGeometry(s->m_geometry);
    s->m_model = GrModelCreate(1, &geometry, &material, nullptr, nullptr);
    // The texture and material handles were needed only to build the model; the streak keeps just
    // the model and the geometry.
    HandleClose(HandleToRec(texture));
    GrMaterialClose(material);
    // Sampled points go into the vertices as they are, so the model must not move them again.
    GrTransformIdentity(GR_TRANSFORM_WORLD);
    GrModelSetWorldTransform(s->m_model, 0);
    GrModelSetRenderPass(s->m_model, RENDER_PASS);

    // The list's reference, given back when AvStreakUpdateAll or AvStreakDestroyAll unlinks the
    // streak.
    s->AddRef();
    s_streaks.list.Link(s);
    // Null here does not mean failure: the streak is listed and runs to its end by itself.
    if (flags & AV_STREAK_NO_HANDLE)
        return nullptr;
    return HandleFromRec<HStreak>(HandleCreate(s, "HStreak", 0, nullptr, nullptr));
}

bool AvStreakUpdateAll(float seconds, TArray<HGrModel>* models) {
    ASSERT(models);
    const unsigned before = models->Count();
    for (CStreak *s = s_streaks.list.Head(), *next; s; s = next) {
        // Read before the update, as the release below may delete the streak.
        next = s_streaks.list.Next(s);
        if (Update(s, seconds)) {
            s->m_link.Unlink();
            s->Release();
        } else {
            // This is the streak's own handle, not a duplicate, so it must not be closed by
            // whoever reads the list.
            models->Add(s->m_model);
        }
    }
    const unsigned added = models->Count() - before;
    // The camera is set just for the models added here; those already in the caller's array are
    // left alone.
    if (added)
        GrModelSetCameraArray(added, models->Ptr() + before);
    return added != 0;
}

void AvStreakDestroyAll() {
    while (CStreak* s = s_streaks.list.Head()) {
        s->m_link.Unlink();
        s->Release();
    }
    s_streaks.freeSlots.Clear();
}

bool AvStreakGetState(HStreak streak, AvStreakState* state) {
    const CStreak* s = FromHandle(streak);
    if (!s)
        return false;
    *state = {s->m_created, s->m_slots, s->m_lastSegment, s->m_age, s->m_createRate, s->m_fadeRate, s->m_alpha,
              s->m_model};
    return true;
}

void AvStreakGetVertices(HStreak streak, TArray<AvStreakVertex>* vertices) {
    CStreak* s = FromHandle(streak);
    vertices->Trunc(0);
    if (!s || !s->m_slots)
        return;
    const AvStreakVertex* v = Lock(s);
    // Copied in slot order, which is not the order of age once slots are reused, and with faded
    // slots included.
    for (unsigned i = 0; i < s->m_slots * SLOT_VERTICES; ++i)
        vertices->Add(v[i]);
    Unlock(s);
}

// Counts listed streaks only; a finished one is left out even while a handle to it is open.
unsigned AvStreakCount() {
    unsigned count = 0;
    for (CStreak* s = s_streaks.list.Head(); s; s = s_streaks.list.Next(s))
        ++count;
    return count;
}
