// Inside the ground cover: definitions, zones with their masks and BSPs, the
// model cache, the level grids with their props and clusters, and the
// population state, shared by the zone module's files.
#pragma once

#include <cstdint>

#include "base/rtl/array.h"
#include "base/rtl/hash.h"
#include "base/rtl/pool.h"
#include "engine/map/zones/zones.h"
#include "engine/services/partition.h"

HANDLE_DECLARE(HModel);
HANDLE_DECLARE(HGrGeoset);
HANDLE_DECLARE(HGrTexture);

// ---------------------------------------------------------------------------
// The chunk.

const uint32_t ZONE_CHUNK_MAGIC = 0x59220320;
const unsigned ZONE_CHUNK_VERSION = 10;
enum : unsigned {
    ZONE_SECTION_DEFS = 1,
    ZONE_SECTION_TEXTURES = 2,
    ZONE_SECTION_ZONES = 3,
    ZONE_SECTION_MASKS = 4,
    ZONE_SECTION_END = 255,
};
// Limits of the data: what valid chunks keep and the code relies on.
const unsigned ZONE_MAX_VERTICES = 100;    // larger zones are skipped with a log line
const unsigned ZONE_MAX_DEF_ID = 0xFFFF;   // the definition table is indexed by id
const unsigned ZONE_MAX_LAYER_MODELS = 256;  // a prop keeps its model index in a byte
const unsigned ZONE_PATTERNS = 5;
const uint64_t ZONE_MAX_MASK_CELLS = 4ull * 2048 * 2048;  // computed in a bloat
const float ZONE_MAX_SCALE_VARIATION = 0.5f;
const unsigned ZONE_DEF_FIXED_BYTES = 12;   // id, layer count, model count
const unsigned ZONE_LAYER_BYTES = 25;       // fade class, four floats, scale, pattern byte, model count
const unsigned ZONE_MODEL_BYTES = 8;        // weight, flags
const unsigned ZONE_RECORD_FIXED_BYTES = 33;  // bloated zone without its vertices
const unsigned ZONE_STORED_FIXED_BYTES = 11;  // stored zone without its vertices
// Stored heights: steps of 50000 / 65536 over -25000..25000.
const float ZONE_HEIGHT_STEP = 0.762939453125f;
const float ZONE_HEIGHT_BASE = -25000.0f;

// Model flags of a layer's models.
const uint32_t ZONE_MODEL_NO_HEIGHT_TEST = 0x1;
const uint32_t ZONE_MODEL_NO_EXPORT = 0x2;
const uint32_t ZONE_MODEL_ORIENT_NORMAL = 0x4;
const uint32_t ZONE_MODEL_STEEP_ONLY = 0x8;
const uint32_t ZONE_MODEL_GENTLE_ONLY = 0x10;
const uint32_t ZONE_MODEL_ORIENT_PARTLY = 0x20;
const uint32_t ZONE_MODEL_AT_SURFACE = 0x40;
const uint32_t ZONE_MODEL_BELOW_SURFACE = 0x80;
const uint32_t ZONE_MODEL_DEEP = 0x100;
const uint32_t ZONE_MODEL_ANY_TILE = 0x200;
const uint32_t ZONE_MODEL_MARKED_TILE = 0x400;
const uint32_t ZONE_MODEL_SCALE_DOWN = 0x800;

// Tile-type flags the terrain test reads.
const uint32_t ZONE_TILE_NO_COVER = 0x2;
const uint32_t ZONE_TILE_MARKED = 0x40;

// ---------------------------------------------------------------------------
// Sizes.

const float ZONE_TILE = 96;         // a terrain tile; level 0's cell
const float ZONE_MASK_CELL = 192;   // a mask cell
const float ZONE_CHUNK = 3072;      // a terrain chunk
const unsigned ZONE_PARTITION_TILES = 16;
const unsigned SLOTS_PER_CHUNK = 5;
const unsigned ZONE_BLOCK = 4;      // level-0 cells per cluster side

inline float ZnCellSize(unsigned level) {
    return ZONE_TILE * (float)(1u << level);
}

// ---------------------------------------------------------------------------
// Definitions.

// What a layer is made from (one of a definition's).
struct ZoneLayerDesc {
    uint32_t fadeClass;
    float spacing;
    float radius;
    float density;
    float scale;
    uint32_t pattern;
    uint32_t modelCount;
};

struct ZoneModelInfo;
struct ZoneTexture;

// A layer: its description, its level and fade start worked out from it, and its models.
struct ZoneLayer : ZoneLayerDesc {
    uint32_t level;
    float fadeStart;
    const float* weights;  // cumulative
    const uint32_t* flags;
    const wchar_t* const* names;
    // Filled on first use: level 0 the texture entry, else the model information.
    const ZoneTexture** textures;
    const ZoneModelInfo** infos;
    float* distances;  // min(the information's view distance, fade start)
};

// One heap block: the header, the name, the layers and every per-model array.
struct ZoneDef {
    unsigned id;
    const wchar_t* name;  // null without one
    int refCount;
    unsigned layerCount;
    ZoneLayer* layers;
};

struct ZoneDefTable {
    TArray<ZoneDef*> defs;  // by id; entry 0 reserved
    TArray<unsigned> freeIds;
    unsigned changes = 0;
    unsigned detail = 1;
};

void ZnDefTableInit(ZoneDefTable* table, unsigned detail);
void ZnDefTableDestroy(ZoneDefTable* table);
// id 0 takes a freed id or the next one; the id must be free.
ZoneDef* ZnDefCreate(ZoneDefTable* table, unsigned id, const wchar_t* name, unsigned layerCount,
                     const ZoneLayerDesc layers[], const float weights[], const uint32_t flags[],
                     const wchar_t* const names[]);
ZoneDef* ZnDefGet(const ZoneDefTable* table, unsigned id);
void ZnDefAddRef(ZoneDef* def);
void ZnDefRelease(ZoneDef* def);
// Frees the definitions no zone uses; their ids are reused.
void ZnDefPurge(ZoneDefTable* table);
// The level of a layer's spacing and the fade length of its class.
unsigned ZnLayerLevel(float spacing);
float ZnFadeLength(uint32_t fadeClass);
// The model names of level-0 layers, once each in any letter case, the first kept.
void ZnCollectClusterModelNames(const ZoneDefTable* table, bool referencedOnly, TArray<const wchar_t*>* names);

// ---------------------------------------------------------------------------
// Zones, their masks and BSPs.

struct ZoneBspNode {
    float origin[2];
    float direction[2];
    int32_t front;  // -1: inside
    int32_t back;   // -1: outside
};

struct ZoneVertex {
    float x, y;
};

namespace IZones {

struct Zone {
    uint32_t maskOffset;
    int32_t maskRect[4];  // x0, y0, x1, y1 in mask cells
    int32_t bspRoot;
    ZoneDef* def;
    IPartition::Entry partition;
    int32_t collection;  // the last population collection that took it
    uint8_t seed;
    float surfaceHeight;
    unsigned vertexCount;
    unsigned firstVertex;
};

// A cell the export has already written.
struct CPlacementChunk {
    THashKeyIdent key;
    uint32_t level;
    int32_t x, y;
    THashLink link;
};

}  // namespace IZones

// Mask values.
const unsigned ZONE_MASK_OUTSIDE = 0, ZONE_MASK_BOUNDARY = 1, ZONE_MASK_INSIDE = 3;

struct ZoneTable {
    TArray<uint8_t> masks;
    TArray<ZoneBspNode> nodes;
    TArray<ZoneVertex> vertices;
    TArray<IZones::Zone*> zones;
    CFixedPool pool;
    CPartition partition;
    bool partitioned = false;
    float mapRect[4] = {};
    // The queries' stacks, emptied by each query.
    struct Work {
        int32_t node;
        float origin[2], direction[2];
    };
    TArray<Work> work;
    TArray<int32_t> nodeStack;
};

void ZnZoneTableInit(ZoneTable* table, const float mapRect[4], bool partitioned);
// Zones leave their definitions and the partition.
void ZnZoneTableDestroy(ZoneTable* table);
// vertexCount > 2. maskOffset -1 computes the mask. The definition id must
// exist (0: none).
IZones::Zone* ZnZoneCreate(ZoneTable* table, ZoneDefTable* defs, unsigned defId, unsigned vertexCount,
                           const ZoneVertex vertices[], uint8_t seed, float surfaceHeight, int64_t maskOffset,
                           const int32_t maskRect[4]);
// Links the zone into the partition cells its bounding box overlaps.
void ZnZoneLink(ZoneTable* table, IZones::Zone* zone);
// The bytes of the zone's mask, (x1 - x0) (y1 - y0) / 4 of them.
uint64_t ZnZoneMaskBytes(const IZones::Zone* zone);
unsigned ZnZoneMaskValue(const ZoneTable* table, const IZones::Zone* zone, int32_t x, int32_t y);
// x0, y0, x1, y1.
void ZnZoneBounds(const ZoneTable* table, const IZones::Zone* zone, float bounds[4]);
void ZnVertexBounds(const ZoneVertex vertices[], unsigned count, float bounds[4]);

void ZnBspBuild(ZoneTable* table, IZones::Zone* zone);
bool ZnZoneContains(const ZoneTable* table, const IZones::Zone* zone, const float point[2]);
// Inside and no closer than r to the line of any node met on the way.
bool ZnZoneContainsWithMargin(ZoneTable* table, const IZones::Zone* zone, const float point[2], float r);
// Whether some of the segment lies inside; *allInside whether all of it does.
bool ZnZoneClassifySegment(ZoneTable* table, const IZones::Zone* zone, const float origin[2],
                           const float direction[2], bool* allInside);

// ---------------------------------------------------------------------------
// The model-information cache and the ground-cover texture list.

struct ZoneModelInfo : THashKeyStr {
    float radius = 0;
    float height = 0;
    float viewDistance = 3000;
    bool seeThroughExempt = false;
    THashLink link;
};

struct ZoneTexture {
    const wchar_t* name;  // into the cache's name store
    unsigned number;      // 1-based, in registration order
    unsigned width, height;
};

struct ZoneModelCache {
    THashTable<ZoneModelInfo, THashKeyStr> infos{&ZoneModelInfo::link};
    TArray<ZoneTexture> textures;
    TArray<wchar_t*> textureNames;  // owned
};

const ZoneModelInfo* ZnModelInfoGet(ZoneModelCache* cache, const wchar_t name[]);
// The size of a texture-list code: 8 << ((c + 1) >> 1) by 8 << (c >> 1).
void ZnTextureSizeOfCode(unsigned code, unsigned* width, unsigned* height);
void ZnTextureListSet(ZoneModelCache* cache, unsigned count, const wchar_t* const names[], const unsigned sizes[][2]);
// The entry of a name in any letter case, or null.
const ZoneTexture* ZnTextureFind(const ZoneModelCache* cache, const wchar_t name[]);
void ZnModelCacheDestroy(ZoneModelCache* cache);

// ---------------------------------------------------------------------------
// Level grids and props.

struct ZoneCellRect {
    int32_t x0, y0, x1, y1;  // ends exclusive
};

struct ZoneProp {
    union {
        HModel model;       // levels 1-4; null while exporting
        uint32_t texture;   // level 0: the texture list's number, 0 none
        uint32_t nextFree;  // a freed group's first record
    };
    uint8_t level;
    uint8_t modelIndex;
    float position[3];
    float forward[3];
    float up[3];
    float fadeTimer;
    float opacity;
    const ZoneLayer* layer;
    int32_t animStamp;
};

// A cell's slot word: its first prop's index, the slots it uses and its prop count.
const uint32_t ZONE_SLOT_INDEX_MASK = 0xFFFFFF;
const unsigned ZONE_SLOT_FLAGS_SHIFT = 24;
const unsigned ZONE_SLOT_COUNT_SHIFT = 29;
const uint32_t ZONE_NO_FREE_GROUP = 0xFFFFFFFF;
const unsigned ZONE_GROUP_STEP = 8192;

inline unsigned ZnSlotCount(uint32_t word) {
    return word >> ZONE_SLOT_COUNT_SHIFT;
}
inline unsigned ZnSlotFlags(uint32_t word) {
    return (word >> ZONE_SLOT_FLAGS_SHIFT) & 0x1F;
}
inline unsigned ZnSlotIndex(uint32_t word) {
    return word & ZONE_SLOT_INDEX_MASK;
}

struct ZoneLevel {
    ZoneCellRect window = {};  // empty at start
    ZoneCellRect bounds = {};  // the map in this level's cells
    int32_t half = 0;
    unsigned side = 0;
    float range = 0;
    float viewDistance = 0;
    TArray<uint32_t> ring;
    int32_t origin[2] = {};
    unsigned offset[2] = {};
};

struct ZoneCluster {
    float centre[2];
    float meanHeight;
    float lightOffset[2];
    HGrModel model;
    uint8_t alpha;
    uint8_t flags;
};
const uint8_t CLUSTER_FLAG_ALT_VARIANT = 0x1;   // an instance's model asks for the alternate materials
const uint8_t CLUSTER_FLAG_MULTITEXTURED = 0x2;  // the light-map material

// A level-0 model in the atlas, by its texture number.
struct ZoneClusterModel {
    HGrGeoset geoset;
    float texRows[2][3];
    uint32_t flags;  // bit 0: the multitexture variant
};

struct ZoneClusters {
    HGrTexture atlas = nullptr;
    TArray<ZoneClusterModel> models;  // by texture number; entry 0 unused
    float swayPhase = 0;
};

// ---------------------------------------------------------------------------
// Population.

struct ZonePopEntry {
    IZones::Zone* zone;
    const ZoneLayer* layer;
    unsigned kind;  // 1 boundary, 3 inside
};

struct ZonePopulation {
    TArray<IZones::Zone*> reusableZones;
    TArray<ZonePopEntry> reusableLayers;
    int32_t collection = 0;
    TArray<ZonePlacement>* exportArray = nullptr;
    bool skipZeroRadius = false;
    THashTable<IZones::CPlacementChunk, THashKeyIdent> exported{&IZones::CPlacementChunk::link};
    CFixedPool chunkPool;
};

// ---------------------------------------------------------------------------
// The map's ground cover.

struct Zones {
    float mapRect[4];
    uint32_t mapFlags;
    unsigned detail;
    bool rendering;  // level grids and partition (not for the bloat)
    Terrain* terrain = nullptr;

    ZoneDefTable defs;
    TArray<const wchar_t*> modelNames;  // every name taken from the file list, in order
    ZoneModelCache cache;
    ZoneTable table;
    ZonePopulation pop;

    ZoneLevel levels[ZONE_LEVEL_COUNT];
    TArray<ZoneProp> groups[SLOTS_PER_CHUNK];  // groups of n + 1 props
    uint32_t freeGroups[SLOTS_PER_CHUNK];
    TArray<ZoneCluster> clusters;
    ZoneClusters clusterSet;

    float camera[3];
    float target[3];
    float viewDir[3] = {};
    float targetDistance = 0;
    int32_t cameraChunk[2] = {};

    TArray<ZoneProp*> visibleProps[ZN_VIS_VIEWS];
    TArray<ZoneCluster*> visibleClusters[ZN_VIS_VIEWS];
    bool propsInvalid = true;
    bool occlusionFade = true;
};

// Built with zero state: definitions, cache, zone table (with partition and
// level grids when rendering).
Zones* ZnZonesCreate(const float mapRect[4], uint32_t mapFlags, bool rendering);
void ZnZonesDestroy(Zones* zones);

// Level grids (znmap.cpp).
float ZnLevelRange(unsigned level, unsigned detail);
void ZnLevelsInit(Zones* zones);
void ZnLevelsDestroy(Zones* zones);
bool ZnCellInWindow(const ZoneLevel& level, int32_t x, int32_t y);
uint32_t* ZnCellSlot(ZoneLevel* level, int32_t x, int32_t y);
ZoneProp* ZnCellProps(Zones* zones, uint32_t word);
// A group of count props; the records are uninitialised.
uint32_t ZnGroupAlloc(Zones* zones, unsigned count);
// Releases or populates a rectangle of a level (clipped to its window).
void ZnReleaseRect(Zones* zones, unsigned level, const ZoneCellRect& rect);
void ZnPopulateRect(Zones* zones, unsigned level, const ZoneCellRect& rect);
// The level's window as given (its ring reset when it was empty).
void ZnSetWindow(Zones* zones, unsigned level, const ZoneCellRect& rect);
// Opacity by distance: 1 within the layer's fade start, down to 0 at the level's view distance.
float ZnDistanceOpacity(const Zones* zones, const ZoneProp& prop);

// Population (znzonepop.cpp).
void ZnPopulateCell(Zones* zones, unsigned level, int32_t x, int32_t y);
void ZnSetPlacementExport(Zones* zones, TArray<ZonePlacement>* placements, bool skipZeroRadius);
unsigned ZnZoneCoverage(const Zones* zones, const IZones::Zone* zone, unsigned level, int32_t x, int32_t y);
// The value noise of the patterns at (x, y) f.
float ZnNoise(int32_t x, int32_t y, float f);

// Clusters (znmapcluster.cpp).
void ZnClusterAtlasBuild(Zones* zones);
void ZnClusterBuild(Zones* zones, const ZoneCellRect& block, ZoneCluster* cluster);
void ZnClusterRelease(ZoneCluster* cluster);
void ZnClusterUpdateFade(Zones* zones, ZoneCluster* cluster);
void ZnClusterSetLightTransform(ZoneCluster* cluster);
void ZnSwayAdvance(Zones* zones, float elapsed, float swayRate);
void ZnClustersRelease(Zones* zones);
// The cluster of a level-0 block of the window.
ZoneCluster* ZnBlockCluster(Zones* zones, int32_t x, int32_t y);

// The atlas packing (znatlas.cpp): positions of textures of the given sizes
// in an atlas whose size is returned; every size is one of the texture
// list's (sides 8..512, width the height or twice it) or counts as 8 x 8.
struct ZoneAtlasSize {
    unsigned width, height;
};
struct ZoneAtlasPos {
    unsigned x, y;
};
ZoneAtlasSize ZnAtlasPack(unsigned count, const ZoneAtlasSize sizes[], ZoneAtlasPos positions[]);
// The size a texture is packed at.
ZoneAtlasSize ZnAtlasPackedSize(ZoneAtlasSize size);
