// The parts of an instance the graphics layer simulates, stepped by the
// animation pass: cloths in the wind under their weight, and the ribbons
// streak emitters leave between their two attach points.
#include "engine/gr/grxform.h"
#include "engine/model/mdlpriv.h"

namespace {

// Centimetres per second squared, times the cloth's weight.
const float GRAVITY = 980;
const uint32_t STREAK_SEQUENCE_TIME = 0x8;
const uint32_t TRACK_MODEL_TIME = 0x4;

bool ReducedLevel(uint32_t flags2) {
    const uint32_t level = flags2 & MODEL_FLAG2_LOD_MASK;
    return level == 2 || level == 4;
}

}  // namespace

void ModelAnimateCloths(ModelInstance* inst, int32_t ticks, bool switchLevel) {
    const ModelGeometry* g = inst->m_geom;
    if (!inst->m_cloths.Count())
        return;
    const bool reduced = ReducedLevel(inst->m_flags2);
    if (switchLevel && reduced != ((inst->m_flags2 & MODEL_FLAG2_CLOTHS_REDUCED) != 0)) {
        for (HGrCloth cloth : inst->m_cloths)
            GrClothSetLod(cloth, reduced ? 1 : 0);
        inst->m_flags2 ^= MODEL_FLAG2_CLOTHS_REDUCED;
    }
    const Coord3f wind = ModelGetWind();
    const unsigned first = g->m_geosets.Count() + g->m_clouds.Count();
    for (unsigned i = 0; i < inst->m_cloths.Count(); ++i) {
        const uint8_t* cloth = g->m_cloths.Rec(i);
        const float w = MdlF32(cloth + MDL_CLOTH_WEIGHT);  // the loader keeps both in their limits
        const Coord3f force = {wind.x / w, wind.y / w, wind.z / w + GRAVITY * w};
        GrClothUpdate(inst->m_cloths[i], ticks * 0.00001f, cloth[MDL_CLOTH_RIGIDNESS], inst->m_grModel, first + i,
                      force, w);
    }
}

void ModelAnimateStreaks(ModelInstance* inst, int32_t ticks) {
    const ModelGeometry* g = inst->m_geom;
    if (!inst->m_streakEmitters.Count())
        return;
    const CMdlRecords& systems = g->m_streakSystems;
    const float factor = inst->m_appliedOpacity / 255.0f;
    for (unsigned e = 0; e < inst->m_streakEmitters.Count(); ++e) {
        const MdlStreakEmitter& state = inst->m_streakEmitters[e];
        const uint32_t a = systems.Word(e, MDL_STREAK_POINT_A), b = systems.Word(e, MDL_STREAK_POINT_B);
        // Edges at points the skeleton lacks leave nothing behind.
        if (state.emitter < 0 || a >= inst->m_actionPoints.Count() || b >= inst->m_actionPoints.Count())
            continue;
        const uint32_t flags = systems.Word(e, 0);
        HGrStreak streak = inst->m_streaks[systems.Word(e, 4)];
        const int32_t bone = (int32_t)g->m_streaks.Word(systems.Word(e, 4), 8);
        // The edges in the space of the streak's bone, which draws them.
        GrTransformPush(GR_TRANSFORM_WORLD);
        GrModelApplyWorldTransform(inst->m_grModel, bone < 0 ? g->m_boneCount : (unsigned)bone);
        Coord3f points[2] = {inst->m_actionPoints[a].position, inst->m_actionPoints[b].position};
        Coord3f directions[2] = {state.directions[0], state.directions[1]};
        ModelWorldToLocal(false, 2, points);
        ModelWorldToLocal(true, 2, directions);
        GrStreakUpdateEmitter(streak, (unsigned)state.emitter, ticks * 0.00001f, points[0], directions[0], points[1],
                              directions[1]);
        GrTransformPop(GR_TRANSFORM_WORLD, 1);
        if (state.colorTrack) {
            const uint32_t colour =
                ModelColorTrackSample(inst->m_skel->m_colorTracks, state.colorTrack,
                                      flags & STREAK_SEQUENCE_TIME ? TRACK_MODEL_TIME : 0, inst->m_seq.main.time, factor);
            GrStreakSetEmitterColor(streak, (unsigned)state.emitter, &colour);
        }
    }
    for (HGrStreak streak : inst->m_streaks)
        GrStreakReset(streak);
}
