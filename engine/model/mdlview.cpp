// Where models are seen from and where they stand: the view stack, the
// placement setters and the level of detail chosen by the eye's distance.
#include <cmath>

#include "base/rtl/log.h"
#include "engine/model/mdlimpostor.h"
#include "engine/model/mdlpriv.h"

namespace {

// The view stack may hold this many entries less one.
const unsigned MODEL_VIEW_ABUSE = 10;
// Squared distance x 72 / model size below which level 1, then 2, holds.
const float LOD1_LIMIT = 250000;
const float LOD2_LIMIT = 1562500;
// At this size the factor in ModelUpdateLod is 1 and the limits are plain squared distances: level
// 1 below 500 units, level 2 below 1250.
const float DEFAULT_SIZE = 72;

const Coord3f DEFAULT_FORWARD = {0, 1, 0};
const Coord3f DEFAULT_UP = {0, 0, -1};

// Built on the first call with one default view at the bottom, so there is a top entry before
// anyone pushes.
TArray<ModelView>& Views() {
    static TArray<ModelView> s_views = [] {
        TArray<ModelView> views(2);
        views.Add(ModelView{});
        return views;
    }();
    return s_views;
}

// Counters rather than switches, so that users may nest: each on call needs its own off call, and
// any non-zero value counts as on.
int s_highDetail;
int s_reflectionPass;
bool s_debug;

// Tests the squared length, which saves the root: lengths from about 0.995 to 1.005 pass. A NaN
// fails both comparisons and is refused.
bool UnitLength(Coord3f v) {
    const float m = Dot(v, v);
    return m >= 0.99f && m <= 1.01f;
}

// The placement setters all end here, so the instance and its impostor get the same position and
// axes in one step.
void Placed(ModelInstance* inst, Coord3f position, Coord3f forward, Coord3f up, bool oriented) {
    inst->m_position = position;
    inst->m_forward = forward;
    inst->m_up = up;
    inst->m_flags = (inst->m_flags & ~MODEL_FLAG_ORIENTED) | (oriented ? MODEL_FLAG_ORIENTED : 0) |
                    MODEL_FLAG_CHANGED;
    ImpostorMove(inst->m_impostor, position, forward, up);
}

void ShowSubmodels(ModelInstance* inst, unsigned first, unsigned count, bool on) {
    for (unsigned i = first; i < first + count; ++i)
        ModelShowSubmodel(inst, i, on);
}

// Hides or shows a group of submodels once, as the animate flag asks.
void HideGroup(ModelInstance* inst, bool hide, uint32_t bit, unsigned first, unsigned count) {
    // The bit remembers what was last done, so a request repeated every frame touches the
    // submodels only when it changes.
    if (hide && !(inst->m_flags2 & bit)) {
        ShowSubmodels(inst, first, count, false);
        inst->m_flags2 |= bit;
    } else if (!hide && (inst->m_flags2 & bit)) {
        ShowSubmodels(inst, first, count, true);
        inst->m_flags2 &= ~bit;
    }
}

}  // namespace

// The reference points into the stack, so do not keep it across a push or a pop.
const ModelView& ModelViewTop() {
    ASSERT_TEXT(Views().Count(), "m_count");
    return Views()[Views().Count() - 1];
}

// Changes the top view in place. The eye is stored before the early return, so it is updated for
// every direction.
void ModelSetViewPoint(Coord3f eye, Coord3f direction) {
    ASSERT_TEXT(Views().Count(), "m_count");
    ModelView& view = Views()[Views().Count() - 1];
    view.eye = eye;
    const Coord3f v = {-direction.x, -direction.y, -direction.z};
    // The horizontal part is divided by its own length below, which would be zero here.
    if (v.x == 0 && v.y == 0)
        return;  // looking straight up or down: the frames stay
    const float h2 = 1 / std::sqrt(v.x * v.x + v.y * v.y);
    // (hx, hy) is the unit horizontal vector at right angles to the view direction.
    const float hx = v.y * h2, hy = -v.x * h2;
    const float n3 = 1 / std::sqrt(Dot(v, v));
    const Coord3f n = v * n3;
    // The columns are the horizontal side vector, the unit vector back towards the eye, and their
    // cross product. Direction (0, 1, 0) gives (-1, 0, 0), (0, -1, 0) and (0, 0, 1).
    const float facing[3][4] = {{hx, n.x, n.z * hy, 0}, {hy, n.y, -hx * n.z, 0}, {0, n.z, hx * n.y - hy * n.x, 0}};
    // A turn about z only: the second column is the backward vector flattened to the horizontal,
    // so for a level view both frames agree.
    const float upright[3][4] = {{hx, -hy, 0, 0}, {hy, hx, 0, 0}, {0, 0, 1, 0}};
    for (unsigned r = 0; r < 3; ++r) {
        for (unsigned c = 0; c < 4; ++c) {
            view.facing[r][c] = facing[r][c];
            view.upright[r][c] = upright[r][c];
        }
    }
}

void ModelViewPush() {
    // A copy, not a reference, so the source stays valid even if adding the entry moves the
    // array's storage.
    const ModelView top = ModelViewTop();
    Views().Add(top);
    ASSERT_TEXT(Views().Count() < MODEL_VIEW_ABUSE, "s_modelView.Count()<MODEL_VIEW_ABUSE");
}

void ModelViewPop() {
    // The bottom view must stay, since ModelViewTop needs an entry.
    ASSERT_TEXT(Views().Count() > 1, "s_modelView.Count()");
    Views().SetCount(Views().Count() - 1);
}

void ModelPushHighDetail(bool on) {
    s_highDetail += on ? 1 : -1;
}

void ModelPushReflectionPass(bool on) {
    s_reflectionPass += on ? 1 : -1;
}

bool ModelInReflectionPass() {
    return s_reflectionPass != 0;
}

void ModelToggleDebug() {
    s_debug = !s_debug;
}

bool ModelGetDebug() {
    return s_debug;
}

void ModelSetPosition(HModel model, Coord3f position, Coord3f forward, Coord3f up) {
    ModelInstance* inst = ModelFromHandle(model);
    // One bad vector replaces both, so a default is not paired with an axis it was not meant for.
    if (!UnitLength(forward) || !UnitLength(up)) {
        LogPrintf(LOG_WARNING, "ModelSetPosition: Invalid forward(%f,%f,%f) mag %f or up(%f,%f,%f) mag %f",
                  (double)forward.x, (double)forward.y, (double)forward.z, (double)Dot(forward, forward),
                  (double)up.x, (double)up.y, (double)up.z, (double)Dot(up, up));
        forward = DEFAULT_FORWARD;
        up = DEFAULT_UP;
    }
    Placed(inst, position, forward, up, true);
}

void ModelSetPositionForward(HModel model, Coord3f position, Coord3f forward) {
    ModelInstance* inst = ModelFromHandle(model);
    if (!UnitLength(forward))
        LogPrintf(LOG_WARNING, "ModelSetPosition: Invalid forward(%f,%f,%f)", (double)forward.x, (double)forward.y,
                  (double)forward.z);
    Placed(inst, position, forward, DEFAULT_UP, true);
}

// Stores the default axes but clears the oriented flag, unlike the other two setters.
void ModelSetPositionMatrix(HModel model, Coord3f position) {
    Placed(ModelFromHandle(model), position, DEFAULT_FORWARD, DEFAULT_UP, false);
}

void ModelSetScale(HModel model, float scale) {
    ModelInstance* inst = ModelFromHandle(model);
    ASSERT_TEXT(scale > 0, "scale>0");
    ASSERT_TEXT(scale < 10000.0f, "scale<10000.0f");
    inst->m_scale = scale;
    inst->m_flags |= MODEL_FLAG_CHANGED;
}

float ModelGetScale(HModel model) {
    return ModelFromHandle(model)->m_scale;
}

// Levels are the single bits 1, 2 and 4, kept in m_flags2, so testing the current level is one
// mask.
void ModelUpdateLod(ModelInstance* inst, uint32_t flags) {
    if (!(inst->m_flags & MODEL_FLAG_BUILT))
        return;
    ModelGeometry* g = inst->m_geom;
    const unsigned geosets = g->m_geosets.Count();
    if (!(flags & MODEL_ANIMATE_FIXED_LOD)) {
        const Coord3f d = inst->m_position - ModelViewTop().eye;
        const Coord3f b = inst->m_skel->m_bounds[0];
        // The bounds entry is read as a radius in x and the two ends of the height in y and z.
        const float height = b.y - b.z, width = 2 * b.x;
        const float size = height > width ? height : width;
        // Larger models keep detail farther out. At 600 units a size of 72 gives 360000, level 2,
        // while a size of 144 gives 180000, level 1.
        const float v = Dot(d, d) * DEFAULT_SIZE / size;
        uint32_t level = v < LOD1_LIMIT ? 1 : v < LOD2_LIMIT ? 2 : 4;
        if (s_highDetail || (inst->m_flags & MODEL_FLAG_FULL_DETAIL))
            level = 1;
        // Geometry is exchanged only when the level changes.
        if (!(inst->m_flags2 & level)) {
            const unsigned index = level == 4 ? 2 : level - 1;
            TArray<HGrGeometry> geometry;
            for (unsigned i = 0; i < geosets; ++i) {
                // The shift binds before the mask, so this tests bit 16 of the head word; geosets
                // that carry it vanish at the coarsest level.
                if (g->m_geosets[i].head[0] >> 16 & 0x1)
                    GrModelSetSubmodelVisible(inst->m_grModel, i, level != 4);
                // Each geoset owns three consecutive entries, finest first: geoset 2 at level 2
                // uses entry 3 * 2 + 1 = 7.
                geometry.Add(GrGeometry(g->m_grGeosets[3 * i + index]));
            }
            if (geosets)
                GrModelSetGeometry(inst->m_grModel, geosets, geometry.Ptr());
            inst->m_flags |= MODEL_FLAG_CHANGED;
            inst->m_flags2 = (inst->m_flags2 & ~MODEL_FLAG2_LOD_MASK) | level;
        }
    }
    // Must come before the groups are handled, so the geometry stays hidden even when the caller
    // does not ask for it.
    if (inst->m_flags & MODEL_FLAG_STOPPED_EMITTERS)
        flags |= MODEL_ANIMATE_HIDE_PRIMARY;
    // Submodels are numbered geosets first, then clouds: with 5 geosets and 3 clouds, the clouds
    // are 5 to 7.
    HideGroup(inst, flags & MODEL_ANIMATE_HIDE_CLOUDS, MODEL_FLAG2_CLOUDS_HIDDEN, geosets, g->m_clouds.Count());
    HideGroup(inst, flags & MODEL_ANIMATE_HIDE_PRIMARY, MODEL_FLAG2_PRIMARY_HIDDEN, 0, geosets);
}
