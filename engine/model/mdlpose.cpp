// The bone pose and the texture animations of an instance: each bone's key
// tracks sampled at the main channel's time and multiplied onto the world
// stack in depth-first order, each texture animation onto the texture stack.
#include <cmath>

#include "base/rtl/log.h"
#include "engine/gr/grlight.h"
#include "engine/gr/grxform.h"
#include "engine/model/mdlimpostor.h"
#include "engine/model/mdlpriv.h"

namespace {

const uint32_t TEX_ANIM_CLOCK = 0x8000000;
const uint32_t TEX_ANIM_FLIP_V = 0x20000000;

// A track inside a key record: its key count and where its times start.
struct Track {
    unsigned count;
    const uint8_t* times;

    const uint8_t* Values() const { return times + 4 * count; }
    bool Sample(int64_t t, unsigned floats, float out[]) const {
        if (!count)
            return false;
        MdlKeySample(Values(), floats, MdlKeyFind(times, count, t), out);
        return true;
    }
};

void Billboard(uint32_t flags) {
    if (!(flags & (MDL_BONE_FACING | MDL_BONE_UPRIGHT)))
        return;
    const ModelView& view = ModelViewTop();
    const float(*frame)[4] = flags & MDL_BONE_UPRIGHT ? view.upright : view.facing;
    GrTransformStrip(GR_TRANSFORM_WORLD, GR_STRIP_ROTATION);
    GrTransformMultiply(GR_TRANSFORM_WORLD, frame[0], frame[1], frame[2]);
}

// A bone's key tracks sampled at one time: what each track says, and whether
// it has keys at all.
struct BoneSample {
    bool hasT = false, hasR = false, hasS = false;
    float t[3] = {0, 0, 0};
    MdlQuat q = {0, 0, 0, 1};
    float s[3] = {1, 1, 1};
};

BoneSample SampleBone(const ModelSkeleton* s, unsigned bone, int64_t t) {
    const uint8_t* k = s->m_boneKeys.Rec(bone);
    const Track translation = {LeGet16(k), k + 6};
    const Track rotation = {LeGet16(k + 2), translation.times + 16 * translation.count};
    const Track scale = {LeGet16(k + 4), rotation.times + 20 * rotation.count};
    BoneSample out;
    out.hasT = translation.Sample(t, 3, out.t);
    if (rotation.count) {
        const MdlKey key = MdlKeyFind(rotation.times, rotation.count, t);
        const uint8_t* v = rotation.Values() + 16 * key.lo;
        const MdlQuat a = {MdlF32(v), MdlF32(v + 4), MdlF32(v + 8), MdlF32(v + 12)};
        const MdlQuat b = {MdlF32(v + 16), MdlF32(v + 20), MdlF32(v + 24), MdlF32(v + 28)};
        out.q = QuatNlerp(a, b, key.f);
        out.hasR = true;
    }
    out.hasS = scale.Sample(t, 3, out.s);
    return out;
}

// a weighted 1 - x against b weighted x.
BoneSample Mix(const BoneSample& a, const BoneSample& b, float x) {
    BoneSample out;
    out.hasT = a.hasT || b.hasT;
    out.hasR = a.hasR || b.hasR;
    out.hasS = a.hasS || b.hasS;
    for (unsigned i = 0; i < 3; ++i) {
        out.t[i] = (1 - x) * a.t[i] + x * b.t[i];
        out.s[i] = (1 - x) * a.s[i] + x * b.s[i];
    }
    if (out.hasR)
        out.q = QuatNlerp(a.q, b.q, x);
    return out;
}

void PoseBone(const BoneSample& pose, Coord3f rest, uint32_t flags) {
    const Coord3f position = {rest.x + pose.t[0], rest.y + pose.t[1], rest.z + pose.t[2]};
    if (pose.hasR) {
        float row0[4], row1[4], row2[4];
        QuatToRows(pose.q, position, row0, row1, row2);
        GrTransformMultiply(GR_TRANSFORM_WORLD, row0, row1, row2);
    } else {
        GrTransformTranslate(GR_TRANSFORM_WORLD, position);
    }
    Billboard(flags);
    if (pose.hasS)
        GrTransformScale(GR_TRANSFORM_WORLD, {pose.s[0], pose.s[1], pose.s[2]});
}

// The particle emitters at an attach point, whose matrix the stack holds: the
// emitter takes it relative to its cloud's transform.
void PlaceEmitters(ModelInstance* inst, unsigned point) {
    const ModelGeometry* g = inst->m_geom;
    for (unsigned e = 0; e < g->m_emitters.Count(); ++e) {
        if (g->m_emitters.Word(e, 16) != point)
            continue;
        const unsigned cloud = g->m_emitterCloud[e];
        const int32_t bone = (int32_t)g->m_clouds.Word(cloud, 4);
        GrTransformPush(GR_TRANSFORM_WORLD);
        GrTransformPush(GR_TRANSFORM_WORLD);
        GrModelApplyWorldTransform(inst->m_grModel, bone >= 0 ? 0 : g->m_boneCount);
        GrTransformMultiplyInverse(GR_TRANSFORM_WORLD);
        GrCloudSetEmitterTransform(inst->m_clouds[cloud], g->m_emitterIndex[e]);
        GrTransformPop(GR_TRANSFORM_WORLD, 1);
    }
}

// The streak emitters whose first edge hangs at an attach point, whose matrix
// the stack holds: their directions, in the world.
void PlaceStreakEmitters(ModelInstance* inst, unsigned point) {
    const CMdlRecords& systems = inst->m_geom->m_streakSystems;
    for (unsigned e = 0; e < inst->m_streakEmitters.Count(); ++e) {
        if (systems.Word(e, MDL_STREAK_POINT_A) != point)
            continue;
        MdlStreakEmitter& state = inst->m_streakEmitters[e];
        const uint8_t* rec = systems.Rec(e);
        state.directions[0] = {MdlF32(rec + 16), MdlF32(rec + 20), MdlF32(rec + 24)};
        state.directions[1] = {MdlF32(rec + 28), MdlF32(rec + 32), MdlF32(rec + 36)};
        GrTransformVectors(GR_TRANSFORM_WORLD, false, 2, state.directions);
    }
}

Coord3f Unit(Coord3f v, Coord3f otherwise) {
    const float m = Dot(v, v);
    return m > 0 ? v * (1 / std::sqrt(m)) : otherwise;
}

// A child placed in the world stands at the point, turned as the point is
// (its own scale stays its own); the caller animates it as a model of its own.
void PlaceWorldChild(ModelInstance* child, Coord3f at) {
    Coord3f axes[2] = {{0, 1, 0}, {0, 0, -1}};
    GrTransformVectors(GR_TRANSFORM_WORLD, false, 2, axes);
    child->m_position = at;
    child->m_forward = Unit(axes[0], {0, 1, 0});
    child->m_up = Unit(axes[1], {0, 0, -1});
    child->m_flags |= MODEL_FLAG_CHANGED | MODEL_FLAG_ORIENTED;
    ImpostorMove(child->m_impostor, at, child->m_forward, child->m_up);
}

// The attach points from first on: where they are in the world, the
// transform 0 of the models linked there, and the emitters they carry.
void PlaceAttachPoints(ModelInstance* inst, unsigned first, unsigned count) {
    const CMdlRecords& points = inst->m_skel->m_attachPoints;
    for (unsigned i = first; i < first + count; ++i) {
        const uint8_t* p = points.Rec(i);
        const Coord3f offset = {MdlF32(p + 8), MdlF32(p + 12), MdlF32(p + 16)};
        MdlActionPoint& point = inst->m_actionPoints[i];
        GrTransformPush(GR_TRANSFORM_WORLD);
        GrTransformTranslate(GR_TRANSFORM_WORLD, offset);
        Coord3f at[1] = {{0, 0, 0}}, forward[1] = {{0, 1, 0}};
        GrTransformPoints(GR_TRANSFORM_WORLD, false, 1, at);
        GrTransformVectors(GR_TRANSFORM_WORLD, false, 1, forward);
        point.position = at[0];
        point.direction = forward[0];
        point.word = 1;
        if (point.children) {
            for (ModelInstance* child : *point.children) {
                if (child->m_flags & MODEL_FLAG_WORLD_SPACE)
                    PlaceWorldChild(child, at[0]);
                else if (child->m_grModel)
                    GrModelSetWorldTransform(child->m_grModel, 0);
            }
        }
        PlaceEmitters(inst, i);
        PlaceStreakEmitters(inst, i);
        GrTransformPop(GR_TRANSFORM_WORLD, 1);
    }
}

}  // namespace

void ModelWorldToLocal(bool vectors, unsigned count, Coord3f items[]) {
    const GrMatrix& m = *GrTransformGetMatrix(GR_TRANSFORM_WORLD);
    // The stack's own inverse undoes a rotation and one scale; a bone's scale
    // keys may stretch one axis more than another, and that is undone whole.
    if (!(m.flags & (GR_MATRIX_NON_UNIFORM_SCALE | GR_MATRIX_SHEAR))) {
        if (vectors)
            GrTransformVectors(GR_TRANSFORM_WORLD, true, count, items);
        else
            GrTransformPoints(GR_TRANSFORM_WORLD, true, count, items);
        return;
    }
    GrMatrix inverse = m;
    GrMatrixInvert(&inverse);
    for (unsigned i = 0; i < count; ++i)
        items[i] = vectors ? GrMatrixTransformVector(inverse, items[i]) : GrMatrixTransformPoint(inverse, items[i]);
}

void ModelComputePose(ModelInstance* inst, float x) {
    const ModelSkeleton* s = inst->m_skel;
    const CMdlRecords& lights = inst->m_geom->m_lights;
    const MdlSeqState& st = inst->m_seq;
    const ModelSkeleton* main = ModelSeqTracks(s, st.main.seq);
    const ModelSkeleton* blend = x != 0 ? ModelSeqTracks(s, st.blend.seq) : nullptr;
    const TArray<MdlDeformer>& deformers = st.deformers;
    unsigned light = 0, attach = 0, slot = 0, deformer = 0;
    for (unsigned i = 0; i < s->m_bones.Count(); ++i) {
        const uint8_t* bone = s->m_bones.Rec(i);
        const Coord3f rest = {MdlF32(bone), MdlF32(bone + 4), MdlF32(bone + 8)};
        const uint32_t flags = LeGet32(bone + 12);
        GrTransformPopPush(GR_TRANSFORM_WORLD, flags & MDL_BONE_POP_MASK);
        BoneSample pose = SampleBone(main, i, st.main.time);
        while (deformer < deformers.Count() && deformers[deformer].bone < i)
            ++deformer;
        if (deformer < deformers.Count() && deformers[deformer].bone == i) {
            // Each deformer of the bone in turn mixes its own sequence in.
            for (; deformer < deformers.Count() && deformers[deformer].bone == i; ++deformer) {
                const MdlDeformer& d = deformers[deformer];
                pose = Mix(pose, SampleBone(ModelSeqTracks(s, d.channel.seq), i, d.channel.time), d.weight);
            }
        } else if (blend) {
            pose = Mix(pose, SampleBone(blend, i, st.blend.time), x);
        }
        PoseBone(pose, rest, flags);
        if ((flags & MDL_BONE_LIGHT) && light < inst->m_lights.Count() && light < lights.Count()) {
            const uint8_t* l = lights.Rec(light);
            const Coord3f v = {MdlF32(l + 16), MdlF32(l + 20), MdlF32(l + 24)};
            if (l[0])
                GrLightSetDirection(inst->m_lights[light], v, true);
            else
                GrLightSetPosition(inst->m_lights[light], v, true);
            ++light;
        }
        const unsigned points = MdlBoneAttachPoints(flags);
        if (points) {
            // The loader keeps the bones' attach points within the list.
            PlaceAttachPoints(inst, attach, points);
            attach += points;
        }
        GrTransformTranslate(GR_TRANSFORM_WORLD, {-rest.x, -rest.y, -rest.z});
        if (!(flags & MDL_BONE_NO_SLOT)) {
            if (slot < inst->m_transformCount) {
                GrModelSetWorldTransform(inst->m_grModel, slot);
                if (inst->m_flags & MODEL_FLAG_DEBUG_REPLACES)
                    GrModelSetWorldTransform(inst->m_debugModel, slot);
            }
            ++slot;
        }
    }
    GrTransformPop(GR_TRANSFORM_WORLD, (unsigned)s->m_popCount);
    // Points no bone carries hang on the model itself.
    if (attach < inst->m_actionPoints.Count())
        PlaceAttachPoints(inst, attach, inst->m_actionPoints.Count() - attach);
}

void ModelAnimateTextures(ModelInstance* inst, float x) {
    const ModelSkeleton* s = inst->m_skel;
    const int64_t mainTime = inst->m_seq.main.time, blendTime = inst->m_seq.blend.time;
    for (unsigned i = 0; i < s->m_texAnims.Count(); ++i) {
        const uint8_t* a = s->m_texAnims.Rec(i);
        const uint32_t flags = LeGet32(a + 12);
        const uint8_t* k = s->m_texAnimKeys.Rec(i);
        const Track translation = {LeGet16(k), k + 4};
        const Track scale = {LeGet16(k + 2), translation.times + 16 * translation.count};
        int64_t t = mainTime;
        if (flags & TEX_ANIM_CLOCK) {
            // Cyclic on the model clock over the longer of the two tracks.
            const int32_t lastT = translation.count ? (int32_t)LeGet32(translation.times + 4 * (translation.count - 1)) : 0;
            const int32_t lastS = scale.count ? (int32_t)LeGet32(scale.times + 4 * (scale.count - 1)) : 0;
            const int64_t length = lastT > lastS ? lastT : lastS;
            t = length > 0 ? ModelGetClock() % length : 0;
        }
        // A blend mixes in the tracks at the blend channel's time.
        const float w = flags & TEX_ANIM_CLOCK ? 0 : x;
        float offset[3] = {0, 0, 0}, factors[3] = {1, 1, 1}, other[3];
        translation.Sample(t, 3, offset);
        const bool scaled = scale.Sample(t, 3, factors);
        if (w != 0) {
            if (translation.Sample(blendTime, 3, other)) {
                for (unsigned c = 0; c < 3; ++c)
                    offset[c] = w * other[c] + (1 - w) * offset[c];
            }
            if (scale.Sample(blendTime, 3, other)) {
                for (unsigned c = 0; c < 3; ++c)
                    factors[c] = (1 - w) * factors[c] + w * other[c];
            }
        }
        GrTransformIdentity(GR_TRANSFORM_TEXTURE);
        GrTransformTranslate(GR_TRANSFORM_TEXTURE,
                             {MdlF32(a) + offset[0], MdlF32(a + 4) + offset[1], MdlF32(a + 8) + offset[2]});
        if (scaled)
            GrTransformScale(GR_TRANSFORM_TEXTURE, {factors[0], factors[1], factors[2]});
        GrTransformTranslate(GR_TRANSFORM_TEXTURE, {-0.5f, -0.5f, 0});
        if (flags & TEX_ANIM_FLIP_V) {
            GrTransformTranslate(GR_TRANSFORM_TEXTURE, {0.5f, 0.5f, 0});
            GrTransformScale(GR_TRANSFORM_TEXTURE, {0.5f, -0.5f, 1});
        }
        GrModelSetTextureTransform(inst->m_grModel, i);
    }
}
