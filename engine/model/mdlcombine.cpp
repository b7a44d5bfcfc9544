// Combining: several geometry files of one skeleton merged into one geometry.
// Parts that share a material become one geoset, vertices on the seams
// between parts are welded, the bones the vertices use are regrouped into
// transform groups of at most four, and the material, texture, particle,
// cloth and visibility tables are rebuilt for the result. Sources that break
// what the merge relies on are left out with a log line.
#include <algorithm>
#include <cstring>

#include "base/rtl/log.h"
#include "base/rtl/path.h"
#include "base/rtl/str.h"
#include "engine/gr/grfvf.h"
#include "engine/model/mdlcombine.h"

namespace MdlCombine {

namespace {

const uint32_t COMBINED_FVF = GR_FVF_POSITION | GR_FVF_GROUP | GR_FVF_NORMAL;
// The position fills bytes 0 to 11, the group index the four bytes after it, and the normal
// follows at 16.
const unsigned GROUP_AT = 12, NORMAL_AT = 16;  // in a vertex of the combined format
const unsigned SEAM_ITEM_BYTES = 12;
const uint32_t TEX_SOURCE_MASK = 0x1F;
// The low seven bits of a path byte are an index into the source's texture paths. The high bit is
// carried over unchanged into the combined material.
const uint32_t TEX_PATH_MASK = 0x7F;
const uint32_t TEX_PATH_HIGH_BITS = 0x80;
const uint32_t LAYER_FLAG_TRANSFORM = 0x800;  // the layer's texture transform is animated
const unsigned MAX_COMBINED_VERTICES = 0x10000;  // 16-bit indices
const unsigned MAX_GROUP_NUMBER = 255;

// Rotates left by three bits, so that the hashes built with it depend on the order of their parts.
// 0x80000001 becomes 0xC: the low bit moves to 8 and the top bit comes round to 4.
uint32_t Rotl3(uint32_t h) {
    return h << 3 | h >> 29;
}

Coord3f Vec(const uint8_t* p) {
    return {MdlF32(p), MdlF32(p + 4), MdlF32(p + 8)};
}

// What makes a source unfit to merge, or null.
const char* Refusal(const ModelGeometry* g, const ModelSkeleton* s) {
    const unsigned bones = s->m_bones.Count();
    if (g->m_lights.Count() || g->m_lightning.Count() || g->m_streaks.Count())
        return "lights, lightning or streaks";
    // List i belongs to track i. BuildVisibility makes one list per track of the skeleton, so a
    // longer table would index past them.
    if (g->m_visLists.Count() > s->m_visTracks.Count())
        return "more visibility lists than tracks";
    for (unsigned i = 0; i < g->m_visLists.Count(); ++i) {
        for (uint32_t k = 0; k < g->m_visLists.Word(i, 0); ++k) {
            // A list record is a count word followed by pairs of kind and index, so pair 1 lies at
            // bytes 12 and 16.
            const uint32_t kind = g->m_visLists.Word(i, 4 + 8 * k), index = g->m_visLists.Word(i, 8 + 8 * k);
            const unsigned parts = kind == MDL_VIS_SUBMODEL ? g->m_geosets.Count()
                                   : kind == MDL_VIS_CLOUD  ? g->m_clouds.Count()
                                   : kind == MDL_VIS_CLOTH  ? g->m_cloths.Count()
                                                            : ~0u;
            if (kind == MDL_VIS_LIGHT || kind > MDL_VIS_CLOTH || (kind != MDL_VIS_ATTACH_POINT && index >= parts))
                return "visibility objects";
        }
    }
    // The group sizes must add up to the bone list exactly, because CollectGroups steps through
    // the bones by those sizes. The sum is 64 bits wide so that large sizes cannot wrap to a
    // matching total.
    for (const MdlGeoset& geoset : g->m_geosets) {
        uint64_t transforms = 0;
        for (uint32_t n : geoset.groups)
            transforms += n;
        if (transforms != geoset.bones.Count())
            return "geoset groups that leave bones over";
        for (uint32_t bone : geoset.bones) {
            if (bone >= bones)
                return "geoset bones past the skeleton";
        }
        for (uint32_t i = 0; i < geoset.head[8]; ++i) {
            const uint32_t v = LeGet32(geoset.items.Ptr() + SEAM_ITEM_BYTES * i);
            // Seam items must name existing vertices in strictly rising order. CollectSeams walks
            // items and vertices side by side with one cursor and would miss an item that came
            // late or twice.
            if (v >= geoset.head[4] || (i && v <= LeGet32(geoset.items.Ptr() + SEAM_ITEM_BYTES * (i - 1))))
                return "seam items out of order";
        }
    }
    for (unsigned i = 0; i < g->m_cloths.Count(); ++i) {
        const CMdlClothBlock c(g->m_cloths.Rec(i));
        uint64_t transforms = 0;
        for (uint32_t k = 0; k < c.groupCount; ++k)
            transforms += LeGet32(c.Groups() + 4 * k);
        if (transforms != c.refCount)
            return "cloth groups that leave bones over";
        for (uint32_t k = 0; k < c.refCount; ++k) {
            if (LeGet32(c.Refs() + 4 * k) >= bones)
                return "cloth bones past the skeleton";
        }
        for (uint32_t k = 0; k < c.attachmentCount; ++k) {
            if (LeGet32(c.Attachments() + CMdlClothBlock::ATTACHMENT_BYTES * k) >= bones)
                return "cloth attachments past the skeleton";
        }
    }
    for (unsigned i = 0; i < g->m_clouds.Count(); ++i) {
        // The comparison is signed, so a negative bone, which means that the cloud hangs on none,
        // passes.
        if ((int32_t)g->m_clouds.Word(i, 4) >= (int32_t)bones)
            return "cloud bones past the skeleton";
    }
    for (unsigned e = 0; e < g->m_emitters.Count(); ++e) {
        if (g->m_emitters.Word(e, 12) >= bones || !MdlPositionOk(g->m_emitters.Rec(e)))
            return "emitters past the skeleton";
    }
    return nullptr;
}

// The paths compared are indices into the combined table, so layers of different files match when
// they resolve to the same texture. Only the slot bits of the source count, as only those are
// written out.
bool LayersEqual(const TArray<LayerKey>& a, const TArray<LayerKey>& b) {
    if (a.Count() != b.Count())
        return false;
    for (unsigned i = 0; i < a.Count(); ++i) {
        const LayerKey &x = a[i], &y = b[i];
        if (x.path != y.path || x.pathByte != y.pathByte || (x.source & TEX_SOURCE_MASK) != (y.source & TEX_SOURCE_MASK) ||
            x.flags != y.flags || x.coord != y.coord || x.hash != y.hash || x.op != y.op)
            return false;
    }
    return true;
}

// Constants and transforms are compared by their place within each material, as the two start at
// different offsets of their own tables. The layers were already compared by ComboSetEqual.
bool BinaryEqual(const ComboSet& a, const ComboSet& b) {
    const MdlBinaryMtls &ta = a.source->m_binaryMtls, &tb = b.source->m_binaryMtls;
    const MdlBinaryMtl &ma = ta.mtls[a.mtl], &mb = tb.mtls[b.mtl];
    if (ma.flags != mb.flags || ma.flags2 != mb.flags2 || a.namePath != b.namePath || ma.animHash != mb.animHash ||
        ma.transformCount != mb.transformCount || ma.endConst - ma.firstConst != mb.endConst - mb.firstConst)
        return false;
    for (uint32_t i = 0; i < ma.endConst - ma.firstConst; ++i) {
        const MdlBinaryConst &ka = ta.consts[ma.firstConst + i], &kb = tb.consts[mb.firstConst + i];
        if (ka.flags != kb.flags || ka.hash != kb.hash)
            return false;
    }
    const unsigned fa = ma.firstTransform, fb = mb.firstTransform;
    for (uint32_t i = 0; i < ma.transformCount; ++i) {
        if (ta.transforms[fa + i].flags != tb.transforms[fb + i].flags ||
            ta.transforms[fa + i].hash != tb.transforms[fb + i].hash)
            return false;
    }
    return true;
}

// Parts share a set only if the material kind, the visibility track and the layers agree as well
// as the material itself. This reads through the source pointers, so the sources must live as long
// as the sets do.
bool ComboSetEqual(const ComboSet& a, const ComboSet& b) {
    if (a.binary != b.binary || a.visTrack != b.visTrack || !LayersEqual(a.layers, b.layers))
        return false;
    if (a.binary)
        return BinaryEqual(a, b);
    const MdlLayeredMtl &ma = a.source->m_layeredMtls.mtls[a.mtl], &mb = b.source->m_layeredMtls.mtls[b.mtl];
    return ma.flags == mb.flags && ma.flags2 == mb.flags2 && ma.layerCount == mb.layerCount &&
           ma.sortOrder == mb.sortOrder && ma.animHash == mb.animHash && ma.pixelShaderId == mb.pixelShaderId;
}

// Mixes only values that equal sets have in common, so equal sets always land on the same hash.
// The track and the other fields are left out, and ComboSetEqual tells such sets apart.
uint32_t ComboHash(const ComboSet& c) {
    uint32_t h = c.binary ? c.namePath : c.source->m_layeredMtls.mtls[c.mtl].flags;
    for (const LayerKey& layer : c.layers)
        h = Rotl3(h ^ (c.binary ? layer.path : layer.flags ^ layer.op));
    return h;
}

}  // namespace

CPathTable::~CPathTable() {
    m_table.Destroy();  // before the pool its entries live in
}

// Returns the number of a path, adding it when no entry matches in any letter case. Numbers are
// given in order of arrival, the third distinct path getting 2, and WriteTo keeps that order, so
// they are valid indices into the written list. A full table gives NO_PATH, but still finds the
// paths it holds.
uint32_t CPathTable::Find(const wchar_t path[]) {
    const unsigned hash = StrHashI(path);
    if (PathEntry* e = m_table.FindIf(hash, [&](const PathEntry* p) { return !StrCmpI(p->path, path); }))
        return e->index;
    if (m_entries.Count() == MAX_PATHS)
        return NO_PATH;
    PathEntry* e = new (m_pool.Alloc(sizeof(PathEntry), "PathEntry")) PathEntry;
    e->index = m_entries.Count();
    StrCopy(e->path, path, PATH_MAX_CHARS);
    m_entries.Add(e);
    m_table.Insert(e, hash);
    return e->index;
}

void CPathTable::WriteTo(CMdlStringList* list) const {
    list->Clear();
    for (const PathEntry* e : m_entries)
        list->Add(e->path);
}

CCombine::CCombine(ModelGeometry* target, ModelSkeleton* skeleton, const HGrTexture slotTexs[MODEL_NUM_TEX_BLITIDS])
    : m_target(target), m_skeleton(skeleton), m_slotTexs(slotTexs) {
    for (uint32_t& p : m_slotPaths)
        p = NO_SLOT;
    // Each bone's parent from the walk: a bone pops the low byte of its flags
    // off the chain of the bones before it, then hangs below what is left.
    m_bones.SetCountExact(skeleton->m_bones.Count());
    TArray<int> chain;
    for (unsigned i = 0; i < m_bones.Count(); ++i) {
        const uint32_t flags = skeleton->m_bones.Word(i, 12);
        // With pop counts 0, 0 and 1, bone 0 has no parent, bone 1 hangs below bone 0, and bone 2
        // first removes bone 1 from the chain and so hangs below bone 0 too.
        chain.SetCount(chain.Count() - (flags & MDL_BONE_POP_MASK));  // the loader keeps the walk within the chain
        m_bones[i] = BoneEntry();
        m_bones[i].parent = chain.Count() ? chain.Top()[0] : -1;
        m_bones[i].flags = flags;
        chain.Add((int)i);
    }
    // Gather compares each source with the skeleton's two signatures; the combined geometry takes
    // the same ones.
    m_target->m_skelSignature = skeleton->m_modelSignature;
    m_target->m_visSignature = skeleton->m_visSignature;
}

CCombine::~CCombine() {
    // The tables unlink records of the pools, which go last.
    m_seamTable.Destroy();
    for (ComboSet* combo : m_combos)
        delete combo;
    m_comboTable.Destroy();
}

// Finds or makes the set of parts that share one source material and one visibility track. Null
// means that the part is to be skipped: a layer shows an empty slot, a binary material has too
// many layers, or a path table is full. The key belongs to this call until it is added to
// m_combos, so each earlier way out deletes it.
ComboSet* CCombine::FindComboSet(const ModelGeometry* src, unsigned mtl, uint32_t visTrack) {
    unsigned stream;
    wchar_t base[PATH_MAX_CHARS] = {};
    // The base stays empty for a source named by archive id, and its texture and material names
    // are then used as they stand.
    if (!ExtractArchiveFileId(src->Name(), &stream))
        PathGetDirectory(base, src->Name(), PATH_MAX_CHARS);
    const bool noSlotTextures = m_target->m_geometryFlags & MODEL_GEOMETRY_FLAG_NO_SLOT_TEXTURES;
    ComboSet* key = new ComboSet;
    key->source = src;
    key->visTrack = visTrack;
    // Material numbers run through the layered ones first: with three layered materials, number 4
    // is binary material 1.
    key->binary = mtl >= src->m_layeredMtls.mtlCount;
    key->mtl = key->binary ? mtl - src->m_layeredMtls.mtlCount : mtl;
    // A name of the source's: relative ones lie in a disk file's folder.
    auto resolve = [&](const wchar_t name[], wchar_t out[PATH_MAX_CHARS]) {
        if (base[0] && PathIsRelative(name))
            PathCombine(out, base, name, PATH_MAX_CHARS);
        else
            StrCopy(out, name, PATH_MAX_CHARS);
    };
    // A layer's texture: a blit slot shows the path its first layer gave it.
    auto texturePath = [&](uint32_t source, uint32_t pathByte) {
        const uint32_t slot = source & TEX_SOURCE_MASK;
        // The slot's path is kept across sources, so later layers on that slot compare equal in
        // path whatever texture their own file names.
        if (slot < MODEL_NUM_TEX_BLITIDS && m_slotPaths[slot] != NO_SLOT)
            return m_slotPaths[slot];
        const unsigned index = pathByte & TEX_PATH_MASK;
        if (index >= src->m_texturePaths.Count())
            return NO_PATH;
        wchar_t path[PATH_MAX_CHARS];
        resolve(src->m_texturePaths.Get(index), path);
        const uint32_t combined = m_texturePaths.Find(path);
        // Once set, this stays set: every later call returns null and Finish fails the whole
        // merge.
        m_refused = m_refused || combined == NO_PATH;
        if (slot < MODEL_NUM_TEX_BLITIDS)
            m_slotPaths[slot] = combined;
        return combined;
    };
    bool dropped = false;
    auto addLayer = [&](LayerKey layer) {
        const uint32_t slot = layer.source & TEX_SOURCE_MASK;
        // Without its own slot textures the instance cannot show a slot the caller left empty.
        if (slot < MODEL_NUM_TEX_BLITIDS && noSlotTextures && !m_slotTexs[slot])
            dropped = true;
        // One bit per slot, which BuildMaterials counts: slots 0 and 2 give 5, and so a count of
        // 2.
        if (slot < MODEL_NUM_TEX_BLITIDS)
            m_usedSlots |= 1u << slot;
        layer.path = texturePath(layer.source, layer.pathByte);
        key->layers.Add(layer);
    };
    if (!key->binary) {
        const MdlLayeredMtls& l = src->m_layeredMtls;
        const MdlLayeredMtl& m = l.mtls[key->mtl];
        for (unsigned i = m.firstLayer; i < m.firstLayer + m.layerCount; ++i) {
            // The hash means something only for an animated transform. It is zeroed otherwise, so
            // that a leftover value does not keep two equal layers apart.
            const uint32_t hash = l.layerFlags[i] & LAYER_FLAG_TRANSFORM ? l.texTransformHash[i] : 0;
            addLayer({0, l.texPathIndex[i], l.texSource[i], l.layerFlags[i], (uint32_t)l.texCoordSource[i], hash,
                      l.texOp[i]});
        }
    } else {
        const MdlBinaryMtls& b = src->m_binaryMtls;
        const MdlBinaryMtl& m = b.mtls[key->mtl];
        if (m.layerCount > MAX_MTL_LAYERS) {
            wchar_t name[PATH_MAX_CHARS];
            ModelFileNameKey(src->Name(), name, PATH_MAX_CHARS);
            LogPrintf(LOG_WARNING, L"Model: a material of '%s' has too many textures to combine", name);
            delete key;
            return nullptr;
        }
        for (unsigned i = m.firstLayer; i < m.firstLayer + m.layerCount; ++i)
            addLayer({0, b.layers[i].texPathIndex, b.layers[i].texSource, b.layers[i].flags, 0, 0, 0});
        wchar_t path[PATH_MAX_CHARS];
        resolve(src->m_materialNames.Get(m.nameIndex), path);
        key->namePath = m_materialNames.Find(path);
        m_refused = m_refused || key->namePath == NO_PATH;
    }
    if (dropped || m_refused) {
        delete key;
        return nullptr;
    }
    const uint32_t hash = ComboHash(*key);
    // A matching set keeps the source and material it was first made from, and those stand for all
    // of its parts when the material is written.
    if (ComboSet* found = m_comboTable.FindIf(hash, [&](const ComboSet* c) { return ComboSetEqual(*c, *key); })) {
        delete key;
        return found;
    }
    m_comboTable.Insert(key, hash);
    m_combos.Add(key);
    return key;
}

// Sorts the parts of one source into the sets. Returns the source's class flags, or 0 when it is
// left out, in which case the target is unchanged.
uint32_t CCombine::Gather(const ModelGeometry* src) {
    const ModelSkeleton* s = m_skeleton;
    if (src->m_skelSignature != s->m_modelSignature || src->m_visSignature != s->m_visSignature)
        return 0;  // made for another skeleton: left out without a word
    if (const char* fault = Refusal(src, s)) {
        wchar_t key[PATH_MAX_CHARS];
        ModelFileNameKey(src->Name(), key, PATH_MAX_CHARS);
        LogPrintf(LOG_ERROR, L"Model: '%s' left out of a combined model: %S", key, fault);
        return 0;
    }
    // The visibility track of each part (1-based; 0 none).
    TArray<uint32_t> geosetTrack, cloudTrack, clothTrack;
    geosetTrack.SetCountExact(src->m_geosets.Count());
    cloudTrack.SetCountExact(src->m_clouds.Count());
    clothTrack.SetCountExact(src->m_cloths.Count());
    for (TArray<uint32_t>* tracks : {&geosetTrack, &cloudTrack, &clothTrack})
        tracks->ClearRange(0, tracks->Count());
    // Tracks are stored plus one to leave 0 for none, so list 0 marks its parts with 1. A part
    // named by several lists keeps the last.
    for (unsigned i = 0; i < src->m_visLists.Count(); ++i) {
        for (uint32_t k = 0; k < src->m_visLists.Word(i, 0); ++k) {
            const uint32_t kind = src->m_visLists.Word(i, 4 + 8 * k), index = src->m_visLists.Word(i, 8 + 8 * k);
            if (kind == MDL_VIS_SUBMODEL)
                geosetTrack[index] = i + 1;
            else if (kind == MDL_VIS_CLOUD)
                cloudTrack[index] = i + 1;
            else if (kind == MDL_VIS_CLOTH)
                clothTrack[index] = i + 1;
        }
    }
    m_target->m_classFlags |= src->m_classFlags;
    // Merged before the parts are looked at, because FindComboSet reads the slot texture flag from
    // the target. It therefore sees the flags of this source and of those gathered before it, not
    // of later ones.
    m_target->m_geometryFlags |= src->m_geometryFlags;
    for (unsigned c = 0; c < src->m_clouds.Count(); ++c) {
        if (ComboSet* combo = FindComboSet(src, src->m_clouds.Word(c, 8), cloudTrack[c]))
            combo->clouds.Add({src, c});
    }
    for (unsigned c = 0; c < src->m_cloths.Count(); ++c) {
        if (ComboSet* combo = FindComboSet(src, src->m_cloths.Word(c, 8), clothTrack[c]))
            combo->cloths.Add({src, c});
    }
    for (unsigned i = 0; i < src->m_geosets.Count(); ++i) {
        const MdlGeoset& geoset = src->m_geosets[i];
        const uint32_t fvf = geoset.head[5];
        // Position, group index, normal and texture sets, nothing else: the
        // combined vertices are written in that one layout.
        const bool format = (fvf & COMBINED_FVF) == COMBINED_FVF && !(fvf & ~(COMBINED_FVF | GR_FVF_TEXCOORD_MASK));
        ComboSet* combo = format ? FindComboSet(src, geoset.MaterialIndex(), geosetTrack[i]) : nullptr;
        // The geosets of a set are copied with one stride, so the first one fixes the vertex
        // format and a different one is left out.
        if (!format || (combo && combo->geosets.Count() && combo->fvf != fvf)) {
            wchar_t key[PATH_MAX_CHARS];
            ModelFileNameKey(src->Name(), key, PATH_MAX_CHARS);
            LogPrintf(LOG_WARNING, L"Model: geoset %u of '%s' left out of a combined model: its vertex format", i, key);
            continue;
        }
        if (!combo)
            continue;  // its material shows a blit slot the model has no texture for
        combo->fvf = fvf;
        combo->vertexSize = GrFvfGetVertexSize(fvf);
        combo->geosets.Add(&geoset);
        for (unsigned level = 0; level < 3; ++level)
            combo->indexTotals[level] += geoset.head[level + 1];
        combo->vertexTotal += geoset.head[4];
    }
    return src->m_classFlags;
}

// Returns the set's group for these bones, making it if needed. The bones are sorted before they
// are hashed and compared, so {7, 2} and {2, 7} are one group. Between 1 and MAX_TRANSFORM_IDS
// bones must be given, without which the local array would overflow.
GroupData* CCombine::FindGroup(ComboSet* combo, const uint32_t bones[], unsigned count) {
    ASSERT(count && count <= MAX_TRANSFORM_IDS);
    uint32_t sorted[MAX_TRANSFORM_IDS];
    memcpy(sorted, bones, 4 * count);
    for (unsigned i = 1; i < count; ++i) {
        for (unsigned j = i; j && sorted[j - 1] > sorted[j]; --j)
            std::swap(sorted[j - 1], sorted[j]);
    }
    uint32_t hash = 0;
    for (unsigned i = 0; i < count; ++i)
        hash = Rotl3(hash ^ sorted[i]);
    GroupData* g = combo->groups.FindIf(hash, [&](const GroupData* d) {
        return d->count == count && !memcmp(d->bones, sorted, 4 * count);
    });
    if (g)
        return g;
    g = new (m_groupPool.Alloc(sizeof(GroupData), "GroupData")) GroupData;
    memcpy(g->bones, sorted, 4 * count);
    g->count = count;
    g->cloth = false;
    g->uses = 0;
    // Stays -1 until NumberGroups finds the group in use.
    g->number = -1;
    g->next = nullptr;
    (combo->groupTail ? combo->groupTail->next : combo->groupHead) = g;
    combo->groupTail = g;
    combo->groups.Insert(g, hash);
    return g;
}

// Turns the bone lists of cloths and geosets into groups and marks the bones of cloths,
// attachments and clouds as used. Geoset bones are deliberately not marked here: CollectSeams
// marks those of plain vertices, and MergeSeamGroups depends on knowing which bones only seam
// vertices name.
void CCombine::CollectGroups() {
    for (ComboSet* combo : m_combos) {
        for (const PartRef& cloth : combo->cloths) {
            const CMdlClothBlock c(cloth.source->m_cloths.Rec(cloth.index));
            const uint8_t* bones = c.Refs();
            for (uint32_t k = 0, at = 0; k < c.groupCount; ++k) {
                const uint32_t n = LeGet32(c.Groups() + 4 * k);
                uint32_t set[MAX_TRANSFORM_IDS];
                for (uint32_t j = 0; j < n; ++j) {
                    set[j] = LeGet32(bones + 4 * (at + j));
                    m_bones[set[j]].usage = BONE_USED;
                }
                // A cloth group has no vertices to count, so this flag is what gets it a number
                // when its uses stay 0.
                FindGroup(combo, set, n)->cloth = true;
                at += n;
            }
            for (uint32_t k = 0; k < c.attachmentCount; ++k) {
                const uint32_t bone = LeGet32(c.Attachments() + CMdlClothBlock::ATTACHMENT_BYTES * k);
                m_bones[bone].usage = BONE_USED;
                FindGroup(combo, &bone, 1)->cloth = true;
            }
        }
        combo->geosetGroups.SetCount(combo->geosets.Count());
        for (unsigned i = 0; i < combo->geosets.Count(); ++i) {
            const MdlGeoset& geoset = *combo->geosets[i];
            // Group sizes {2, 1} over bones {4, 9, 5} give {4, 9} and {5}. They are stored by the
            // source's own group index, which CollectSeams looks up from each vertex.
            for (unsigned k = 0, at = 0; k < geoset.groups.Count(); at += geoset.groups[k++])
                combo->geosetGroups[i].Add(FindGroup(combo, geoset.bones.Ptr() + at, geoset.groups[k]));
        }
        // A cloud's own bone keeps a transform of its own (its bone 0 as well).
        for (const PartRef& cloud : combo->clouds) {
            const int32_t bone = (int32_t)cloud.source->m_clouds.Word(cloud.index, 4);
            if (bone >= 0)
                m_bones[bone].usage = BONE_USED;
        }
    }
}

// Splits each geoset's vertices into copies. Neighbouring plain vertices of one group form a
// single run; a seam vertex is always a copy of its own, tied to the command that will write it.
// With groups A A B A A and a seam item on vertex 3, the copies are 0 to 1, 2, 3 and 4.
void CCombine::CollectSeams() {
    for (ComboSet* combo : m_combos) {
        const unsigned size = combo->vertexSize;
        const bool texCoords = combo->fvf & GR_FVF_TEXCOORD_MASK;
        for (unsigned gi = 0; gi < combo->geosets.Count(); ++gi) {
            const MdlGeoset& geoset = *combo->geosets[gi];
            const uint8_t* items = geoset.items.Ptr();
            unsigned item = 0;
            bool run = false;
            for (unsigned v = 0; v < geoset.head[4]; ++v) {
                const uint8_t* vertex = geoset.vertices.Ptr() + (size_t)size * v;
                GroupData* group = combo->geosetGroups[gi][LeGet32(vertex + GROUP_AT)];
                if (item < geoset.head[8] && LeGet32(items + SEAM_ITEM_BYTES * item) == v) {
                    const uint32_t a = LeGet32(items + SEAM_ITEM_BYTES * item + 4);
                    const uint32_t b = LeGet32(items + SEAM_ITEM_BYTES * item + 8);
                    ++item;
                    // Ends the run, or the next plain vertex of the same group would be counted
                    // into the seam copy.
                    run = false;
                    const unsigned copy = combo->copies.Count();
                    combo->copies.Add({gi, v, 1, group, nullptr});
                    // The pair of words identifies the seam vertex across all sources. (1, 2) and
                    // (2, 1) hash alike but are told apart by the comparison.
                    const unsigned hash = a + b;
                    SeamVertex* seam = m_seamTable.FindIf(hash, [&](const SeamVertex* s) { return s->a == a && s->b == b; });
                    if (!seam) {
                        seam = new (m_seamPool.Alloc(sizeof(SeamVertex), "SeamVertex")) SeamVertex;
                        seam->a = a;
                        seam->b = b;
                        // The first copy met gives the position and normal that BuildGeometry
                        // writes over all the others.
                        seam->position = Vec(vertex);
                        seam->normal = Vec(vertex + NORMAL_AT);
                        seam->cmds = nullptr;
                        seam->groups = nullptr;
                        seam->next = nullptr;
                        (m_seamTail ? m_seamTail->next : m_seamHead) = seam;
                        m_seamTail = seam;
                        m_seamTable.Insert(seam, hash);
                    }
                    // Each copy adds its group, repeated ones included; MergeSeamGroups filters
                    // out double bones.
                    SeamGroup* sg = new (m_seamGroupPool.Alloc(sizeof(SeamGroup), "SeamGroup")) SeamGroup{seam->groups, group};
                    seam->groups = sg;
                    // The first command of this combination whose copy looks the same takes it.
                    SeamCopyCmd** tail = &seam->cmds;
                    SeamCopyCmd* cmd = nullptr;
                    for (SeamCopyCmd* c = seam->cmds; c && !cmd; tail = &c->next, c = c->next) {
                        // Copies weld only within a set, since each set becomes a geoset with
                        // vertices of its own.
                        if (c->combo != combo)
                            continue;
                        const CopyVertex& firstCopy = combo->copies[c->firstCopy];
                        const uint8_t* other = combo->geosets[firstCopy.geoset]->vertices.Ptr() + (size_t)size * firstCopy.first;
                        // Copies with different texture coordinates cannot be one vertex, so such
                        // a copy gets its own command at the end of the list.
                        if (!texCoords || MdlFvfTexCoordsEqual(combo->fvf, size, vertex, other))
                            cmd = c;
                    }
                    if (!cmd) {
                        cmd = new (m_seamCmdPool.Alloc(sizeof(SeamCopyCmd), "SeamCopyCmd"))
                            SeamCopyCmd{nullptr, combo, copy, group, 0};
                        *tail = cmd;
                        // Uses count commands, not copies, because only one vertex is written per
                        // command. A copy that joins an existing command adds none.
                        ++group->uses;
                    }
                    combo->copies[copy].seam = cmd;
                    continue;
                }
                CopyVertex* last = combo->copies.Count() ? combo->copies.Top() : nullptr;
                if (run && last->group == group) {
                    ++last->count;
                    continue;
                }
                combo->copies.Add({gi, v, 1, group, nullptr});
                ++group->uses;
                // Only plain vertices mark their bones. A seam's bones wait for MergeSeamGroups,
                // which may drop them.
                for (unsigned k = 0; k < group->count; ++k)
                    m_bones[group->bones[k]].usage = BONE_USED;
                run = true;
            }
        }
    }
}

// Gives every copy of a seam vertex the same bones, so that the welded parts move together. The
// set is the union of the copies' bones that something else already uses. For groups {1, 2} and
// {2, 3}, with bone 2 used nowhere else, it is {1, 3}. Seams are taken in order of arrival, and a
// seam that marks bones as used affects those after it.
void CCombine::MergeSeamGroups() {
    for (SeamVertex* seam = m_seamHead; seam; seam = seam->next) {
        uint32_t bones[MAX_TRANSFORM_IDS];
        unsigned count = 0;
        bool over = false;
        // The groups link in front: walk them in the order the copies came.
        TArray<GroupData*> groups;
        for (SeamGroup* sg = seam->groups; sg; sg = sg->next)
            groups.Insert(0, sg->group);
        for (const GroupData* g : groups) {
            for (unsigned k = 0; k < g->count; ++k) {
                const uint32_t bone = g->bones[k];
                if (m_bones[bone].usage != BONE_USED || std::find(bones, bones + count, bone) != bones + count)
                    continue;
                // The bones kept are the first ones in copy order; any past the limit are left out
                // of the set and the seam is still merged.
                if (count < MAX_TRANSFORM_IDS)
                    bones[count++] = bone;
                else
                    over = true;
            }
        }
        if (over)
            LogPrintf(LOG_ERROR, "too many seam groups for combine");
        // No bone of this seam is used elsewhere, so nothing can be dropped: all its bones become
        // used and its commands keep their groups.
        if (!count) {
            for (const GroupData* g : groups) {
                for (unsigned k = 0; k < g->count; ++k)
                    m_bones[g->bones[k]].usage = BONE_USED;
            }
            continue;
        }
        for (SeamCopyCmd* cmd = seam->cmds; cmd; cmd = cmd->next) {
            // Groups belong to a set, so the same bones are looked up separately for each
            // command's set.
            GroupData* target = FindGroup(cmd->combo, bones, count);
            if (target == cmd->group)
                continue;
            // The use moves with the command. A group that drops to 0 uses and serves no cloth is
            // not numbered and disappears.
            --cmd->group->uses;
            ++target->uses;
            cmd->group = target;
            // BuildGeometry sorts by the group of the copy and reads only the first copy of a
            // command, so this one must follow; the group of the other copies is not read again.
            cmd->combo->copies[cmd->firstCopy].group = target;
        }
    }
}

// Runs when the use counts are final. Groups in use get consecutive numbers from 0 and the rest
// keep -1: uses of 3, 0 and 2 give 0, -1 and 1.
void CCombine::NumberGroups() {
    for (ComboSet* combo : m_combos) {
        int n = 0;
        for (GroupData* g = combo->groupHead; g; g = g->next) {
            if (g->uses || g->cloth)
                g->number = n++;
        }
        if (n > (int)MAX_GROUP_NUMBER + 1) {
            wchar_t key[PATH_MAX_CHARS];
            ModelFileNameKey(m_skeleton->Name(), key, PATH_MAX_CHARS);
            LogPrintf(LOG_ERROR, L"Too many groups for '%s'", key);
        }
    }
}

void CCombine::BuildMaterials() {
    // Layered materials first, in the order they were met, then the binary ones.
    unsigned number = 0;
    // Sets met as layered, binary, layered get the numbers 0, 2 and 1. The loop that fills the
    // tables walks in the same order, so a number is also the material's place in the result.
    for (bool binary : {false, true}) {
        for (ComboSet* combo : m_combos) {
            if (combo->binary == binary)
                combo->number = number++;
        }
    }
    MdlLayeredMtls& l = m_target->m_layeredMtls;
    MdlBinaryMtls& b = m_target->m_binaryMtls;
    l = MdlLayeredMtls();
    b = MdlBinaryMtls();
    l.texSourceFlag = (unsigned)__builtin_popcount(m_usedSlots);
    // Binary constants' names stay readable: they are copied first, as the pointers follow.
    for (const ComboSet* combo : m_combos) {
        if (!combo->binary)
            continue;
        const MdlBinaryMtl& m = combo->source->m_binaryMtls.mtls[combo->mtl];
        for (uint32_t k = m.firstConst; k < m.endConst; ++k) {
            const char* name = combo->source->m_binaryMtls.consts[k].name;
            // Each name goes in with its ending zero. All are in place before a pointer into the
            // buffer is taken, because growing it could move it.
            b.names.Append(name, (unsigned)strlen(name) + 1);
        }
    }
    // Walks the buffer in the order the names were added. For the names ab and c the offsets are 0
    // and 3.
    unsigned nameAt = 0;
    for (bool binary : {false, true}) {
        for (const ComboSet* combo : m_combos) {
            if (combo->binary != binary)
                continue;
            if (!binary) {
                MdlLayeredMtl m = combo->source->m_layeredMtls.mtls[combo->mtl];
                m.animIndex = 0;
                m.firstLayer = l.layerCount;
                l.mtls.Add(m);
                for (const LayerKey& layer : combo->layers) {
                    l.texSource.Add(layer.source & TEX_SOURCE_MASK);
                    l.layerFlags.Add(layer.flags);
                    l.texCoordSource.Add((int32_t)layer.coord);
                    l.texTransformHash.Add(layer.hash);
                    l.texTransformIndex.Add(0);
                    l.texOp.Add(layer.op);
                    // The OR keeps the path number and the high bit apart only while the number is
                    // below 0x80.
                    l.texPathIndex.Add(layer.path | (layer.pathByte & TEX_PATH_HIGH_BITS));
                    ++l.layerCount;
                }
                ++l.mtlCount;
                continue;
            }
            const MdlBinaryMtls& src = combo->source->m_binaryMtls;
            MdlBinaryMtl m = src.mtls[combo->mtl];
            // The source's transform start is saved here, as m is later rebased to the combined
            // tables.
            const unsigned firstTransform = m.firstTransform;
            for (uint32_t k = m.firstConst; k < m.endConst; ++k) {
                MdlBinaryConst c = src.consts[k];
                c.animIndex = 0;
                c.name = b.names.Ptr() + nameAt;
                nameAt += (unsigned)strlen(c.name) + 1;
                b.consts.Add(c);
            }
            for (uint32_t k = 0; k < m.transformCount; ++k)
                b.transforms.Add({src.transforms[firstTransform + k].flags, 0, src.transforms[firstTransform + k].hash});
            for (const LayerKey& layer : combo->layers)
                b.layers.Add({layer.flags, layer.path | (layer.pathByte & TEX_PATH_HIGH_BITS), layer.source & TEX_SOURCE_MASK});
            m.nameIndex = combo->namePath;
            m.animIndex = 0;
            m.firstLayer = b.layerCount;
            m.firstTransform = b.transformCount;
            // The end is worked out while firstConst still holds the source's start. A range from
            // 5 to 8 put after 10 constants becomes 10 to 13; in the other order its length would
            // be lost.
            m.endConst = b.constCount + (m.endConst - m.firstConst);
            m.firstConst = b.constCount;
            b.mtls.Add(m);
            ++b.mtlCount;
            b.layerCount += m.layerCount;
            b.constCount = m.endConst;
            b.transformCount += m.transformCount;
        }
    }
    m_texturePaths.WriteTo(&m_target->m_texturePaths);
    m_materialNames.WriteTo(&m_target->m_materialNames);
}

// Writes one geoset for each set that has any and returns false if one needs more vertices than
// 16-bit indices can address. The remaps lead from each source vertex to its new place and are
// completed before the index lists are translated.
bool CCombine::BuildGeometry() {
    for (ComboSet* combo : m_combos) {
        if (!combo->geosets.Count())
            continue;
        const unsigned size = combo->vertexSize;
        // Vertices group by group, each group's copies in the order they came.
        TArray<TArray<unsigned>> byGroup;
        TArray<GroupData*> numbered;
        // Numbers were given in list order, so the group at place i of numbered has number i and
        // byGroup can be indexed by number.
        for (GroupData* g = combo->groupHead; g; g = g->next) {
            if (g->number >= 0)
                numbered.Add(g);
        }
        byGroup.SetCount(numbered.Count());
        for (unsigned c = 0; c < combo->copies.Count(); ++c) {
            const CopyVertex& copy = combo->copies[c];
            // Of the copies that share a seam command only the first is written; the others are
            // pointed at its vertex below.
            if (!copy.seam || copy.seam->firstCopy == c)
                byGroup[(unsigned)copy.group->number].Add(c);
        }
        combo->remaps.SetCount(combo->geosets.Count());
        for (unsigned gi = 0; gi < combo->geosets.Count(); ++gi)
            combo->remaps[gi].SetCountExact(combo->geosets[gi]->head[4]);
        MdlGeoset out;
        for (uint32_t& word : out.head)
            word = 0;
        unsigned written = 0;
        for (const TArray<unsigned>& copies : byGroup) {
            for (unsigned c : copies)
                written += combo->copies[c].count;
        }
        if (written > MAX_COMBINED_VERTICES)
            return false;
        out.vertices.SetCountExact(written * size);
        unsigned next = 0;
        for (const TArray<unsigned>& copies : byGroup) {
            for (unsigned c : copies) {
                const CopyVertex& copy = combo->copies[c];
                const MdlGeoset& source = *combo->geosets[copy.geoset];
                for (unsigned v = copy.first; v < copy.first + copy.count; ++v, ++next) {
                    uint8_t* to = out.vertices.Ptr() + (size_t)size * next;
                    memcpy(to, source.vertices.Ptr() + (size_t)size * v, size);
                    // The rest of the vertex is taken over as it is, but the group index meant the
                    // source's table and must now mean the combined one.
                    LePut32(to + GROUP_AT, (uint32_t)copy.group->number);
                    combo->remaps[copy.geoset][v] = (uint16_t)next;
                }
                if (copy.seam)
                    copy.seam->newIndex = next - 1;
            }
        }
        // The seam vertices' places, and the copies that weld to them.
        for (SeamVertex* seam = m_seamHead; seam; seam = seam->next) {
            for (SeamCopyCmd* cmd = seam->cmds; cmd; cmd = cmd->next) {
                if (cmd->combo != combo)
                    continue;
                uint8_t* to = out.vertices.Ptr() + (size_t)size * cmd->newIndex;
                memcpy(to, &seam->position, 12);
                memcpy(to + NORMAL_AT, &seam->normal, 12);
            }
        }
        for (unsigned c = 0; c < combo->copies.Count(); ++c) {
            const CopyVertex& copy = combo->copies[c];
            if (copy.seam && copy.seam->firstCopy != c)
                combo->remaps[copy.geoset][copy.first] = (uint16_t)copy.seam->newIndex;
        }
        // Each level's lists of the geosets in order, through the remaps; a
        // level of as many indices as the one before repeats it.
        for (unsigned level = 0; level < 3; ++level) {
            TArray<uint16_t> list;
            for (unsigned gi = 0; gi < combo->geosets.Count(); ++gi) {
                const MdlGeoset& source = *combo->geosets[gi];
                // A repeated level has no list to read, so this steps down to the level that holds
                // its indices.
                unsigned own = level;
                while (own && source.Repeats(own))
                    --own;
                for (uint16_t index : source.indices[own])
                    list.Add(combo->remaps[gi][index]);
            }
            // An empty level takes the count before it. At level 0 that is head[0], which is still
            // 0 because the material number goes in only after this loop.
            out.head[level + 1] = list.Count() ? list.Count() : out.head[level];
            // Level 2 of level 1's count but other triangles keeps its own list.
            const TArray<uint16_t>& level1 = out.Repeats(1) ? out.indices[0] : out.indices[1];
            // Equal counts alone would make level 2 read as a repeat of level 1, so the indices
            // themselves are compared and the flag is set if they differ.
            if (level == 2 && list.Count() == out.head[2] &&
                memcmp(list.Ptr(), level1.Ptr(), 2 * (size_t)list.Count()))
                out.head[0] |= MdlGeoset::MDL_GEOSET_OWN_LEVEL2;
            if (!level || !out.Repeats(level))
                out.indices[level].Swap(list);
        }
        // Added by OR, as the word may already hold the level 2 flag.
        out.head[0] |= combo->number;
        out.head[4] = written;
        out.head[5] = combo->fvf;
        // Written in number order, which is what the group index in each vertex refers to. The
        // bones become matrix numbers here.
        for (const GroupData* g : numbered) {
            out.groups.Add(g->count);
            for (unsigned k = 0; k < g->count; ++k) {
                const int matrix = m_bones[g->bones[k]].matrix;
                ASSERT(matrix >= 0);  // every bone a group holds is used
                out.bones.Add((uint32_t)matrix);
            }
        }
        out.head[6] = out.groups.Count();
        out.head[7] = out.bones.Count();
        // The seams are welded, so the result carries no seam items.
        out.head[8] = 0;
        m_target->m_geosets.Add(static_cast<MdlGeoset&&>(out));
    }
    return true;
}

// Copies clouds, emitters and cloths set by set and points them at the combined materials and
// matrices. Records are changed in local copies, so the sources stay as they were. BuildVisibility
// counts parts in this same order.
void CCombine::BuildParts() {
    ModelGeometry* t = m_target;
    unsigned emitter = 0;
    for (const ComboSet* combo : m_combos) {
        for (const PartRef& part : combo->clouds) {
            const ModelGeometry* src = part.source;
            uint8_t cloud[MDL_CLOUD_BYTES];
            memcpy(cloud, src->m_clouds.Rec(part.index), MDL_CLOUD_BYTES);
            const int32_t bone = (int32_t)LeGet32(cloud + 4);
            if (bone >= 0)
                LePut32(cloud + 4, (uint32_t)m_bones[bone].matrix);
            LePut32(cloud + 8, combo->number);
            const unsigned targetCloud = t->m_clouds.Count();
            t->m_clouds.Append(cloud, MDL_CLOUD_BYTES);
            unsigned inCloud = 0;
            for (unsigned e = 0; e < src->m_emitters.Count(); ++e) {
                if (src->m_emitterCloud[e] != part.index)
                    continue;
                uint8_t rec[MDL_EMITTER_BYTES];
                memcpy(rec, src->m_emitters.Rec(e), MDL_EMITTER_BYTES);
                // m_emitterPoint is read with one running counter, so it must be filled in the
                // order of this walk: by set, by cloud, then by source emitter.
                LePut32(rec + 16, m_emitterPoint[emitter++]);
                t->m_emitters.Append(rec, MDL_EMITTER_BYTES);
                t->m_emitterCloud.Add((uint8_t)targetCloud);
                t->m_emitterIndex.Add((uint8_t)inCloud++);
            }
            // The extras of all clouds lie packed one after another, with each cloud's count at
            // byte 84. With counts 2, 0 and 3, cloud 2 starts at entry 2, which is byte 32 of
            // m_extras16 and byte 8 of m_extras4.
            unsigned first = 0;
            for (unsigned c = 0; c < part.index; ++c)
                first += src->m_clouds.Word(c, 84);
            const unsigned extras = src->m_clouds.Word(part.index, 84);
            t->m_extras16.Append(src->m_extras16.Ptr() + 16 * first, 16 * extras);
            t->m_extras4.Append(src->m_extras4.Ptr() + 4 * first, 4 * extras);
            t->m_extraKinds.Append(src->m_extraKinds.Ptr() + first, extras);
            t->m_extraCount += extras;
        }
    }
    for (const ComboSet* combo : m_combos) {
        for (const PartRef& cloth : combo->cloths) {
            TArray<uint8_t> block;
            block.Append(cloth.source->m_cloths.Rec(cloth.index), cloth.source->m_cloths.Bytes(cloth.index));
            uint8_t* b = block.Ptr();
            LePut32(b + 8, combo->number);
            // Bones become the combined model's transforms, in the copy.
            const CMdlClothBlock c(b);
            // The block's accessors give read-only pointers, so the writable one is made from the
            // offset within the copy.
            uint8_t* refs = b + (c.Refs() - b);
            for (uint32_t k = 0; k < c.refCount; ++k)
                LePut32(refs + 4 * k, (uint32_t)m_bones[LeGet32(refs + 4 * k)].matrix);
            uint8_t* a = b + (c.Attachments() - b);
            for (uint32_t k = 0; k < c.attachmentCount; ++k) {
                uint8_t* bone = a + CMdlClothBlock::ATTACHMENT_BYTES * k;
                LePut32(bone, (uint32_t)m_bones[LeGet32(bone)].matrix);
            }
            t->m_cloths.Append(block.Ptr(), block.Count());
        }
    }
    unsigned matrices = 0;
    // Counts the bones that were given a matrix; a negative one means none.
    for (const BoneEntry& bone : m_bones)
        matrices += bone.matrix >= 0;
    t->m_boneCount = matrices;
}

// Makes one list for each track of the skeleton. Empty ones are written too, since a list belongs
// to its track by position.
void CCombine::BuildVisibility() {
    const unsigned tracks = m_skeleton->m_visTracks.Count();
    TArray<TArray<uint32_t>> lists;  // pairs of kind and index
    lists.SetCount(tracks);
    if (!(m_target->m_geometryFlags & MODEL_GEOMETRY_FLAG_NO_SLOT_TEXTURES)) {
        for (const AttachEntry& a : m_attach) {
            if (a.emitter < 0 && a.key && a.visTrack && a.visTrack <= tracks) {
                lists[a.visTrack - 1].Add(MDL_VIS_ATTACH_POINT);
                lists[a.visTrack - 1].Add(a.sorted);  // where it stands in the sorted list
            }
        }
    }
    // These counters must follow the order in which BuildGeometry and BuildParts append. They
    // advance even for a set without a track, because the argument is evaluated before the lambda
    // finds no list.
    unsigned geoset = 0, cloth = 0, cloud = 0;
    for (const ComboSet* combo : m_combos) {
        TArray<uint32_t>* list = combo->visTrack ? &lists[combo->visTrack - 1] : nullptr;
        auto add = [&](uint32_t kind, unsigned index) {
            if (list) {
                list->Add(kind);
                list->Add(index);
            }
        };
        if (combo->geosets.Count())
            add(MDL_VIS_SUBMODEL, geoset++);
        for (unsigned i = 0; i < combo->cloths.Count(); ++i)
            add(MDL_VIS_CLOTH, cloth++);
        for (unsigned i = 0; i < combo->clouds.Count(); ++i)
            add(MDL_VIS_CLOUD, cloud++);
    }
    for (const TArray<uint32_t>& list : lists) {
        TArray<uint8_t> rec;
        // A count of pairs, then the pairs: two pairs are four words and make a record of 20
        // bytes.
        rec.SetCountExact(4 + 4 * list.Count());
        LePut32(rec.Ptr(), list.Count() / 2);
        for (unsigned i = 0; i < list.Count(); ++i)
            LePut32(rec.Ptr() + 4 + 4 * i, list[i]);
        m_target->m_visLists.Append(rec.Ptr(), rec.Count());
    }
}

// Runs the passes in the order they depend on each other. Groups must exist before seams are
// collected, and seams must be merged before groups are numbered. Material numbers must be set
// before geometry and parts store them. A false return can leave the target partly filled.
bool CCombine::Finish() {
    if (m_refused) {
        LogPrintf(LOG_ERROR, "Model: a combined model names more than %u textures or material files", MAX_PATHS);
        return false;
    }
    // Each piece keeps within the limit, their sum need not; emitters name their cloud in a byte.
    unsigned clouds = 0;
    for (const ComboSet* combo : m_combos)
        clouds += combo->clouds.Count();
    if (clouds > MODEL_MAX_CLOUDS) {
        LogPrintf(LOG_ERROR, "Model: a combined model has more than %u particle clouds", MODEL_MAX_CLOUDS);
        return false;
    }
    CollectGroups();
    CollectSeams();
    MergeSeamGroups();
    NumberGroups();
    if (!CollectAttachPoints())
        return false;
    RemapBones();
    BuildMaterials();
    if (!BuildGeometry())
        return false;
    BuildParts();
    BuildVisibility();
    RebuildSkeleton(m_skeleton);
    for (ModelSkeleton* lineage : m_skeleton->m_lineage)
        RebuildSkeleton(lineage);
    PruneTexAnims();
    return true;
}

}  // namespace MdlCombine

// Merges the sources into target and reports through flags what each one contributed, 0 for a
// source left out. If the merge fails, the target's geometry is cleared and all flags are zeroed,
// so no partial result is left. The sources must stay loaded throughout, as the sets point into
// them until the end.
bool MdlCombineMerge(ModelGeometry* target, unsigned count, ModelGeometry* const sources[], ModelSkeleton* skeleton,
                     const HGrTexture slotTexs[MODEL_NUM_TEX_BLITIDS], uint32_t flags[]) {
    MdlCombine::CCombine combine(target, skeleton, slotTexs);
    for (unsigned i = 0; i < count; ++i)
        flags[i] = combine.Gather(sources[i]);
    if (combine.Finish())
        return true;
    wchar_t key[PATH_MAX_CHARS];
    ModelFileNameKey(skeleton->Name(), key, PATH_MAX_CHARS);
    LogPrintf(LOG_ERROR, L"Model: the parts combined for '%s' do not make a model", key);
    ModelFileRecordClearGeometry(target);
    for (unsigned i = 0; i < count; ++i)
        flags[i] = 0;
    return false;
}
