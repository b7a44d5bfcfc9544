// Inside the model system: the shared records of model files, their cache,
// the chunk readers and the model instance.
#pragma once

#include <cstdint>

#include "base/rtl/array.h"
#include "base/rtl/exe/file.h"
#include "base/rtl/hash.h"
#include "base/rtl/list.h"
#include "base/rtl/ospath.h"
#include "base/services/riff.h"
#include "engine/gr/grcloth.h"
#include "engine/gr/grcloud.h"
#include "engine/gr/grgeo.h"
#include "engine/gr/grlight.h"
#include "engine/gr/grlightning.h"
#include "engine/gr/grmaterial.h"
#include "engine/gr/grmodel.h"
#include "engine/gr/grstreak.h"
#include "engine/model/mdlanim.h"
#include "engine/model/mdlread.h"
#include "engine/model/mdlseq.h"
#include "engine/model/model.h"
#include "engine/sound/sndmain.h"

// Chunks of the bloated file and of the collision container.
const uint32_t MODEL_CHUNK_GEOMETRY = 4000;
const uint32_t MODEL_CHUNK_SKELETON = 4001;
const uint32_t MODEL_CHUNK_COLLISION_SHAPES = 4004;
const uint32_t MODEL_CHUNK_TEXTURE_FILES = 4005;
const uint32_t MODEL_CHUNK_SOUND_FILES = 4006;
const uint32_t MODEL_CHUNK_CYLINDERS = 4007;
const uint32_t MODEL_CHUNK_LINEAGE = 4008;
const uint32_t MODEL_CHUNK_SIGHT_PLANES = 4011;
const uint32_t MODEL_CHUNK_CLASS_FLAGS = 4012;
const uint32_t MODEL_CHUNK_MATERIAL_NAMES = 4013;
const uint32_t MODEL_CHUNK_SKELETON_NAMES = 4014;

const uint32_t MODEL_FILE_VERSION = 38;
const unsigned MODEL_STREAM_STORED = 0;
const unsigned MODEL_STREAM_BLOATED = 2;
const unsigned MODEL_STREAM_COLLISION = 11;
// Lineage files naming lineage files: deeper than this is a loop of files or
// a crafted chain, not a family (each level is a nested load).
const unsigned MODEL_MAX_LINEAGE_DEPTH = 32;

// Parse results: 0 success; geometry and skeleton share the numbering.
enum : unsigned {
    MODEL_ERR_NONE = 0,
    MODEL_ERR_LINEAGE_LOG = 2,
    MODEL_ERR_HEADER = 3,
    MODEL_ERR_TRAILING = 4,  // also: a lineage skeleton without sequences
    MODEL_ERR_VERSION = 6,
    MODEL_ERR_SEQUENCES = 8,
    MODEL_ERR_ATTACH_POINTS = 9,
    MODEL_ERR_MATERIALS = 11,
    MODEL_ERR_BONES = 12,
    MODEL_ERR_TEX_ANIMS = 13,
    MODEL_ERR_GEOSETS = 14,
    MODEL_ERR_PARTICLES = 15,  // also: scale tracks
    MODEL_ERR_CLOTHS = 16,
    MODEL_ERR_VIS_TRACKS = 17,
    MODEL_ERR_COLOR_TRACKS = 18,
    MODEL_ERR_BOUNDS = 19,
    MODEL_ERR_LIGHTS = 20,
    MODEL_ERR_ACTIONS = 23,
    MODEL_ERR_SOUND_EVENTS = 25,
    MODEL_ERR_LIGHTNING = 27,
    MODEL_ERR_VIS_LISTS = 28,
    MODEL_ERR_STREAKS = 29,
    MODEL_ERR_FLOAT_TRACKS = 30,
    MODEL_ERR_BYTE_TRACKS = 31,
    MODEL_ERR_VEC4_TRACKS = 32,
    MODEL_ERR_DEFORMERS = 33,
    MODEL_ERR_MODEL_EVENTS = 34,
};

const uint32_t MODEL_GEOMETRY_FLAG_ROOT_PARTS = 0x1;
const uint32_t MODEL_GEOMETRY_FLAG_EFFECTS = 0x2;
const uint32_t MODEL_GEOMETRY_FLAG_RESERVE_TEX_IDENTITY_TRANSFORM = 0x4;
const uint32_t MODEL_GEOMETRY_FLAG_RESERVE_TEX_PROJECTION_TRANSFORM = 0x8;
// A skinned model's geometry whose instance loads no slot textures: parts that
// show a slot the instance has no texture for, and the skeleton's own attach
// points, are left out of the combination.
const uint32_t MODEL_GEOMETRY_FLAG_NO_SLOT_TEXTURES = 0x10;
const uint32_t MODEL_GEOMETRY_FLAG_ALT_MTLS = 0x20;
const uint32_t MODEL_GEOMETRY_FLAG_DISK_FILE = 0x40;

const uint32_t MODEL_SKELETON_FLAG_IMPOSTOR = 0x1;
const uint32_t MODEL_SKELETON_FLAG_ANIMATED = 0x2;
const uint32_t MODEL_SKELETON_FLAG_COMPOSITED = 0x4;

// A full cloth block's head: its weight (f32) and its rigidness, the constraint
// passes of each step (1..31).
const unsigned MDL_CLOTH_WEIGHT = 13;
const unsigned MDL_CLOTH_RIGIDNESS = 17;
const unsigned MDL_CLOTH_RIGIDNESS_MIN = 1, MDL_CLOTH_RIGIDNESS_MAX = 31;

// Particle clouds and their emitters: fixed records of the geometry.
const unsigned MDL_CLOUD_BYTES = 88;
const unsigned MDL_EMITTER_BYTES = 80;

// Limits of the data: what valid files keep and the code below relies on.
const unsigned MODEL_MAX_GEOSETS = 254;
const unsigned MODEL_MAX_LAYERED_MTLS = 254;
const unsigned MODEL_MAX_LAYERED_LAYERS = 127;
const unsigned MODEL_MAX_TEX_SOURCE_FLAG = 7;
const unsigned MODEL_MAX_CLOUDS = 256;
const unsigned MODEL_MAX_EMITTERS = 256;
const float MODEL_MAX_EMITTER_PARTICLES = 10000;  // alive at once
// Bone indices of parts and geosets: the render model holds one transform per bone.
const unsigned MODEL_MAX_BONES = 1024;
const unsigned MODEL_MAX_BONE_ATTACH_POINTS = 30;

// A bone's flags (the last word of its 16-byte head): the levels the walk pops
// before it, the attach points it carries, and what it is besides a transform.
const uint32_t MDL_BONE_POP_MASK = 0xFF;
const unsigned MDL_BONE_ATTACH_SHIFT = 8;
const uint32_t MDL_BONE_ATTACH_MASK = 0x1F;
const uint32_t MDL_BONE_LIGHT = 0x4000000;     // places the next light
const uint32_t MDL_BONE_NO_SLOT = 0x10000000;  // no transform of its own in the render model
const uint32_t MDL_BONE_FACING = 0x40000000;   // billboards: turned to the eye
const uint32_t MDL_BONE_UPRIGHT = 0x80000000;  // or about the vertical only
inline unsigned MdlBoneAttachPoints(uint32_t flags) {
    return flags >> MDL_BONE_ATTACH_SHIFT & MDL_BONE_ATTACH_MASK;
}

// The objects a visibility list names, by kind and index: submodels (0, and 5
// as a second name), lights, particle clouds, attach points and cloths.
enum : uint32_t {
    MDL_VIS_SUBMODEL = 0,
    MDL_VIS_LIGHT = 1,
    MDL_VIS_CLOUD = 2,
    MDL_VIS_ATTACH_POINT = 3,
    MDL_VIS_CLOTH = 4,
    MDL_VIS_SUBMODEL_2 = 5,
    MDL_VIS_KIND_LAST = MDL_VIS_SUBMODEL_2,
};

enum : uint32_t { MODEL_RECORD_SKELETON = 0, MODEL_RECORD_GEOMETRY = 1 };

// The common base of the shared records.
class ModelFileRecord {
public:
    ModelFileRecord(uint32_t kind, const wchar_t name[]);
    virtual ~ModelFileRecord();
    ModelFileRecord(const ModelFileRecord&) = delete;
    ModelFileRecord& operator=(const ModelFileRecord&) = delete;

    const wchar_t* Name() const { return m_name.Ptr(); }

    uint32_t m_kind;
    TArray<wchar_t> m_name;  // terminated
    int32_t m_instanceCount = 0;
    unsigned m_expiry = 0;
    TLink m_unusedLink;
    THashLink m_cacheLink;
    bool m_cached = false;
};

// A geoset of the file: its head words and the arrays of its body.
struct MdlGeoset {
    uint32_t head[9];  // material | flags << 16, i0, i1, i2, vertices, graphics fvf, groups, bone refs, items
    TArray<uint16_t> indices[3];  // one list per level of detail (a repeated level is empty)
    TArray<uint8_t> vertices;
    TArray<uint32_t> groups;
    TArray<uint32_t> bones;
    TArray<uint8_t> items;

    unsigned MaterialIndex() const { return head[0] & 0xFFFF; }
    // A level of the previous level's count shares its list, unless the geoset
    // says that level 2 lists its own.
    bool Repeats(unsigned level) const {
        return level && head[level + 1] == head[level] && !(level == 2 && head[0] & MDL_GEOSET_OWN_LEVEL2);
    }
    static const uint32_t MDL_GEOSET_OWN_LEVEL2 = 0x20000;  // in head word 0
};

struct MdlCollisionLayer {
    TArray<uint16_t> indices;
    TArray<float> positions;
    HGrGeoset geoset = nullptr;
};

// A layered material and its layers, as seven words each (see the loader).
struct MdlLayeredMtl {
    uint32_t flags, flags2, layerCount, sortOrder, animHash, animIndex, pixelShaderId;
    uint32_t firstLayer;
};
struct MdlLayeredMtls {
    unsigned mtlCount = 0, layerCount = 0, texSourceFlag = 0;
    TArray<MdlLayeredMtl> mtls;
    TArray<uint32_t> texSource, layerFlags, texTransformHash, texTransformIndex, texOp, texPathIndex;
    TArray<int32_t> texCoordSource;
    // The layer flags the materials are built with: the file's, with what the
    // skeleton's texture animations add (filled when the geometry is built,
    // so that the file's stay for a second reading, as combining does).
    TArray<uint32_t> drawFlags;
};
struct MdlBinaryMtl {
    uint32_t flags, flags2, nameIndex, layerCount, animHash, animIndex, firstConst, endConst, transformCount;
    uint32_t firstLayer, firstTransform;  // its layers and transforms in the geometry's lists
};
struct MdlBinaryLayer {
    uint32_t flags, texPathIndex, texSource;
};
struct MdlBinaryConst {
    uint32_t flags, hash, animIndex, constId;
    const char* name;  // into m_names
};
struct MdlBinaryTransform {
    uint32_t flags, index, hash;
};
struct MdlBinaryMtls {
    unsigned mtlCount = 0, layerCount = 0, constCount = 0, transformCount = 0, texSourceFlag = 0;
    TArray<MdlBinaryMtl> mtls;
    TArray<MdlBinaryLayer> layers;
    TArray<MdlBinaryConst> consts;
    TArray<char> names;
    TArray<MdlBinaryTransform> transforms;
};

// The materials of a geometry for one look: an effect key (or a special key),
// the slot textures and the creation flags. Instances that look alike share
// one; it outlives its last user by 10 s of model time.
// A shader constant a set's material is given: its id and value.
struct MdlSetConstant {
    uint32_t id;
    float value[4];
};
struct MdlConstRange {
    uint32_t first, end;
};
struct ModelMtlSet {
    TLink geometryLink;
    TLink unusedLink;
    uint32_t key = 0;
    HGrTexture slotTexs[MODEL_NUM_TEX_BLITIDS] = {};  // compared, not owned
    uint32_t creationFlags = 0;
    uint32_t resultFlags = 0;
    TArray<HGrMaterial> mtls;  // layered materials first, owned
    // Per material: its animated constants (a range of `animated`, which holds
    // indices into the geometry's binary-material constants) and the fixed
    // values its effect binds (a range of `fixed`).
    TArray<MdlConstRange> animatedRanges, fixedRanges;
    TArray<uint32_t> animated{64};
    TArray<MdlSetConstant> fixed;
    int32_t refCount = 1;
    int64_t releaseTime = 0;
};
const uint32_t MODEL_MTL_KEY_ALTERNATE = 1;
const uint32_t MODEL_MTL_KEY_SHADOW = 2;
const uint32_t MODEL_MTL_KEY_MIP_VIEW = 0xFFFFFFFF;
const uint32_t MODEL_MTL_KEY_COMPLEXITY = 0xFFFFFFFE;

class ModelGeometry : public ModelFileRecord {
public:
    explicit ModelGeometry(const wchar_t name[]) : ModelFileRecord(MODEL_RECORD_GEOMETRY, name) {}
    ~ModelGeometry() override;

    unsigned PartCount() const {
        return m_geosets.Count() + m_clouds.Count() + m_cloths.Count() + m_lightning.Count() + m_streaks.Count();
    }

    uint32_t m_geometryFlags = 0;
    uint32_t m_skelSignature = 0, m_visSignature = 0, m_classFlags = 0;
    unsigned m_boneCount = 0;
    CMdlRecords m_lights;      // 28 bytes each
    CMdlRecords m_lightAnims;  // key times in ticks
    CMdlRecords m_clouds;      // MDL_CLOUD_BYTES each
    CMdlRecords m_emitters;    // MDL_EMITTER_BYTES each, sorted by sort key
    TArray<uint8_t> m_emitterCloud, m_emitterIndex;
    unsigned m_extraCount = 0;
    TArray<uint8_t> m_extras16, m_extras4;
    TArray<uint32_t> m_extraKinds;
    CMdlRecords m_cloths;  // whole cloth blocks (CMdlClothBlock)
    CMdlRecords m_lightning;   // 48-byte systems
    CMdlRecords m_lightningSources, m_lightningTargets;
    CMdlStringList m_texturePaths;
    CMdlStringList m_materialNames;
    TArray<MdlGeoset> m_geosets;
    TArray<MdlCollisionLayer> m_collision;
    CMdlRecords m_streaks;        // 16 bytes each
    CMdlRecords m_streakSystems;  // 84 bytes each
    CMdlRecords m_visLists;
    MdlLayeredMtls m_layeredMtls;
    MdlBinaryMtls m_binaryMtls;

    // Built once by the first instance.
    bool m_built = false;
    bool m_invalid = false;  // names what no skeleton track provides
    TArray<HGrGeoset> m_grGeosets;  // three per geoset

    // Textures and material sets, made as instances need them.
    TArray<HGrTexture> m_baseTexs;  // two per texture path: as a flat texture, then as a cube
    TArray<HGrTexture> m_mipViewTexs;  // one per texture path, for the mip view
    HGrTexture m_slotTexs[MODEL_NUM_TEX_BLITIDS] = {};
    HGrTexture m_slotTexs2[MODEL_NUM_TEX_BLITIDS] = {};
    uint8_t m_fixedSlotsLogged = 0;  // slots whose texture was found unmodifiable, one bit each
    LIST_DECLARE(ModelMtlSet, geometryLink) m_lMtls;
};

// What a skeleton record holds of its file: all of it a private copy takes.
struct MdlSkeletonContent {
    uint32_t m_skeletonFlags = 0;
    uint32_t m_modelSignature = 0, m_visSignature = 0, m_classFlags = 0;
    Coord3f m_bounds[3] = {{36, 72, 0}, {36, 72, 0}, {36, 72, 0}};
    CMdlRecords m_boundRecords;  // 16 bytes each
    CMdlRecords m_attachPoints;  // 24 bytes each, the key first
    CMdlRecords m_bones;         // 16-byte heads
    CMdlRecords m_boneKeys;
    CMdlRecords m_visTracks;
    TArray<ModelSeqAction> m_actions;
    unsigned m_seqCount = 0;
    CMdlRecords m_sequences;  // 23 bytes each
    CMdlRecords m_deformers;
    unsigned m_soundDefCount = 0;
    TArray<uint8_t> m_soundDefs;  // sequence indices, then the 18-byte records
    CMdlRecords m_soundMap;       // 12 bytes each, sorted by event
    CMdlRecords m_texAnims, m_texAnimKeys;
    CMdlRecords m_colorTracks, m_scaleTracks, m_floatTracks, m_byteTracks, m_vec4Tracks;
    TArray<uint32_t> m_eventTimes;
    CMdlRecords m_events;
    CMdlStringList m_soundPaths;
    CMdlStringList m_skeletonNames;
    CMdlStringList m_lineageNames;
    TArray<class ModelSkeleton*> m_lineage;  // holder references each
    int32_t m_popCount = 0;
    uint32_t m_linkKey = 0;
    float m_scaleFactor = 0;
    float m_impostorDistance = 0;
    // A combined skeleton's bones: the index each had in the file's skeleton
    // (empty: the file's own bones).
    TArray<uint32_t> m_boneOrigin;
};

class ModelSkeleton : public ModelFileRecord, public MdlSkeletonContent {
public:
    explicit ModelSkeleton(const wchar_t name[]) : ModelFileRecord(MODEL_RECORD_SKELETON, name) {}
    ~ModelSkeleton() override;

    bool IsValid() const { return m_seqCount != 0; }

    // A private copy's shared skeleton (one holder reference), else null.
    ModelSkeleton* m_parent = nullptr;
};

// Combining: the geometries of files made for one skeleton merged into the
// target (for a skinned model; the skeleton, a private copy, loses the bones
// and texture animations nothing uses). flags[i] receives source i's class
// flags, 0 when it was left out. False (logged, the target empty) when the
// parts make no model.
bool MdlCombineMerge(ModelGeometry* target, unsigned count, ModelGeometry* const sources[], ModelSkeleton* skeleton,
                     const HGrTexture slotTexs[MODEL_NUM_TEX_BLITIDS], uint32_t flags[]);

// Loading and the cache.
void ModelLoadFile(const wchar_t fileName[], ModelGeometry** geometry, ModelSkeleton** skeleton, HFile* file);
void ModelFileRecordAcquire(ModelFileRecord* record);
void ModelFileRecordRelease(ModelFileRecord* record, bool destroyNow);
void ModelFilePurgeUnused();
// The cached geometry or skeleton of a file name (any letter case), or null.
ModelGeometry* ModelFindGeometry(const wchar_t fileName[]);
ModelSkeleton* ModelFindSkeleton(const wchar_t fileName[]);
void ModelFileDestroyUnused();
void ModelFileRecordClearGeometry(ModelGeometry* geometry);
void ModelFileRecordClearSkeleton(ModelSkeleton* skeleton);
unsigned ModelLoadSkeleton(ModelSkeleton* skeleton, const wchar_t fileName[], HRiff riff);
unsigned ModelParseGeometry(ModelGeometry* geometry, const uint8_t* data, const uint8_t* end);
unsigned ModelParseSkeleton(ModelSkeleton* skeleton, const uint8_t* data, const uint8_t* end);
unsigned ModelReadLayeredMtls(ModelGeometry* geometry, CMdlCursor* cursor);
unsigned ModelReadBinaryMtls(ModelGeometry* geometry, CMdlCursor* cursor);
void ModelLogLoadFailed(const wchar_t fileName[], unsigned result);
// "%#08x" of an archive file id, else the path.
void ModelFileNameKey(const wchar_t fileName[], wchar_t key[], unsigned chars);
// The bloated streams of an archive file rebuilt from its stored stream (stream 0).
void ModelRebloat(unsigned fileId);
// The graphics layer's vertex format of a model-file vertex format.
uint32_t MdlFvfToGr(uint32_t modelFvf);
// The model-file format and vertex size of a geoset rebuilt from its streams.
void MdlFvfBuild(bool normal, bool tangents, bool bitangents, bool groups, unsigned texSets, unsigned groupCount,
                 uint32_t* modelFvf, unsigned* vertexSize);
// A geoset's attribute streams: 3 floats per vertex, 2 per texture set, and the
// run lengths of its transform groups. Absent streams are null.
struct MdlFvfStreams {
    const float* positions;
    const float* normals;
    const float* tangents;
    const float* bitangents;
    const float* texCoords[8];
    unsigned groupCount;
    const uint32_t* groupVertices;
};
// The streams written into vertices of the graphics format at the stride.
void MdlFvfInterleave(uint8_t* dest, uint32_t grFvf, unsigned stride, unsigned count, const MdlFvfStreams& streams);
// Every texture coordinate of the two vertices within 1/256.
bool MdlFvfTexCoordsEqual(uint32_t grFvf, unsigned vertexSize, const uint8_t* a, const uint8_t* b);

// Ticks of 1/100000 s, truncated toward zero (clamped to the 32-bit range).
int32_t ModelSecondsToTicks(float seconds);

// Conversions of material fields.
uint32_t ModelConvertMtlFlags(uint32_t byte0);
uint32_t ModelConvertMtlFlags2(uint32_t byte0);
uint32_t ModelConvertTexFlags(uint32_t flags);

// The model instance behind an HModel.
struct MdlActionPoint {
    Coord3f position;
    Coord3f direction;
    uint32_t valid;  // active: children are handled, emitters emit (visibility tracks switch it)
    uint32_t word;   // placed by the pose
    TArray<class ModelInstance*>* children;
};

struct MdlSound {
    HSound sound;
    Coord3f local;
};
// A value handed to the scripts of the instance's sounds.
struct MdlSoundParam {
    uint32_t key;
    int32_t value;
};

// A streak system's emitter (the 84-byte record: u32 flags, the low 3 bits
// the emitter kind and 0x8 its colour on the sequence's time; u32 streak;
// u32 attach points of edges A and B; f32 x 3 the directions of A and B;
// lifetime, drop period and texture scale at 68; the colour track's hash at 80).
const unsigned MDL_STREAK_POINT_A = 8;
const unsigned MDL_STREAK_POINT_B = 12;
struct MdlStreakEmitter {
    uint32_t colorTrack;  // 1-based in the skeleton's colour tracks, 0 none
    int emitter;          // within its streak; -1 when the streak refused it
    Coord3f directions[2];  // placed with edge A's attach point
};

class ModelInstance : public CHandleObject {
public:
    ~ModelInstance() override;

    ModelGeometry* m_geom = nullptr;
    ModelSkeleton* m_skel = nullptr;
    Coord3f m_position{0, 0, 0};
    Coord3f m_forward{0, 1, 0};
    Coord3f m_up{0, 0, -1};
    float m_scale = 1;
    HGrModel m_grModel = nullptr;
    float m_impostorDistSq = 0;
    unsigned m_impostor = 0;  // the impostor entry, 0 for none
    unsigned m_linkCount = 0;
    TArray<HGrCloud> m_clouds;
    TArray<HGrCloth> m_cloths;
    TArray<HGrLight> m_lights;
    TArray<HGrLightning> m_lightnings;
    TArray<HGrStreak> m_streaks;
    TArray<MdlStreakEmitter> m_streakEmitters;  // one per streak system
    TArray<MdlActionPoint> m_actionPoints;
    HGrTexture m_slotTextures[MODEL_NUM_TEX_BLITIDS] = {};
    int32_t m_visibility = -1;
    uint8_t m_requestedOpacity = 255;
    uint8_t m_appliedOpacity = 255;
    uint32_t m_flags = 0;
    uint32_t m_flags2 = 0;
    TArray<MdlSound> m_ambientSounds{16};
    float m_params[4][4] = {};
    float m_texRects[MODEL_NUM_TEX_BLITIDS][4] = {};
    uint8_t m_texRectsSet = 0;  // bit n: slot n's rectangle was given
    ModelMtlSet* m_mainMtls = nullptr;
    ModelMtlSet* m_altMtls = nullptr;
    uint8_t m_effectIds[4] = {};  // descending, 0 for none: the effect key's bytes
    unsigned m_transformCount = 0;  // bone transforms of m_grModel
    int64_t m_fadeStamp = 0;        // model clock when the textures were found ready; 0 none
    unsigned m_materialMode = 0;  // MODEL_MODE_*
    unsigned m_debugKind = 0;
    HGrModel m_debugModel = nullptr;  // drawn with the instance
    MdlSeqState m_seq;
    TArray<int> m_cloudsOn;   // one per particle cloud: switched by visibility tracks
    int32_t m_cloudTicks = 0; // animation time the clouds have not stepped yet
    TArray<MdlSound> m_eventSounds{16};  // started by sound events, following the instance
    TArray<MdlSoundParam> m_soundParams{32};  // ordered by key
    float m_rate = 1;  // INFINITY: immediate
    uint32_t m_renderFlags = 0;
    unsigned m_variant = 0;
    unsigned m_visIdGroup = 0;
};

// The material views of an instance (ModelSetMaterialMode).
enum : unsigned { MODEL_MODE_NORMAL = 0, MODEL_MODE_MIP_VIEW = 1, MODEL_MODE_COMPLEXITY = 2 };

// Second flag word.
const uint32_t MODEL_FLAG2_LOD_MASK = 0x7;
const uint32_t MODEL_FLAG2_CLOTHS_REDUCED = 0x8;
const uint32_t MODEL_FLAG2_FADING = 0x10;
const uint32_t MODEL_FLAG2_READY = 0x20;
const uint32_t MODEL_FLAG2_CLOUDS_HIDDEN = 0x40;
const uint32_t MODEL_FLAG2_PRIMARY_HIDDEN = 0x80;
const uint32_t MODEL_FLAG2_STARTED = 0x100;  // its ambient sounds and creation events are out

const uint32_t MODEL_FLAG_NO_SLOT_LOAD = 0x1;  // the caller gives every slot texture the materials use
const uint32_t MODEL_FLAG_NO_SOUND_EVENTS = 0x4;  // the creation flag that leaves out ambient sounds
const uint32_t MODEL_FLAG_SOUNDS_2D = 0x8;
const uint32_t MODEL_FLAG_FULL_DETAIL = 0x10;
const uint32_t MODEL_FLAG_DEBUG_REPLACES = 0x400;  // the debug overlay draws the geosets in their place
// Counted ready from the start: never faded in (and its sets lack creation flag 2).
const uint32_t MODEL_FLAG_SHOWN_AT_ONCE = 0x20;
const uint32_t MODEL_FLAG_BLENDING = 0x10000;  // a blend started by ModelSeqBlend runs
const uint32_t MODEL_FLAG_EFFECT_TRANSFORM = 0x800;  // from the set: the effect's texture transform
// From the set: tinted by parameter 0, and kept on its main set below full opacity.
const uint32_t MODEL_FLAG_TINT = 0x1000;
const uint32_t MODEL_FLAG_FOLLOW_OPACITY = 0x2000;
const uint32_t MODEL_FLAG_FOLLOW_SEQUENCES = 0x4000;
const uint32_t MODEL_FLAG_WORLD_SPACE = 0x8000;
const uint32_t MODEL_FLAG_ORIENTED = 0x20000;
const uint32_t MODEL_FLAG_EFFECT_PARTS = 0x40000;
const uint32_t MODEL_FLAG_UNLINK_AT_END = 0x80000;
const uint32_t MODEL_FLAG_LINK_4 = 0x200000;
const uint32_t MODEL_FLAG_AMBIENT_SOUNDS = 0x400000;
const uint32_t MODEL_FLAG_LINKED = 0x800000;
const uint32_t MODEL_FLAG_BUILT = 0x1000000;
const uint32_t MODEL_FLAG_ANIMATED = 0x2000000;
const uint32_t MODEL_FLAG_CHANGED = 0x4000000;
const uint32_t MODEL_FLAG_IMPOSTOR = 0x8000000;
const uint32_t MODEL_FLAG_PARTICLES = 0x10000000;  // its particle clouds still have particles
const uint32_t MODEL_FLAG_REAPPLY = 0x20000000;
const uint32_t MODEL_FLAG_COLOR_TRACKS = 0x40000000;
const uint32_t MODEL_FLAG_BINARY_MTLS = 0x80000000;

// The submodels of an instance's render model, in their order, with the
// part each draws and its material index (layered materials first).
enum EMdlPart : unsigned { MDL_PART_GEOSET, MDL_PART_CLOUD, MDL_PART_CLOTH, MDL_PART_LIGHTNING, MDL_PART_STREAK };
// visit(submodel, part, material, index of the part among its kind).
template <class VISIT>
void ModelForEachSubmodel(const ModelGeometry* g, VISIT visit) {
    unsigned submodel = 0;
    for (unsigned i = 0; i < g->m_geosets.Count(); ++i)
        visit(submodel++, MDL_PART_GEOSET, g->m_geosets[i].MaterialIndex(), i);
    for (unsigned i = 0; i < g->m_clouds.Count(); ++i)
        visit(submodel++, MDL_PART_CLOUD, g->m_clouds.Word(i, 8), i);
    for (unsigned i = 0; i < g->m_cloths.Count(); ++i)
        visit(submodel++, MDL_PART_CLOTH, g->m_cloths.Word(i, 8), i);
    for (unsigned i = 0; i < g->m_lightning.Count(); ++i)
        visit(submodel++, MDL_PART_LIGHTNING, g->m_lightning.Word(i, 4), i);
    for (unsigned i = 0; i < g->m_streaks.Count(); ++i)
        visit(submodel++, MDL_PART_STREAK, g->m_streaks.Word(i, 4), i);
}

ModelInstance* ModelFromHandle(HModel model);
// An instance over records the caller found or made; it takes holder references on both.
HModel ModelCreateFromRecords(ModelGeometry* geometry, ModelSkeleton* skeleton, Coord3f position,
                              uint32_t createFlags, const HGrTexture slotTextures[MODEL_NUM_TEX_BLITIDS]);
// An instance that only keeps its file's records and what its build loads
// ready: it starts no sounds or event models and takes no impostor entry.
HModel ModelCreateHeld(const wchar_t fileName[]);
void ModelBuild(ModelInstance* instance);
// The geometry's graphics geosets, made once.
void ModelBuildGeosets(ModelGeometry* geometry);
// What ModelBuild made goes: materials, parts, lights and the render models.
void ModelUnbuild(ModelInstance* instance);
void ModelBuildParts(ModelInstance* instance, TArray<HGrGeometry>* components, TArray<uint32_t>* mtlIndices);
void ModelBuildLights(ModelInstance* instance);
void ModelBuildAmbientSounds(ModelInstance* instance);
void ModelApplyMaterials(ModelInstance* instance);
// The colour geosets and cloths take: the complexity view's, parameter 0 while
// the main set tints them, else parameter 3 at the applied opacity.
void ModelApplyColours(ModelInstance* instance);
void ModelApplyOpacity(ModelInstance* instance, uint8_t value, bool requested);
void ModelLinkEmitters(ModelInstance* parent, ModelInstance* child, bool on);
void ModelLinkChild(ModelInstance* parent, uint32_t key, ModelInstance* child, uint32_t linkFlags);
// The child leaves attach point `index` (the last child of the point fills its place).
void ModelUnlinkChild(ModelInstance* parent, unsigned index, ModelInstance* child);
// A child taken off its attach point goes free: its emitters leave the parent's
// render model, its link flags go, and the parent's reference with them.
void ModelDetachChild(ModelInstance* parent, ModelInstance* child);
// The world transform of the instance into stack 2.
void ModelLoadWorldTransform(const ModelInstance* instance);
// Points or vectors of the world taken into the space of the world stack's
// matrix, which bones may scale unevenly.
void ModelWorldToLocal(bool vectors, unsigned count, Coord3f items[]);
// One layer of a solid colour times the diffuse colour, drawn with the op.
HGrMaterial ModelMaterialCreateSolid(uint32_t colour, uint32_t materialFlags = 0, int op = GR_TEXOP_LOAD);

// Material sets.
void MtlSetLoadTextures(ModelGeometry* geometry, bool highDetail, HGrTexture slotTexs[MODEL_NUM_TEX_BLITIDS],
                        uint32_t instanceFlags);
// Finds or builds the set of the look, releases *set and stores the new one;
// the instance flags trade the old set's result flags for the new one's.
void MtlSetBuild(ModelGeometry* geometry, uint32_t key, const HGrTexture slotTexs[MODEL_NUM_TEX_BLITIDS],
                 unsigned texAnimCount, ModelMtlSet** set, uint32_t* instanceFlags);
void MtlSetRelease(ModelGeometry* geometry, ModelMtlSet* set);
// The values the effect binds by name, on every submodel of the main set's materials.
void MtlSetApplyConstants(ModelInstance* instance, const ModelMtlSet* set);
void MtlSetExpire(int32_t ticks);
void MtlSetFlushUnused();
// The geometry's sets (all unused by now) and textures go.
void ModelMtlSetsClear(ModelGeometry* geometry);
void ModelTexShutdown();
// The mip view's texture of a model file's texture: its levels from 1 on
// coloured red, green, then blue; the white texture when it cannot be shown.
HGrTexture MdlTex(const wchar_t modelFileName[], const wchar_t texturePath[]);
// A texture path of a model file: relative ones lie in the model file's
// folder (made full and lower case), unless the model came from the archive.
void ModelResolvePath(const wchar_t modelFileName[], const wchar_t name[], wchar_t out[PATH_MAX_CHARS]);
// 4x4 white DXT1 of three levels, for textures still to come.
HGrTexture ModelTexCreateWhite(uint32_t textureFlags);
HGrTexture ModelTexWhite();
uint32_t ModelEffectKey(const ModelInstance* instance);
// The main set's key: the effect key, or the key of the material view.
uint32_t ModelMainKey(const ModelInstance* instance);
// The colour of the complexity view for a model of that many parts: white
// through green and yellow to red at 15.
uint32_t ModelComplexityColour(unsigned parts);
HGrMaterial ModelMainMaterial(const ModelInstance* instance, unsigned mtlIndex);
unsigned ModelOffscreenCount();
unsigned ModelLiveInstances();

// Plays an 18-byte sound definition of the skeleton at its point of the
// instance, whose world transform stack 2 holds, and keeps it in the list.
void ModelPlaySoundDef(ModelInstance* instance, const uint8_t* def, uint32_t soundFlags, TArray<MdlSound>* list);
// The playing sounds follow the instance; those that ended are let go.
void ModelUpdateSounds(ModelInstance* instance);

// The animated parts, in the order the pass runs them. Colour tracks are
// numbered from 1; the table's colour at the time (the model clock over the
// track's keys unless the flags have 0x4), its alpha scaled by the factor.
uint32_t ModelColorTrackSample(const CMdlRecords& table, uint32_t number, uint32_t flags, int64_t time,
                               float factor);
void ModelAnimateColors(ModelInstance* instance);
void ModelAnimateEffectParams(ModelInstance* instance);
void ModelAnimateVisibility(ModelInstance* instance);
// True while any cloud has particles or emits.
bool ModelAnimateClouds(ModelInstance* instance, int32_t ticks);
// switchLevel: the cloths follow the instance's level of detail.
void ModelAnimateCloths(ModelInstance* instance, int32_t ticks, bool switchLevel);
void ModelAnimateLightning(ModelInstance* instance, int32_t ticks);
void ModelAnimateStreaks(ModelInstance* instance, int32_t ticks);
void ModelAnimateLights(ModelInstance* instance);

// The debug overlay of the instance's kind built again (for a new render model).
void ModelRebuildDebugModel(ModelInstance* instance);
// The same for new materials, where the overlay shows them.
void ModelRefreshDebugMaterials(ModelInstance* instance);
// A submodel of the render model shown or hidden, and of a debug overlay that stands in for it.
void ModelShowSubmodel(ModelInstance* instance, unsigned submodel, bool on);

// The animation pass.
// x: the weight of the blend channel (ModelAdvanceChannels).
void ModelComputePose(ModelInstance* instance, float x);
void ModelAnimateTextures(ModelInstance* instance, float x);
void ModelUpdateLod(ModelInstance* instance, uint32_t animateFlags);
bool ModelMaterialsReady(const ModelInstance* instance);
const uint32_t MODEL_FLAG_STOPPED_EMITTERS = 0x100000;
float ModelStopEmitters(ModelInstance* instance, bool mark);
