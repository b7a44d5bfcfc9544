// Inside the model system: the working records of combining several geometry
// files of one skeleton into one geometry. Records that are found by key live
// in block pools and hash tables of the combine; all of it goes at its end.
#pragma once

#include <cstdint>

#include "base/rtl/array.h"
#include "base/rtl/hash.h"
#include "base/rtl/pool.h"
#include "engine/model/mdlpriv.h"

namespace MdlCombine {

const unsigned MAX_TRANSFORM_IDS = 4;  // bones of one transform group
const unsigned MAX_MTL_LAYERS = 15;    // layers of a combined material
const unsigned MAX_PATHS = 127;        // a layer's path index byte keeps 7 bits
const uint32_t NO_PATH = 0x7F;         // past every path: the missing texture
const unsigned NO_SLOT = ~0u;

struct GroupData {
    THashLink link;
    uint32_t bones[MAX_TRANSFORM_IDS];  // ascending
    unsigned count;
    bool cloth;       // a cloth's group
    unsigned uses;    // vertex copies bound to it
    int number;       // -1 until numbered
    GroupData* next;  // the combination's groups, in creation order
};

struct SeamCopyCmd;
// A run of source vertices of one group, or one seam vertex's copy.
struct CopyVertex {
    unsigned geoset;  // within its combination
    unsigned first, count;
    GroupData* group;
    SeamCopyCmd* seam;  // the combined vertex a seam copy belongs to, else null
};

struct SeamGroup {
    SeamGroup* next;
    GroupData* group;
};

struct ComboSet;
// One combined vertex made of seam copies that weld: written once, by its first copy.
struct SeamCopyCmd {
    SeamCopyCmd* next;  // the seam vertex's
    ComboSet* combo;
    unsigned firstCopy;  // into the combination's copies
    GroupData* group;
    uint32_t newIndex;
};

struct SeamVertex {
    THashLink link;
    uint32_t a, b;  // the welding key
    Coord3f position, normal;  // of the first copy seen
    SeamCopyCmd* cmds;
    SeamGroup* groups;
    SeamVertex* next;  // every seam vertex, in creation order
};

struct LayerKey {
    uint32_t path;  // combined path index, or NO_PATH
    uint32_t pathByte, source, flags, coord, hash, op;
};

// A cloud or cloth of a source.
struct PartRef {
    const ModelGeometry* source;
    unsigned index;
};

// One material combination: the key that makes parts share it, and the parts
// and buffers it gathers.
struct ComboSet {
    THashLink link;
    bool binary;
    const ModelGeometry* source;
    unsigned mtl;  // within the source's layered or binary materials
    uint32_t visTrack;
    TArray<LayerKey> layers;  // layered and binary layers alike
    uint32_t namePath = NO_PATH;  // a binary material's file name, combined
    unsigned number = 0;          // the combined material
    uint32_t fvf = 0;
    unsigned vertexSize = 0;
    TArray<const MdlGeoset*> geosets;
    TArray<PartRef> cloths;
    TArray<PartRef> clouds;
    unsigned indexTotals[3] = {};
    unsigned vertexTotal = 0;
    THashTable<GroupData, THashKeyIdent> groups{&GroupData::link};
    GroupData* groupHead = nullptr;
    GroupData* groupTail = nullptr;
    TArray<TArray<GroupData*>> geosetGroups;  // per geoset, its groups' sets
    TArray<CopyVertex> copies;
    TArray<TArray<uint16_t>> remaps;  // per geoset: source vertex to combined
};

struct PathEntry {
    THashLink link;
    unsigned index;
    wchar_t path[PATH_MAX_CHARS];
};

// Texture paths or material file names in order of first use.
class CPathTable {
public:
    CPathTable() : m_table(&PathEntry::link) {}
    ~CPathTable();
    // The path's index, added when new; NO_PATH when the table is full.
    uint32_t Find(const wchar_t path[]);
    void WriteTo(CMdlStringList* list) const;

private:
    THashTable<PathEntry, THashKeyIdent> m_table;
    TArray<PathEntry*> m_entries;
    CFixedPool m_pool;
};

// Bones of the skeleton and what the combine made of them.
enum EBoneUsage : uint8_t { BONE_UNUSED = 0, BONE_USED = 1, BONE_NEEDED = 2 };
struct BoneEntry {
    uint8_t usage = BONE_UNUSED;
    int parent = -1;  // from the walk of the pop counts
    int newIndex = -1, matrix = -1;
    unsigned actionPoints = 0;
    uint32_t flags = 0;
};

struct AttachEntry {
    uint32_t key;
    Coord3f position;
    unsigned bone;  // ~0u: on none (the model itself)
    uint32_t visTrack;
    int emitter;  // the emitter it places, or -1
    unsigned sorted;  // its place in the sorted list
};

// The combine of one call: its records, and the steps that fill them.
class CCombine {
public:
    CCombine(ModelGeometry* target, ModelSkeleton* skeleton, const HGrTexture slotTexs[MODEL_NUM_TEX_BLITIDS]);
    ~CCombine();
    CCombine(const CCombine&) = delete;
    CCombine& operator=(const CCombine&) = delete;

    // Files the parts of one source; its class flags, 0 when it was left out.
    uint32_t Gather(const ModelGeometry* source);
    // The rest: false (logged) when the combination cannot be made.
    bool Finish();

    // Steps (mdlcombine.cpp).
    ComboSet* FindComboSet(const ModelGeometry* source, unsigned mtl, uint32_t visTrack);
    GroupData* FindGroup(ComboSet* combo, const uint32_t bones[], unsigned count);
    void CollectGroups();
    void CollectSeams();
    void MergeSeamGroups();
    void NumberGroups();
    bool BuildGeometry();
    void BuildVisibility();
    void BuildMaterials();
    void BuildParts();
    // Bones and attach points (mdlcombinebones.cpp).
    bool CollectAttachPoints();
    void RemapBones();
    void RebuildSkeleton(ModelSkeleton* skeleton) const;
    void PruneTexAnims();

    ModelGeometry* m_target;
    ModelSkeleton* m_skeleton;
    const HGrTexture* m_slotTexs;
    TArray<ComboSet*> m_combos;  // in creation order
    THashTable<ComboSet, THashKeyIdent> m_comboTable{&ComboSet::link};
    CPathTable m_texturePaths, m_materialNames;
    uint32_t m_slotPaths[MODEL_NUM_TEX_BLITIDS];
    uint32_t m_usedSlots = 0;  // bit per blit slot a material uses
    CFixedPool m_groupPool, m_seamPool, m_seamGroupPool, m_seamCmdPool;
    THashTable<SeamVertex, THashKeyIdent> m_seamTable{&SeamVertex::link};
    SeamVertex* m_seamHead = nullptr;
    SeamVertex* m_seamTail = nullptr;
    TArray<BoneEntry> m_bones;
    TArray<AttachEntry> m_attach;  // sorted by bone
    TArray<uint32_t> m_emitterPoint;  // per combined emitter: its attach point
    unsigned m_depth = 0;  // the levels the walk of the kept bones leaves pushed
    bool m_refused = false;
};

}  // namespace MdlCombine
