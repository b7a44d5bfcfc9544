// The animation pass: an instance and everything linked to it posed for the
// elapsed time and appended to the caller's render list, with the fade-in of
// models whose textures arrive late.
#include "engine/gr/grxform.h"
#include "engine/model/mdlpriv.h"

namespace {

// Models whose textures were late fade in over this long.
const int64_t FADE_TICKS = 40000;
const uint32_t SKELETON_CLASS_HIDE_WITH_CLOUDS = 0xF2;
const uint32_t SKELETON_CLASS_ALWAYS_LINKED = 0x4;
const uint32_t SKELETON_CLASS_AT_PARENT = 0x40;
const uint32_t SKELETON_CLASS_PARENT_FRAME = 0x80;
const uint32_t MODEL_FLAGS_CHANGING = 0xFC000000;  // changed and the flags above it

void Append(const ModelInstance* inst, TArray<HGrModel>* list) {
    if (inst->m_appliedOpacity)
        list->Add(inst->m_grModel);
}

// The main channel: its sequence looped from its start while the skeleton
// animates. Blending and deformers are not in the pass yet.
int64_t MainChannelTime(ModelInstance* inst, int32_t ticks) {
    const ModelSkeleton* s = inst->m_skel;
    if (!s->m_seqCount)
        return 0;
    const uint8_t* seq = s->m_sequences.Rec(0);
    for (unsigned i = 0; i < s->m_seqCount; ++i) {
        if (LeGet32(s->m_sequences.Rec(i) + 1) == inst->m_mainSeq)
            seq = s->m_sequences.Rec(i);
    }
    const int64_t start = (int32_t)LeGet32(seq + 5), end = (int32_t)LeGet32(seq + 9);
    if (ticks > 0)
        inst->m_channelTicks += ticks;
    if (s->m_skeletonFlags & MODEL_SKELETON_FLAG_ANIMATED)
        inst->m_flags |= MODEL_FLAG_CHANGED;
    return end > start ? start + inst->m_channelTicks % (end - start) : start;
}

void SetAppliedOpacity(ModelInstance* inst, float opacity) {
    ModelApplyOpacity(inst, (uint8_t)(255 * opacity), false);
}

void FadeIn(ModelInstance* inst) {
    if (!(inst->m_flags2 & MODEL_FLAG2_READY)) {
        if (ModelMaterialsReady(inst)) {
            inst->m_fadeStamp = ModelGetClock();
            inst->m_flags2 |= MODEL_FLAG2_READY;
        } else {
            inst->m_flags2 |= MODEL_FLAG2_FADING;
        }
    }
    const float requested = inst->m_requestedOpacity / 255.0f;
    if ((inst->m_flags2 & (MODEL_FLAG2_READY | MODEL_FLAG2_FADING)) == (MODEL_FLAG2_READY | MODEL_FLAG2_FADING)) {
        const int64_t since = ModelGetClock() - inst->m_fadeStamp;
        if (since < FADE_TICKS) {
            SetAppliedOpacity(inst, (float)since / (float)FADE_TICKS * requested);
        } else {
            inst->m_flags2 &= ~MODEL_FLAG2_FADING;
            SetAppliedOpacity(inst, requested);
        }
    } else if (inst->m_appliedOpacity != inst->m_requestedOpacity) {
        ModelApplyOpacity(inst, inst->m_requestedOpacity, false);
    }
}

uint32_t AnimateParts(ModelInstance* inst, int32_t ticks, TArray<HGrModel>* list, uint32_t flags);

void AnimateChildren(ModelInstance* inst, int32_t ticks, TArray<HGrModel>* list, uint32_t flags) {
    uint32_t results = 0;
    for (MdlActionPoint& point : inst->m_actionPoints) {
        if (!point.children)
            continue;
        for (ModelInstance* child : *point.children) {
            const uint32_t classFlags = child->m_skel->m_classFlags;
            if (!point.word && !(child->m_flags & MODEL_FLAG_LINK_4) && !(classFlags & SKELETON_CLASS_ALWAYS_LINKED))
                continue;
            if ((child->m_flags & MODEL_FLAG_WORLD_SPACE) || !child->m_grModel)
                continue;
            const uint32_t extra =
                (flags & MODEL_ANIMATE_HIDE_CLOUDS) && (classFlags & SKELETON_CLASS_HIDE_WITH_CLOUDS)
                    ? MODEL_ANIMATE_CHILDREN_ONLY
                    : 0;
            GrModelApplyWorldTransform(child->m_grModel, 0);
            if (child->m_scale != 1)
                GrTransformScaleUniform(GR_TRANSFORM_WORLD, child->m_scale);
            child->m_position = inst->m_position;
            if (classFlags & (SKELETON_CLASS_AT_PARENT | SKELETON_CLASS_PARENT_FRAME)) {
                GrTransformIdentity(GR_TRANSFORM_WORLD);
                if (classFlags & SKELETON_CLASS_PARENT_FRAME) {
                    float row0[4], row1[4], row2[4];
                    ModelMakeTransformRows(inst->m_position, inst->m_forward, inst->m_up, 1, row0, row1, row2);
                    GrTransformMultiply(GR_TRANSFORM_WORLD, row0, row1, row2);
                } else {
                    GrTransformTranslate(GR_TRANSFORM_WORLD, inst->m_position);
                }
                GrModelSetWorldTransform(child->m_grModel, 0);
            }
            ModelUpdateLod(child, flags | extra);
            results |= AnimateParts(child, ticks, list, flags | extra);
        }
    }
    if (results & MODEL_FLAGS_CHANGING)
        inst->m_flags |= MODEL_FLAG_CHANGED;
}

uint32_t AnimateParts(ModelInstance* inst, int32_t ticks, TArray<HGrModel>* list, uint32_t flags) {
    const bool built = inst->m_flags & MODEL_FLAG_BUILT;
    if (!built || !(inst->m_flags & (MODEL_FLAG_CHANGED | MODEL_FLAG_EFFECT_PARTS))) {
        if (list) {
            GrModelSetWorldTransform(inst->m_grModel, 0);
            if (!(flags & MODEL_ANIMATE_CHILDREN_ONLY))
                Append(inst, list);
        }
        return inst->m_flags;
    }
    if (list)
        inst->m_flags &= ~MODEL_FLAG_CHANGED;
    const int64_t mainTime = MainChannelTime(inst, ticks);
    if (!list)
        return inst->m_flags;
    FadeIn(inst);
    if (!(flags & MODEL_ANIMATE_CHILDREN_ONLY) && (inst->m_flags2 & MODEL_FLAG2_READY))
        Append(inst, list);
    // The pose starts from the instance's transform 0: its world transform, or
    // the attach transform its parent stored.
    GrTransformPush(GR_TRANSFORM_WORLD);
    ModelComputePose(inst, mainTime);
    inst->m_flags |= MODEL_FLAG_ANIMATED;
    ModelAnimateTextures(inst, mainTime);
    GrTransformPop(GR_TRANSFORM_WORLD, 1);
    AnimateChildren(inst, ticks, list, flags);
    return inst->m_flags;
}

void AddToRenderList(ModelInstance* inst, TArray<HGrModel>* list) {
    Append(inst, list);
    if (!(inst->m_flags & MODEL_FLAG_BUILT) || !inst->m_linkCount)
        return;
    for (const MdlActionPoint& point : inst->m_actionPoints) {
        if (!point.word || !point.children)
            continue;
        for (ModelInstance* child : *point.children)
            AddToRenderList(child, list);
    }
}

}  // namespace

void ModelMakeTransformRows(Coord3f p, Coord3f forward, Coord3f up, float scale, float row0[4], float row1[4],
                            float row2[4]) {
    const Coord3f r = Cross(forward, up);
    const float rows[3][4] = {{-r.x * scale, r.y * scale, -r.z * scale, p.x},
                              {-forward.x * scale, forward.y * scale, -forward.z * scale, p.y},
                              {-up.x * scale, up.y * scale, -up.z * scale, p.z}};
    for (unsigned c = 0; c < 4; ++c) {
        row0[c] = rows[0][c];
        row1[c] = rows[1][c];
        row2[c] = rows[2][c];
    }
}

void ModelAnimate(HModel model, float seconds, TArray<HGrModel>* list, uint32_t flags) {
    ModelInstance* inst = ModelFromHandle(model);
    const int32_t ticks = ModelSecondsToTicks(seconds);
    ModelUpdateLod(inst, flags);
    if (!(inst->m_flags & MODEL_FLAGS_CHANGING)) {
        if (list)
            AddToRenderList(inst, list);
        return;
    }
    if (list) {
        ModelLoadWorldTransform(inst);
        GrModelSetWorldTransform(inst->m_grModel, 0);
    }
    AnimateParts(inst, ticks, list, flags);
}

bool ModelMaterialsReady(const ModelInstance* inst) {
    if (ModelOffscreenCount())
        return true;
    const ModelGeometry* g = inst->m_geom;
    for (const MdlGeoset& s : g->m_geosets) {
        if (!GrMaterialIsReady(ModelMainMaterial(inst, s.MaterialIndex())))
            return false;
    }
    return true;
}
