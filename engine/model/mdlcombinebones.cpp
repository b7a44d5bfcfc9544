// Combining, the skeleton's side: the attach points of the skeleton and of the
// combined emitters sorted by the bone that carries them, the bones nothing
// uses dropped (those an attach point or a kept bone needs stay, without a
// transform of their own), the bone walk's pop counts made again for what
// remains, and the texture animations no material uses let go.
#include <algorithm>

#include "base/rtl/log.h"
#include "engine/model/mdlcombine.h"

namespace MdlCombine {

namespace {

const uint32_t BONE_KEPT_FLAGS = MDL_BONE_FACING | MDL_BONE_UPRIGHT;
const unsigned ATTACH_BYTES = 24;
const unsigned NO_BONE = ~0u;  // sorts last

}  // namespace

bool CCombine::CollectAttachPoints() {
    const ModelSkeleton* s = m_skeleton;
    // The bone each of the skeleton's points hangs on, from the walk; points no
    // bone carries stay last, on none, where the pose puts them on the model.
    TArray<unsigned> carrier;
    for (unsigned i = 0; i < s->m_bones.Count(); ++i) {
        for (uint32_t k = 0; k < MdlBoneAttachPoints(s->m_bones.Word(i, 12)); ++k)
            carrier.Add(i);
    }
    if (!(m_target->m_geometryFlags & MODEL_GEOMETRY_FLAG_NO_SLOT_TEXTURES)) {
        for (unsigned i = 0; i < s->m_attachPoints.Count(); ++i) {
            const uint8_t* p = s->m_attachPoints.Rec(i);
            const unsigned bone = i < carrier.Count() ? carrier[i] : NO_BONE;
            m_attach.Add({LeGet32(p), {MdlF32(p + 8), MdlF32(p + 12), MdlF32(p + 16)}, bone, LeGet32(p + 20), -1, 0});
        }
    }
    int emitters = 0;
    for (const ComboSet* combo : m_combos) {
        for (const PartRef& cloud : combo->clouds) {
            const ModelGeometry* src = cloud.source;
            for (unsigned e = 0; e < src->m_emitters.Count(); ++e) {
                if (src->m_emitterCloud[e] != cloud.index)
                    continue;
                const uint8_t* rec = src->m_emitters.Rec(e);
                m_attach.Add({0, {MdlF32(rec), MdlF32(rec + 4), MdlF32(rec + 8)}, LeGet32(rec + 12), 0, emitters++, 0});
            }
        }
    }
    std::stable_sort(m_attach.begin(), m_attach.end(),
                     [](const AttachEntry& a, const AttachEntry& b) { return a.bone < b.bone; });
    m_emitterPoint.SetCountExact((unsigned)emitters);
    for (unsigned i = 0; i < m_attach.Count(); ++i) {
        AttachEntry& a = m_attach[i];
        a.sorted = i;
        if (a.emitter >= 0)
            m_emitterPoint[(unsigned)a.emitter] = i;
        if (a.bone == NO_BONE)
            continue;
        BoneEntry& bone = m_bones[a.bone];
        if (bone.usage == BONE_UNUSED)
            bone.usage = BONE_NEEDED;
        // A bone's flags count its points in five bits, at most 30 (the loader's limit).
        if (++bone.actionPoints > MODEL_MAX_BONE_ATTACH_POINTS) {
            LogPrintf(LOG_ERROR, "Model: a combined model hangs more than %u points on bone %u",
                      MODEL_MAX_BONE_ATTACH_POINTS, a.bone);
            return false;
        }
    }
    return true;
}

void CCombine::RemapBones() {
    // Ancestors of what is kept are kept: parents come before their children.
    bool any = false;
    for (unsigned i = m_bones.Count(); i-- > 0;) {
        const BoneEntry& bone = m_bones[i];
        if (bone.usage == BONE_UNUSED)
            continue;
        any = true;
        if (bone.parent >= 0 && m_bones[bone.parent].usage == BONE_UNUSED)
            m_bones[bone.parent].usage = BONE_NEEDED;
    }
    if (!any && m_bones.Count())
        m_bones[0].usage = BONE_NEEDED;  // the walk keeps one bone
    TArray<unsigned> stack;  // the kept bones of the walk, by their old index
    int next = 0, matrix = 0;
    for (unsigned i = 0; i < m_bones.Count(); ++i) {
        BoneEntry& bone = m_bones[i];
        if (bone.usage == BONE_UNUSED)
            continue;
        bone.newIndex = next++;
        if (bone.usage == BONE_USED)
            bone.matrix = matrix++;
        unsigned pops = 0;
        while (stack.Count() && (bone.parent < 0 || stack.Top()[0] != (unsigned)bone.parent)) {
            stack.SetCount(stack.Count() - 1);
            ++pops;
        }
        ASSERT(bone.parent < 0 || stack.Count());  // a kept bone's parent is kept
        ASSERT(pops <= MDL_BONE_POP_MASK);
        bone.flags = pops | bone.actionPoints << MDL_BONE_ATTACH_SHIFT |
                     (bone.usage == BONE_NEEDED ? MDL_BONE_NO_SLOT : 0) | (bone.flags & BONE_KEPT_FLAGS);
        stack.Add(i);
    }
    m_depth = stack.Count();
}

void CCombine::RebuildSkeleton(ModelSkeleton* s) const {
    // Lineage skeletons have the skeleton's bones (their loader holds them to it).
    ASSERT(s->m_bones.Count() == m_bones.Count());
    CMdlRecords bones, keys;
    TArray<uint32_t> origin;
    for (unsigned i = 0; i < m_bones.Count(); ++i) {
        if (m_bones[i].newIndex < 0)
            continue;
        uint8_t head[16];
        memcpy(head, s->m_bones.Rec(i), 12);
        LePut32(head + 12, m_bones[i].flags);
        bones.Append(head, sizeof(head));
        keys.Append(s->m_boneKeys.Rec(i), s->m_boneKeys.Bytes(i));
        origin.Add(i);
    }
    s->m_bones = bones;
    s->m_boneKeys = keys;
    s->m_boneOrigin = origin;
    s->m_popCount = (int32_t)m_depth;
    // Deformer sets name bones by number (index + 1); a dropped bone becomes 0.
    CMdlRecords deformers;
    for (unsigned d = 0; d < s->m_deformers.Count(); ++d) {
        TArray<uint8_t> rec;
        const unsigned n = s->m_deformers.Word(d, 12);
        rec.Append(s->m_deformers.Rec(d), 16 + 4 * n);
        for (unsigned k = 0; k < n; ++k) {
            const uint32_t number = LeGet32(rec.Ptr() + 16 + 4 * k);
            const int kept = number >= 1 && number <= m_bones.Count() ? m_bones[number - 1].newIndex : -1;
            LePut32(rec.Ptr() + 16 + 4 * k, (uint32_t)(kept + 1));
        }
        deformers.Append(rec.Ptr(), rec.Count());
    }
    s->m_deformers = deformers;
    if (s != m_skeleton)
        return;
    CMdlRecords points;
    for (const AttachEntry& a : m_attach) {
        uint8_t rec[ATTACH_BYTES];
        LePut32(rec, a.key);
        LePut32(rec + 4, a.bone == NO_BONE ? 0 : (uint32_t)m_bones[a.bone].newIndex);
        memcpy(rec + 8, &a.position, 12);
        LePut32(rec + 20, a.visTrack);
        points.Append(rec, ATTACH_BYTES);
    }
    s->m_attachPoints = points;
}

void CCombine::PruneTexAnims() {
    TArray<uint32_t> hashes;
    const MdlLayeredMtls& l = m_target->m_layeredMtls;
    for (unsigned i = 0; i < l.layerCount; ++i)
        hashes.Add(l.texTransformHash[i]);
    for (const MdlBinaryTransform& t : m_target->m_binaryMtls.transforms)
        hashes.Add(t.hash);
    ModelSkeleton* s = m_skeleton;
    CMdlRecords anims, keys;
    for (unsigned i = 0; i < s->m_texAnims.Count(); ++i) {
        const uint32_t hash = s->m_texAnims.Word(i, 16);
        if (std::find(hashes.begin(), hashes.end(), hash) == hashes.end())
            continue;
        anims.Append(s->m_texAnims.Rec(i), s->m_texAnims.Bytes(i));
        keys.Append(s->m_texAnimKeys.Rec(i), s->m_texAnimKeys.Bytes(i));
    }
    s->m_texAnims = anims;
    s->m_texAnimKeys = keys;
}

}  // namespace MdlCombine
