// Skinned models: a private copy of a shared skeleton with a geometry put
// together from several geometry files (the pieces a character wears), made
// again whenever the pieces change. Children and deformers stay where the
// new skeleton still has their attach points and bones.
#include <cmath>

#include "base/rtl/log.h"
#include "engine/model/mdlpriv.h"

namespace {

// The bits this mask lets go are 0x70000006: bits 1, 2 and 28 to 30. The other bits pass through a
// recomposite unless the expression that uses the mask clears them by name.
const uint32_t FLAGS2_KEPT_ON_RECOMPOSITE = 0x8FFFFFF9;
const unsigned RENDER_PASS_SKINNED = 1;

// The copy takes the parent's whole content; its lineage entries are private
// copies of the parent's in turn (without lineages of their own: the pose reads
// the tracks of the top skeleton's lineage only).
void CopyFromParent(ModelSkeleton* copy, bool lineage) {
    // m_parent must be set before the call. It outlives the content assignment below, so the same
    // copy can be refilled from its parent any number of times.
    const ModelSkeleton* parent = copy->m_parent;
    // These references go first because the assignment replaces m_lineage, and with it the last
    // pointers to the old entries.
    for (ModelSkeleton* entry : copy->m_lineage) {
        if (entry)
            ModelFileRecordRelease(entry, true);
    }
    // From here until the loop below replaces them, the slots of m_lineage hold the parent's own
    // entries, for which the copy has taken no reference.
    static_cast<MdlSkeletonContent&>(*copy) = *parent;
    if (!lineage) {
        // Cleared without a release, since the pointers just copied belong to the parent.
        copy->m_lineage.Clear();
        return;
    }
    for (unsigned i = 0; i < parent->m_lineage.Count(); ++i) {
        ModelSkeleton* shared = parent->m_lineage[i];
        ASSERT_TEXT(shared, "m_lineage[i]");
        ASSERT_TEXT(!shared->m_parent, "!m_lineage[i]->m_parent");
        ModelSkeleton* entry = new ModelSkeleton(shared->Name());
        // An entry holds a reference on the shared skeleton it was copied from, just as
        // PrivateCopy does for the top one.
        ModelFileRecordAcquire(shared);
        entry->m_parent = shared;
        // False ends the recursion after one level.
        CopyFromParent(entry, false);
        // The reference the copy holds on its entry; the loop at the top of this function gives it
        // back on the next refill.
        ModelFileRecordAcquire(entry);
        copy->m_lineage[i] = entry;
    }
}

// The copy comes back with a reference taken on the shared skeleton but none on itself.
ModelSkeleton* PrivateCopy(ModelSkeleton* shared) {
    ASSERT_TEXT(!shared->m_parent, "!m_parent");
    ModelSkeleton* copy = new ModelSkeleton(shared->Name());
    ModelFileRecordAcquire(shared);
    copy->m_parent = shared;
    CopyFromParent(copy, true);
    return copy;
}

// The geometries of the files combined into the instance's; each source's
// class flags into results (0 for a source left out).
void CombineGeometry(ModelInstance* inst, unsigned count, const wchar_t* const names[], uint32_t results[]) {
    ModelSkeleton* s = inst->m_skel;
    TArray<ModelGeometry*> loaded;
    // All or nothing: the skeleton, its lineage entries and the pieces must all be there. With
    // three pieces of which one has no parts yet, nothing is merged and all three results stay 0.
    bool ready = s->IsValid();
    for (unsigned i = 0; i < count; ++i) {
        ModelGeometry* g;
        ModelLoadFile(names[i], &g, nullptr, nullptr);
        // One reference per name, so a file named twice is acquired twice and released twice
        // below.
        ModelFileRecordAcquire(g);
        loaded.Add(g);
        ready = ready && g->PartCount();
        results[i] = 0;
    }
    for (const ModelSkeleton* lineage : s->m_lineage)
        ready = ready && lineage && lineage->IsValid();
    if (ready) {
        MdlCombineMerge(inst->m_geom, count, loaded.Ptr(), s, inst->m_slotTextures, results);
    } else {
        wchar_t key[PATH_MAX_CHARS];
        ModelFileNameKey(s->Name(), key, PATH_MAX_CHARS);
        LogPrintf(LOG_WARNING, L"Model: '%s' waits for pieces that are not loaded", key);
    }
    for (ModelGeometry* g : loaded)
        ModelFileRecordRelease(g, false);
}

// The old attach points' children go to the first new point of their key;
// those whose key is gone are let go.
void MoveChildren(ModelInstance* inst, TArray<MdlActionPoint>* old, const TArray<uint32_t>& oldKeys) {
    const CMdlRecords& points = inst->m_skel->m_attachPoints;
    for (unsigned i = 0; i < old->Count(); ++i) {
        MdlActionPoint& from = (*old)[i];
        unsigned to = points.Count();
        // Key 0 never matches, so children on such a point are let go.
        for (unsigned k = 0; oldKeys[i] && k < points.Count() && to == points.Count(); ++k) {
            if (points.Word(k, 0) == oldKeys[i])
                to = k;
        }
        if (to < points.Count()) {
            MdlActionPoint& point = inst->m_actionPoints[to];
            // As long as the new point has no list, it takes over the old record whole, list
            // included. A later old point of the same key then only appends its children and frees
            // its own list.
            if (!point.children) {
                TArray<ModelInstance*>* children = from.children;
                point = from;
                point.children = children;
                point.valid = 1;
                // The list now has one owner, the new point.
                from.children = nullptr;
            } else if (from.children) {
                point.children->AppendArray(*from.children);
                delete from.children;
                from.children = nullptr;
            }
            continue;
        }
        if (!from.children)
            continue;
        for (ModelInstance* child : *from.children)
            ModelDetachChild(inst, child);
        delete from.children;
        from.children = nullptr;
    }
    // Emitters are linked once the lists are final, so children that were merged into another
    // point's list are reached there.
    for (const MdlActionPoint& point : inst->m_actionPoints) {
        for (unsigned c = 0; point.children && c < point.children->Count(); ++c)
            ModelLinkEmitters(inst, (*point.children)[c], true);
    }
}

// Deformer channels follow their bones to their new indices; those on bones
// that are gone end.
void MoveDeformers(ModelInstance* inst, TArray<MdlDeformer>* old, const TArray<uint32_t>& oldOrigin) {
    const TArray<uint32_t>& origin = inst->m_skel->m_boneOrigin;
    TArray<MdlDeformer>& deformers = inst->m_seq.deformers;
    for (const MdlDeformer& d : *old) {
        // Without an entry in the old table the bone index stands for its own origin.
        const uint32_t bone = d.bone < oldOrigin.Count() ? oldOrigin[d.bone] : d.bone;
        for (unsigned k = 0; k < origin.Count(); ++k) {
            if (origin[k] == bone) {
                MdlDeformer moved = d;
                moved.bone = k;
                deformers.Add(moved);
            }
        }
        if (!origin.Count() && bone < inst->m_skel->m_bones.Count())
            deformers.Add(d);
    }
    // The channels were added in their old order, but the list must be ordered by bone. The strict
    // comparison leaves channels on the same bone in their former order.
    for (unsigned i = 1; i < deformers.Count(); ++i) {
        for (unsigned j = i; j && deformers[j - 1].bone > deformers[j].bone; --j)
            std::swap(deformers[j - 1], deformers[j]);
    }
}

void Recomposite(ModelInstance* inst, unsigned count, const wchar_t* const names[], uint32_t results[]) {
    ModelSkeleton* s = inst->m_skel;
    ASSERT_TEXT(s->m_parent, "m_parent");
    ModelGeometry* g = inst->m_geom;
    // The composited flag is read from the file, so its absence means something only once the
    // parent is valid. The refusal comes before anything is torn down and leaves the instance as
    // it was.
    if (!(s->m_parent->m_skeletonFlags & MODEL_SKELETON_FLAG_COMPOSITED) && s->m_parent->IsValid()) {
        wchar_t key[PATH_MAX_CHARS];
        ModelFileNameKey(s->Name(), key, PATH_MAX_CHARS);
        LogPrintf(LOG_ERROR, L"Model: '%s' is no skeleton for pieces", key);
        for (unsigned i = 0; i < count; ++i)
            results[i] = 0;
        return;
    }
    ModelUnbuild(inst);
    // Keys and origins are saved here because CopyFromParent overwrites both, and without them the
    // old indices could not be matched to the new ones.
    TArray<uint32_t> oldKeys, oldOrigin = s->m_boneOrigin;
    for (unsigned i = 0; i < s->m_attachPoints.Count(); ++i)
        oldKeys.Add(s->m_attachPoints.Word(i, 0));
    TArray<MdlActionPoint> oldPoints;
    // The swaps leave the instance with empty arrays, to be filled again from the old ones at the
    // end.
    oldPoints.Swap(inst->m_actionPoints);
    TArray<MdlDeformer> oldDeformers;
    oldDeformers.Swap(inst->m_seq.deformers);

    // Each round starts from the parent's content again, not from the result of the last merge.
    CopyFromParent(s, true);
    ModelFileRecordClearGeometry(g);
    if (inst->m_flags2 & MODEL_FLAG2_FADING)
        inst->m_flags &= ~MODEL_FLAG_SHOWN_AT_ONCE;
    // The render model is new: its level, cloths and hidden groups are chosen again.
    inst->m_flags2 = (inst->m_flags2 & FLAGS2_KEPT_ON_RECOMPOSITE &
                      ~(MODEL_FLAG2_CLOTHS_REDUCED | MODEL_FLAG2_CLOUDS_HIDDEN | MODEL_FLAG2_PRIMARY_HIDDEN)) |
                     0x1;
    if (inst->m_flags & MODEL_FLAG_NO_SLOT_LOAD)
        g->m_geometryFlags |= MODEL_GEOMETRY_FLAG_NO_SLOT_TEXTURES;
    CombineGeometry(inst, count, names, results);

    // Sized only after the merge, from the skeleton as it now stands: MoveChildren uses indices of
    // its attach points in this array.
    inst->m_actionPoints.SetCountExact(s->m_attachPoints.Count());
    for (MdlActionPoint& p : inst->m_actionPoints)
        p = {{INFINITY, INFINITY, INFINITY}, {0, 0, 0}, 1, 0, nullptr};
    ModelBuild(inst);
    GrModelSetRenderPass(inst->m_grModel, RENDER_PASS_SKINNED);
    if (inst->m_debugModel)
        GrModelSetRenderPass(inst->m_debugModel, RENDER_PASS_SKINNED);
    MoveChildren(inst, &oldPoints, oldKeys);
    MoveDeformers(inst, &oldDeformers, oldOrigin);
    inst->m_visibility = -1;
    inst->m_flags |= MODEL_FLAG_CHANGED | (inst->m_appliedOpacity != 255 ? MODEL_FLAG_REAPPLY : 0);
}

}  // namespace

HModel ModelCreateSkinned(const wchar_t skeletonFileName[], Coord3f position, uint32_t createFlags,
                          const HGrTexture slotTextures[MODEL_NUM_TEX_BLITIDS]) {
    ASSERT_TEXT(skeletonFileName, "skelFileName");
    ModelSkeleton* shared;
    ModelLoadFile(skeletonFileName, nullptr, &shared, nullptr);
    ModelSkeleton* copy = PrivateCopy(shared);
    // The instance starts with an empty geometry; pieces come with ModelSetGeometry, which relies
    // on the skeleton having a parent, as this copy does.
    ModelGeometry* geometry = new ModelGeometry(L"");
    return ModelCreateFromRecords(geometry, copy, position, createFlags | MODEL_CREATE_NO_IMPOSTOR, slotTextures);
}

void ModelSetGeometry(HModel model, unsigned count, const wchar_t* const fileNames[], uint32_t results[]) {
    ASSERT_TEXT(count, "geomCount");
    ASSERT_TEXT(fileNames, "geomFileNames");
    ModelInstance* inst = ModelFromHandle(model);
    TArray<uint32_t> scratch;
    // CombineGeometry writes a result for each piece without asking, so a caller who wants none
    // still needs room for them.
    if (!results) {
        scratch.SetCountExact(count);
        results = scratch.Ptr();
    }
    Recomposite(inst, count, fileNames, results);
}

void ModelSetGeometryByFileId(HModel model, unsigned count, const unsigned fileIds[], uint32_t results[]) {
    TArray<wchar_t> paths;
    // Sized in full before the loop, because names keeps pointers into this buffer and growing it
    // could move them. Path i starts at i * FILE_PSEUDO_PATH_CHARS.
    paths.SetCountExact(count * FILE_PSEUDO_PATH_CHARS);
    TArray<const wchar_t*> names;
    for (unsigned i = 0; i < count; ++i) {
        ArchiveFileIdToPath(fileIds[i], paths.Ptr() + i * FILE_PSEUDO_PATH_CHARS, FILE_PSEUDO_PATH_CHARS);
        names.Add(paths.Ptr() + i * FILE_PSEUDO_PATH_CHARS);
    }
    ModelSetGeometry(model, count, names.Ptr(), results);
}
