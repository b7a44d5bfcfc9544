// The animation pass: an instance and everything linked to it posed for the
// elapsed time and appended to the caller's render list, with the fade-in of
// models whose textures arrive late.
#include <cmath>

#include "base/os/win32/core/ederror.h"
#include "engine/gr/grxform.h"
#include "engine/model/mdlimpostor.h"
#include "engine/model/mdlpriv.h"

namespace {

// Models whose textures were late fade in over this long.
const int64_t FADE_TICKS = 40000;
// A class matches when one of the mask's bits is set. They include 0x40 and 0x80, so children
// placed at their parent also stay off the list when clouds are hidden.
const uint32_t SKELETON_CLASS_HIDE_WITH_CLOUDS = 0xF2;
const uint32_t SKELETON_CLASS_ALWAYS_LINKED = 0x4;
const uint32_t SKELETON_CLASS_AT_PARENT = 0x40;
const uint32_t SKELETON_CLASS_PARENT_FRAME = 0x80;
const uint32_t MODEL_FLAGS_CHANGING = 0xFC000000;  // changed and the flags above it

void Append(const ModelInstance* inst, TArray<HGrModel>* list) {
    if (inst->m_appliedOpacity && !(inst->m_flags & MODEL_FLAG_DEBUG_REPLACES))
        list->Add(inst->m_grModel);
    if (inst->m_debugModel)
        list->Add(inst->m_debugModel);
}

void SetAppliedOpacity(ModelInstance* inst, float opacity) {
    ModelApplyOpacity(inst, (uint8_t)(255 * opacity), false);
}

// READY and FADING together mean a fade is running. Materials ready at the first look set READY
// alone and the opacity applies at once; late ones set FADING first, and the clock is stamped when
// they arrive. With 255 requested, 10000 ticks after the stamp give 0.25 * 255 = 63.75, cut to 63.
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
    } else if (inst->m_appliedOpacity != inst->m_requestedOpacity &&
               (!inst->m_impostor || ImpostorGetFade(inst->m_impostor) == -1)) {
        ModelApplyOpacity(inst, inst->m_requestedOpacity, false);
    }
}

uint32_t AnimateParts(ModelInstance* inst, int32_t ticks, TArray<HGrModel>* list, uint32_t flags);

// A one-shot child whose channels stopped in its last step.
bool Finished(const ModelInstance* child, uint32_t result) {
    // CHANGED must be clear with the other two set, and a child without sequences never counts as
    // finished. AnimateParts strips UNLINK_AT_END from its short path's result and sets CHANGED
    // while particles remain, so neither case unlinks a child early.
    return (result & (MODEL_FLAG_UNLINK_AT_END | MODEL_FLAG_BUILT | MODEL_FLAG_CHANGED)) ==
               (MODEL_FLAG_UNLINK_AT_END | MODEL_FLAG_BUILT) &&
           child->m_skel->m_seqCount;
}

void AnimateChildren(ModelInstance* inst, int32_t ticks, TArray<HGrModel>* list, uint32_t flags) {
    uint32_t results = 0;
    for (unsigned p = 0; p < inst->m_actionPoints.Count(); ++p) {
        MdlActionPoint& point = inst->m_actionPoints[p];
        for (unsigned c = 0; point.children && c < point.children->Count(); ++c) {
            ModelInstance* child = (*point.children)[c];
            const uint32_t classFlags = child->m_skel->m_classFlags;
            const bool active = point.word && point.valid;
            if (!active && !(child->m_flags & MODEL_FLAG_LINK_4) && !(classFlags & SKELETON_CLASS_ALWAYS_LINKED))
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
            // These classes drop the stored transform and the child's scale. PARENT_FRAME takes
            // the parent's position, forward and up at scale 1 and wins when both bits are set;
            // AT_PARENT alone takes just the position, so the child does not turn with its parent.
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
            const unsigned listed = list ? list->Count() : 0;
            const uint32_t result = AnimateParts(child, ticks, list, flags | extra);
            if (Finished(child, result)) {
                ASSERT_TEXT(!list || list->Count() == listed, "oldQueueCount==grModels->Count()");
                ModelUnlinkChild(inst, p, child);  // the last child fills its place
                // At c == 0 this wraps, and the loop's increment brings it back to 0, where the
                // moved child now stands.
                --c;
                continue;
            }
            results |= result;
        }
    }
    // Keeps the parent out of the short paths in ModelAnimate and AnimateParts on the next pass;
    // they do not pose children, so a moving child would freeze under a still parent.
    if (results & MODEL_FLAGS_CHANGING)
        inst->m_flags |= MODEL_FLAG_CHANGED;
}

uint32_t AnimateParts(ModelInstance* inst, int32_t ticks, TArray<HGrModel>* list, uint32_t flags) {
    if (inst->m_flags & MODEL_FLAG_AMBIENT_SOUNDS)
        ModelUpdateSounds(inst);
    const bool built = inst->m_flags & MODEL_FLAG_BUILT;
    // An instance that is not built, or has neither CHANGED nor EFFECT_PARTS set, keeps its last
    // pose: given a list, it takes the current world transform and is listed without a visit to
    // its children.
    if (!built || !(inst->m_flags & (MODEL_FLAG_CHANGED | MODEL_FLAG_EFFECT_PARTS))) {
        if (list) {
            GrModelSetWorldTransform(inst->m_grModel, 0);
            if (!(flags & MODEL_ANIMATE_CHILDREN_ONLY))
                Append(inst, list);
        }
        return inst->m_flags & ~MODEL_FLAG_UNLINK_AT_END;  // nothing ran that could finish it
    }
    // Cleared before the channels step, so that a mark found afterwards is new. Without a list
    // nothing is posed, and the mark stays for the pass that will pose.
    if (list)
        inst->m_flags &= ~MODEL_FLAG_CHANGED;
    const float x = ModelAdvanceChannels(inst, ticks);
    if (Finished(inst, inst->m_flags)) {
        // Its particles fly on without new ones, and without the model, until
        // the last has gone; then its parent lets it go.
        if (!(ModelStopEmitters(inst, true) > 0))
            return inst->m_flags;
        inst->m_flags |= MODEL_FLAG_CHANGED;
    }
    if (!list)
        return inst->m_flags;
    // Must precede Append and the colour steps, which read the applied opacity it sets.
    FadeIn(inst);
    if (!(flags & MODEL_ANIMATE_CHILDREN_ONLY) && (inst->m_flags2 & MODEL_FLAG2_READY))
        Append(inst, list);
    // The pose starts from the instance's transform 0: its world transform, or
    // the attach transform its parent stored.
    GrTransformPush(GR_TRANSFORM_WORLD);
    ModelComputePose(inst, x);
    inst->m_flags |= MODEL_FLAG_ANIMATED;
    ModelAnimateTextures(inst, x);
    GrTransformPop(GR_TRANSFORM_WORLD, 1);
    ModelAnimateColors(inst);
    ModelAnimateEffectParams(inst);
    // Comes before clouds, lightning and children because it switches the cloud and attach-point
    // states they read; run later, a switch would reach them one pass late.
    ModelAnimateVisibility(inst);
    if (inst->m_clouds.Count()) {
        if (ModelAnimateClouds(inst, ticks))
            inst->m_flags |= MODEL_FLAG_PARTICLES;
        else
            inst->m_flags &= ~MODEL_FLAG_PARTICLES;
    }
    ModelAnimateCloths(inst, ticks, !(flags & MODEL_ANIMATE_FIXED_LOD));
    ModelAnimateLightning(inst, ticks);
    ModelAnimateStreaks(inst, ticks);
    ModelAnimateLights(inst);
    AnimateChildren(inst, ticks, list, flags);
    return inst->m_flags;
}

// Lists an unchanged tree, parent before children, with the transforms and poses of an earlier
// pass; children of inactive points are left out.
void AddToRenderList(ModelInstance* inst, TArray<HGrModel>* list) {
    Append(inst, list);
    if (!(inst->m_flags & MODEL_FLAG_BUILT) || !inst->m_linkCount)
        return;
    for (const MdlActionPoint& point : inst->m_actionPoints) {
        if (!point.word || !point.valid || !point.children)
            continue;
        for (ModelInstance* child : *point.children)
            AddToRenderList(child, list);
    }
}

}  // namespace

// Gives the longest remaining time that a cloud in the whole tree reports, 0 when there is none.
// Unlike the animation pass it also enters inactive points, so a child linked there stops emitting
// too.
float ModelStopEmitters(ModelInstance* inst, bool mark) {
    float longest = 0;
    for (HGrCloud cloud : inst->m_clouds) {
        const float left = GrCloudRemoveEmitters(cloud);
        longest = left > longest ? left : longest;
    }
    if (mark)
        inst->m_flags |= MODEL_FLAG_STOPPED_EMITTERS;
    for (const MdlActionPoint& point : inst->m_actionPoints) {
        for (unsigned c = 0; point.children && c < point.children->Count(); ++c) {
            const float left = ModelStopEmitters((*point.children)[c], mark);
            longest = left > longest ? left : longest;
        }
    }
    return longest;
}

float ModelStopEmitters(HModel model, bool mark) {
    return ModelStopEmitters(ModelFromHandle(model), mark);
}

void ModelMakeTransformRows(Coord3f p, Coord3f forward, Coord3f up, float scale, float row0[4], float row1[4],
                            float row2[4]) {
    // forward and up must be perpendicular and of unit length for their cross product to be a unit
    // vector as well. The scale multiplies the nine rotation terms and leaves the translation in
    // the fourth column alone.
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
    // An infinite rate means the frame time as it is; multiplied in, it would give infinity, or
    // NaN for a zero frame, and saturate the ticks. At rate 2, 0.25 s becomes 50000 ticks.
    const int32_t ticks = ModelSecondsToTicks(std::isinf(inst->m_rate) ? seconds : seconds * inst->m_rate);
    if ((inst->m_flags & MODEL_FLAG_IMPOSTOR) && ImpostorsEnabled()) {
        if (ModelInReflectionPass()) {
            if (inst->m_appliedOpacity != inst->m_requestedOpacity)
                ModelApplyOpacity(inst, inst->m_requestedOpacity, false);
        } else if (ModelTryImpostor(inst, list, flags)) {
            return;
        }
    }
    ModelUpdateLod(inst, flags);
    if (!(inst->m_flags & MODEL_FLAGS_CHANGING)) {
        if (list)
            AddToRenderList(inst, list);
        return;
    }
    if (list) {
        // The pose and the short path in AnimateParts start from the current world transform, so
        // it is loaded first; without a list neither uses it.
        ModelLoadWorldTransform(inst);
        GrModelSetWorldTransform(inst->m_grModel, 0);
        if (inst->m_debugModel)
            GrModelSetWorldTransform(inst->m_debugModel, 0);
    }
    AnimateParts(inst, ticks, list, flags);
}

bool ModelMaterialsReady(const ModelInstance* inst) {
    if (ModelOffscreenCount())
        return true;
    // Only the geosets' main materials are waited for: clouds, cloths and other parts do not hold
    // the model back, and one without geosets is ready at once.
    const ModelGeometry* g = inst->m_geom;
    for (const MdlGeoset& s : g->m_geosets) {
        if (!GrMaterialIsReady(ModelMainMaterial(inst, s.MaterialIndex())))
            return false;
    }
    return true;
}
