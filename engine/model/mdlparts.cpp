// The effect parts of an instance (particle clouds, cloths, lightning and
// streaks), its lights and its ambient sounds, each from the geometry's and
// the skeleton's records.
#include "base/os/win32/core/ederror.h"
#include "base/rtl/log.h"
#include "base/rtl/path.h"
#include "base/rtl/str.h"
#include "base/rtl/ospath.h"
#include "engine/gr/grdevice.h"
#include "engine/gr/grxform.h"
#include "engine/model/mdlpriv.h"

namespace {

const uint32_t DEVICE_CAPS = 19;
const uint32_t CAPS_CLOTH_NO_NORMALIZE = 0x100;
const uint32_t SOUND_FLAGS_AMBIENT = 0x811;

Coord3f Vec(const uint8_t* p) {
    return {MdlF32(p), MdlF32(p + 4), MdlF32(p + 8)};
}

// The times (ticks as seconds) and colours (B, G, R, A bytes) of a colour track.
void ColorRamp(const CMdlRecords& tracks, uint32_t animIndex, TArray<float>* times, TArray<uint32_t>* colours) {
    // Indices are counted from 1, so callers must rule out 0 first. A track holds its hash, its
    // count n, n times and then n colours: with n = 2 the times lie at bytes 8 and 12 and the
    // colours at 16 and 20.
    const uint8_t* track = tracks.Rec(animIndex - 1);
    const uint32_t n = LeGet32(track + 4);
    times->SetCountExact(n);
    colours->SetCountExact(n);
    // A tick is a hundredth of a millisecond, so 150000 ticks become 1.5 seconds.
    for (unsigned i = 0; i < n; ++i) {
        (*times)[i] = (float)(int32_t)LeGet32(track + 8 + 4 * i) * 0.00001f;
        (*colours)[i] = LeGet32(track + 8 + 4 * n + 4 * i);
    }
}

// The material's colour animation, 0 for none: layered materials first.
uint32_t MaterialColorAnim(const ModelGeometry* g, uint32_t mtl) {
    // Both kinds of material share one numbering, layered ones first: with three layered
    // materials, index 4 is binary material 1. An animation index without bit 0x1 in flags2 counts
    // as none.
    if (mtl < g->m_layeredMtls.mtlCount) {
        const MdlLayeredMtl& m = g->m_layeredMtls.mtls[mtl];
        return m.flags2 & 0x1 ? m.animIndex : 0;
    }
    const MdlBinaryMtl& m = g->m_binaryMtls.mtls[mtl - g->m_layeredMtls.mtlCount];
    return m.flags2 & 0x1 ? m.animIndex : 0;
}

// Kinds 0 to 2 stay, 3 and 4 change places, and anything higher becomes 4.
uint32_t EmitterKind(uint32_t kind) {
    return kind <= 2 ? kind : kind == 3 ? 4 : kind == 4 ? 3 : 4;
}

// All clouds are made before the emitters, which find theirs by its index in m_clouds. Each cloud
// adds one entry to components and one to mtlIndices, and the two lists must stay in step.
void BuildClouds(ModelInstance* inst, TArray<HGrGeometry>* components, TArray<uint32_t>* mtlIndices) {
    const ModelGeometry* g = inst->m_geom;
    const ModelSkeleton* s = inst->m_skel;
    unsigned extras = 0;  // the clouds own the emitter extras in order
    for (unsigned i = 0; i < g->m_clouds.Count(); ++i) {
        const uint8_t* c = g->m_clouds.Rec(i);
        const int32_t bone = (int32_t)LeGet32(c + 4);
        const float lifetime[2] = {MdlF32(c + 52), MdlF32(c + 56)};
        // A negative bone selects the transform just past the bones, index m_boneCount, which
        // PlaceEmitters also uses when it places this cloud's emitters.
        HGrCloud cloud = GrCloudCreate(bone < 0 ? (int)g->m_boneCount : bone, MdlF32(c + 16), Vec(c + 28),
                                       Vec(c + 40), MdlF32(c + 24), lifetime, 0, nullptr, LeGet32(c));
        if (const uint32_t hash = LeGet32(c + 12)) {
            // The result is the track's index plus one, which leaves 0 free to mean that no track
            // has this hash.
            const uint32_t track = [&] {
                for (unsigned t = 0; t < s->m_scaleTracks.Count(); ++t)
                    if (s->m_scaleTracks.Word(t, 0) == hash)
                        return t + 1;
                return 0u;
            }();
            if (track) {
                const uint8_t* rec = s->m_scaleTracks.Rec(track - 1);
                const uint32_t n = LeGet32(rec + 4);
                TArray<float> times, scales;
                for (unsigned k = 0; k < n; ++k) {
                    // Unlike the times of a colour track, these are stored as floats and need no
                    // conversion from ticks.
                    times.Add(MdlF32(rec + 8 + 4 * k));
                    scales.Add(MdlF32(rec + 8 + 4 * n + 4 * k));
                }
                if (n)
                    GrCloudSetScaleRamp(cloud, n, times.Ptr(), scales.Ptr());
            } else {
                // A missing track is only logged. The cloud is still created and added, because
                // leaving it out would shift the indices its emitters use.
                wchar_t key[PATH_MAX_CHARS];
                ModelFileNameKey(s->Name(), key, PATH_MAX_CHARS);
                LogPrintf(LOG_ERROR, L"%s: missing cloud scale anim", key);
            }
        }
        // Its extras: obstacle planes, with their damping and kinds.
        if (const uint32_t n = LeGet32(c + 84)) {
            // The three extras lists are parallel and shared by all clouds. If the first cloud has
            // two planes and the second three, the second reads entries 2 to 4, so the running
            // start must advance by exactly each cloud's count.
            TArray<float> planes, damping;
            for (unsigned k = extras; k < extras + n; ++k) {
                for (unsigned f = 0; f < 4; ++f)
                    planes.Add(MdlF32(g->m_extras16.Ptr() + 16 * k + 4 * f));
                damping.Add(MdlF32(g->m_extras4.Ptr() + 4 * k));
            }
            GrCloudSetObstacles(cloud, n, (const float(*)[4])planes.Ptr(), g->m_extraKinds.Ptr() + extras,
                                damping.Ptr());
            extras += n;
        }
        if (LeGet32(c + 60))
            GrCloudSetFlipbook(cloud, LeGet32(c + 60), LeGet32(c + 64), LeGet32(c + 68), LeGet32(c + 72),
                               MdlF32(c + 76));
        if (const uint32_t anim = MaterialColorAnim(g, LeGet32(c + 8))) {
            TArray<float> times;
            TArray<uint32_t> colours;
            ColorRamp(s->m_colorTracks, anim, &times, &colours);
            if (times.Count())
                GrCloudSetColorRamp(cloud, times.Count(), times.Ptr(), colours.Ptr());
        }
        inst->m_clouds.Add(cloud);
        components->Add(GrGeometry(cloud));
        mtlIndices->Add(LeGet32(c + 8));
    }
    for (unsigned e = 0; e < g->m_emitters.Count(); ++e) {
        const uint8_t* p = g->m_emitters.Rec(e);
        const float radius[2] = {MdlF32(p + 28), MdlF32(p + 32)};
        const float inherit[2] = {MdlF32(p + 48), MdlF32(p + 52)};
        const float outward[2] = {MdlF32(p + 56), MdlF32(p + 60)};
        const float speed[2] = {MdlF32(p + 64), MdlF32(p + 68)};
        const float mass[2] = {MdlF32(p + 72), MdlF32(p + 76)};
        GrCloudAddEmitter(inst->m_clouds[g->m_emitterCloud[e]], EmitterKind(LeGet32(p + 20)), MdlF32(p + 24), radius,
                          Vec(p + 36), inherit, outward, speed, mass);
    }
}

// The instance must not hold cloths yet. For each record the file data is copied into typed lists,
// the colliders get their transform groups, and only then is the cloth created and given its
// constraints, reduced mesh, colliders and free positions.
void BuildCloths(ModelInstance* inst, TArray<HGrGeometry>* components, TArray<uint32_t>* mtlIndices) {
    const ModelGeometry* g = inst->m_geom;
    ASSERT_TEXT(!inst->m_cloths.Count(), "!iCloths");
    const bool normalize = !(GrDeviceGetMetric(nullptr, DEVICE_CAPS) & CAPS_CLOTH_NO_NORMALIZE);
    for (unsigned i = 0; i < g->m_cloths.Count(); ++i) {
        const uint8_t* h = g->m_cloths.Rec(i);
        const CMdlClothBlock c(h);
        const uint32_t flags = c.flags, v = c.vertexCount, n = c.indexCount, locked = c.lockedCount;
        const uint32_t records = c.attachmentCount, soft = c.softCount, simVertices = c.simVertexCount;
        // These helpers decode element by element instead of casting the record's bytes, so the
        // data needs neither alignment nor the machine's byte order.
        auto words = [](const uint8_t* p, uint32_t count) {
            TArray<uint32_t> out;
            for (uint32_t k = 0; k < count; ++k)
                out.Add(LeGet32(p + 4 * k));
            return out;
        };
        auto halves = [](const uint8_t* p, uint32_t count) {
            TArray<uint16_t> out;
            for (uint32_t k = 0; k < count; ++k)
                out.Add((uint16_t)LeGet16(p + 2 * k));
            return out;
        };
        auto floats = [](const uint8_t* p, uint32_t count) {
            TArray<float> out;
            for (uint32_t k = 0; k < count; ++k)
                out.Add(MdlF32(p + 4 * k));
            return out;
        };
        // A group is only a size, and its bones are the next that many entries of the reference
        // list. Sizes {2, 1} with bones {4, 7, 9} mean the groups {4, 7} and {9}.
        TArray<uint32_t> groups = words(c.Groups(), c.groupCount), bones = words(c.Refs(), c.refCount);
        const TArray<uint32_t> values = words(c.Values(), c.ValueCount());
        const TArray<uint16_t> indices = halves(c.Indices(), n);
        const uint8_t* attachments = c.Attachments();
        const TArray<float> weights = floats(c.Weights(), soft);
        // A collider hangs on a transform group of the cloth: the group of its
        // bone alone, made when the cloth has none (after the references the
        // groups use; the loader keeps those within the list).
        unsigned used = 0;
        for (uint32_t size : groups)
            used += size;
        // References beyond the sum of the sizes are cut off. A group appended below would
        // otherwise pair its size with one of those leftovers instead of its own bone.
        bones.SetCount(used);
        TArray<uint32_t> colliderGroups;
        for (unsigned r = 0; r < records; ++r) {
            const uint32_t bone = LeGet32(attachments + CMdlClothBlock::ATTACHMENT_BYTES * r);
            unsigned k = 0, at = 0;
            // The position in the bone list moves on by the size of each group passed. With the
            // groups {4, 7} and {9}, a collider on bone 9 finds group 1, while one on bone 4
            // matches nothing and gets a new group 2, which later colliders on bone 4 share.
            // Testing the size first also keeps an empty last group from reading past the bones.
            while (k < groups.Count() && !(groups[k] == 1 && bones[at] == bone))
                at += groups[k++];
            if (k == groups.Count()) {
                groups.Add(1);
                bones.Add(bone);
            }
            colliderGroups.Add(k);
        }
        uint32_t createFlags = flags & 0x1 ? CLOTH_FLAG_TWO_SIDED : 0;
        if (normalize)
            createFlags |= CLOTH_FLAG_NORMALIZE;
        if (flags & CMdlClothBlock::FLAG_VALUE_PER_VERTEX)
            createFlags |= CLOTH_FLAG_SOFT_LOCK;
        // The grouping points into both lists, so it is filled in only after the colliders have
        // added their groups.
        const GrGeosetGroups grouping = {groups.Count(), groups.Ptr(), bones.Count(), bones.Ptr()};
        // The loader refuses cloths the graphics layer would not take: submodels
        // after the cloths are counted on every one of them being there.
        HGrCloth cloth =
            GrClothCreate(c.sets, v, c.Vertices(), n, indices.Ptr(), locked, values.Ptr(), grouping, createFlags);
        ASSERT_TEXT(cloth, "iCloths[i]");
        // Edges as index pairs with their rest lengths; pairs past the mesh leave the cloth without that level.
        auto edges = [&](unsigned level, const uint8_t* at, uint32_t count, uint32_t limit) {
            // Each pair takes four bytes and the lengths follow the last pair: three edges put
            // their lengths at byte 12.
            const TArray<uint16_t> pairs = halves(at, 2 * count);
            const TArray<float> lengths = floats(at + 4ull * count, count);
            for (uint16_t index : pairs) {
                if (index >= limit)
                    return;
            }
            GrClothSetConstraints(cloth, level, count, (const uint16_t(*)[2])pairs.Ptr(), lengths.Ptr());
        };
        edges(0, c.RenderEdges(), c.renderEdgeCount, v);
        const uint32_t bound = c.BoundCount();
        // A static cloth, or one whose reduced mesh has fewer vertices than are locked, keeps only
        // level 0. Otherwise each bound vertex brings three weights and three indices, and the
        // edges of level 1 are checked against the reduced vertex count, not the full one.
        if (!(flags & CMdlClothBlock::FLAG_STATIC) && simVertices >= locked) {
            const TArray<uint16_t> simIndexList = halves(c.SimIndices(), c.simIndexCount);
            const TArray<float> bary = floats(c.Bary(), 3 * bound);
            const TArray<uint16_t> baryIndices = halves(c.BaryIndices(), 3 * bound);
            GrClothSetReducedLod(cloth, simVertices, c.simIndexCount, simIndexList.Ptr(),
                                 (const float(*)[3])bary.Ptr(), (const uint16_t(*)[3])baryIndices.Ptr());
            edges(1, c.SimEdges(), c.simEdgeCount, simVertices);
        }
        // Colliders can be added only now that the cloth exists. They use the group numbers found
        // above, in the same record order.
        for (unsigned r = 0; r < records; ++r) {
            const uint8_t* a = attachments + CMdlClothBlock::ATTACHMENT_BYTES * r;
            GrClothAddCollider(cloth, LeGet32(a + 4), colliderGroups[r], Vec(a + 8), Vec(a + 20), MdlF32(a + 32));
        }
        if (soft)
            GrClothSetFreePositions(cloth, soft, weights.Ptr());
        inst->m_cloths.Add(cloth);
        components->Add(GrGeometry(cloth));
        mtlIndices->Add(LeGet32(h + 8));
    }
}

// Bolts take their sources and targets from two shared lists in record order. If the first bolt
// has two sources, the next begins at source 2, so both counters run on across bolts and must not
// be reset.
void BuildLightning(ModelInstance* inst, TArray<HGrGeometry>* components, TArray<uint32_t>* mtlIndices) {
    const ModelGeometry* g = inst->m_geom;
    unsigned source = 0, target = 0;
    for (unsigned i = 0; i < g->m_lightning.Count(); ++i) {
        const uint8_t* w = g->m_lightning.Rec(i);
        const float lifetime[2] = {MdlF32(w + 8), MdlF32(w + 12)};
        HGrLightning lightning = GrLightningCreate((int)g->m_boneCount, lifetime, MdlF32(w + 16), LeGet32(w + 20),
                                                   MdlF32(w + 24), MdlF32(w + 28), MdlF32(w + 32), MdlF32(w + 36),
                                                   (LeGet32(w) >> 2) & 1);
        ASSERT_TEXT(lightning, "iLightnings[i]");
        // An unknown kind above 2 falls back to 0.
        const auto kind = [](uint32_t k) { return k <= 2 ? k : 0u; };
        for (uint32_t k = 0; k < LeGet32(w + 40); ++k, ++source) {
            const uint8_t* item = g->m_lightningSources.Rec(source);
            // The record holds one radius, which fills both ends of the range.
            const float radius[2] = {MdlF32(item + 12), MdlF32(item + 12)};
            GrLightningAddSource(lightning, kind(LeGet32(item + 4)), MdlF32(item + 8), radius, {-100, 0, 0},
                                 LeGet32(item + 20));
        }
        for (uint32_t k = 0; k < LeGet32(w + 44); ++k, ++target) {
            const uint8_t* item = g->m_lightningTargets.Rec(target);
            const float radius[2] = {MdlF32(item + 8), MdlF32(item + 8)};
            GrLightningAddTarget(lightning, kind(LeGet32(item + 4)), radius, {100, 0, 0});
        }
        if (const uint32_t anim = MaterialColorAnim(g, LeGet32(w + 4))) {
            TArray<float> times;
            TArray<uint32_t> colours;
            ColorRamp(inst->m_skel->m_colorTracks, anim, &times, &colours);
            if (times.Count())
                GrLightningSetColorRamp(lightning, times.Count(), times.Ptr(), colours.Ptr());
        }
        inst->m_lightnings.Add(lightning);
        components->Add(GrGeometry(lightning));
        mtlIndices->Add(LeGet32(w + 4));
    }
}

// Streaks come first because each system names its streak by index in m_streaks. Only the streaks
// become components; their emitters are kept in a separate list.
void BuildStreaks(ModelInstance* inst, TArray<HGrGeometry>* components, TArray<uint32_t>* mtlIndices) {
    const ModelGeometry* g = inst->m_geom;
    ASSERT_TEXT(!inst->m_streaks.Count(), "iStreaks&&!*iStreaks");
    for (unsigned i = 0; i < g->m_streaks.Count(); ++i) {
        const int32_t bone = (int32_t)g->m_streaks.Word(i, 8);
        HGrStreak streak = GrStreakCreate(bone < 0 ? (int)g->m_boneCount : bone);
        ASSERT_TEXT(streak, "grStreaks[i]");
        inst->m_streaks.Add(streak);
        components->Add(GrGeometry(streak));
        mtlIndices->Add(g->m_streaks.Word(i, 4));
    }
    for (unsigned i = 0; i < g->m_streakSystems.Count(); ++i) {
        const uint8_t* w = g->m_streakSystems.Rec(i);
        // The directions start at zero and are filled in by PlaceStreakEmitters when the pose
        // reaches the emitter's attach point.
        MdlStreakEmitter state = {};
        state.emitter = GrStreakAddEmitter(inst->m_streaks[LeGet32(w + 4)], MdlF32(w + 68), MdlF32(w + 72),
                                           MdlF32(w + 76), LeGet32(w) & 7);
        const uint32_t hash = LeGet32(w + 80);
        // A zero hash skips the search. The first match ends it, since the stored index is counted
        // from 1 and is therefore never zero. Without a match it stays 0.
        for (unsigned t = 0; hash && !state.colorTrack && t < inst->m_skel->m_colorTracks.Count(); ++t) {
            if (inst->m_skel->m_colorTracks.Word(t, 0) == hash)
                state.colorTrack = t + 1;
        }
        // Every system adds exactly one entry, so entry e belongs to record e. PlaceStreakEmitters
        // relies on this when it reads the record by the emitter's index.
        inst->m_streakEmitters.Add(state);
    }
}

}  // namespace

// The order of these calls fixes the order of the components, and with it which material index
// belongs to which part.
void ModelBuildParts(ModelInstance* inst, TArray<HGrGeometry>* components, TArray<uint32_t>* mtlIndices) {
    BuildClouds(inst, components, mtlIndices);
    BuildCloths(inst, components, mtlIndices);
    BuildLightning(inst, components, mtlIndices);
    BuildStreaks(inst, components, mtlIndices);
}

// Lights are added in record order, one for each record, because ModelComputePose pairs the light
// bones with lights and records by a single running index.
void ModelBuildLights(ModelInstance* inst) {
    const CMdlRecords& lights = inst->m_geom->m_lights;
    for (unsigned i = 0; i < lights.Count(); ++i) {
        const uint8_t* l = lights.Rec(i);
        // Bytes 1 to 3 are red, green and blue under a full alpha: 0x10, 0x20, 0x30 give
        // 0xFF102030.
        const uint32_t colour = 0xFF000000u | (uint32_t)l[1] << 16 | (uint32_t)l[2] << 8 | l[3];
        const unsigned kind = l[0] == 1 ? GR_LIGHT_DIRECTIONAL : GR_LIGHT_OMNI;
        HGrLight light = GrLightCreateGlobal(kind, &colour, MdlF32(l + 4));
        // Only omni lights have a range.
        if (MdlF32(l + 12) != 0 && kind == GR_LIGHT_OMNI)
            GrLightSetRange(light, MdlF32(l + 8), MdlF32(l + 12));
        inst->m_lights.Add(light);
    }
}

// The trailing sound definitions that belong to no sequence play while the model lives.
void ModelBuildAmbientSounds(ModelInstance* inst) {
    const ModelSkeleton* s = inst->m_skel;
    const unsigned n = s->m_soundDefCount;
    unsigned first = n;
    // The scan runs back from the end and stops at the first definition that belongs to a
    // sequence. With four sequences and the words {0, 2, 4, 4}, definitions 2 and 3 play. An
    // out-of-range word ahead of a sequence's definition is not picked up.
    while (first && LeGet32(s->m_soundDefs.Ptr() + 4 * (first - 1)) >= s->m_seqCount)
        --first;
    // With nothing to play, the transform stack is left alone and the ambient flag stays unset.
    if (first == n)
        return;
    // The instance's transform is loaded onto a pushed level while the sounds are placed. The
    // matching pop gives callers their own world transform back, so no return may come between the
    // two.
    GrTransformPush(GR_TRANSFORM_WORLD);
    ModelLoadWorldTransform(inst);
    for (unsigned i = first; i < n; ++i)
        ModelPlaySoundDef(inst, s->m_soundDefs.Ptr() + 4 * n + 18 * i, SOUND_FLAGS_AMBIENT, &inst->m_ambientSounds);
    GrTransformPop(GR_TRANSFORM_WORLD, 1);
    inst->m_flags |= MODEL_FLAG_AMBIENT_SOUNDS;
}
