// The records of the prop set, shared by its import, bloat, visibility and models.
#pragma once

#include <cfloat>
#include <cstdint>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

#include "base/rtl/array.h"
#include "engine/map/props/props.h"
#include "engine/services/partition.h"

const uint32_t PROPS_MAGIC = 0x39583392;
const unsigned PROPS_VERSION_WRITTEN = 17;
const unsigned PROPS_VERSION_LATEST = 18;
const unsigned PROPS_PLACEMENT_BYTES = 48;
const unsigned PROPS_STRIPPED_PLACEMENT_BYTES = 20;
const unsigned PROPS_CELL_TILES = 16;
const float PROPS_DEFAULT_RADIUS = 200;
const uint32_t PROPS_NO_ID = 0xFFFFFFFF;
// The debug display modes; mode 5 shows a group of visibility ids.
const unsigned PROPS_VIS_MODES = 7;
const unsigned PROPS_VIS_MODE_GROUPS = 5;

enum EPropsSection {
    PROPS_SECTION_PLACEMENTS = 0,
    PROPS_SECTION_COLLISION = 1,
    PROPS_SECTION_PATHABLE = 2,
    PROPS_SECTION_PORTALS = 3,
    PROPS_SECTION_IDS = 4,
    PROPS_SECTION_TEXTURES = 6,
    PROPS_SECTION_END = 255,
};

// A placement as the bloated chunk holds it.
struct PropsPlacement {
    unsigned nameIndex;
    float position[3];
    float up[3];
    float forward[3];
    float scale;
    float radius;  // 0: from the model
    uint8_t flags;
    uint8_t outlineCount;
};

// One per model file name, shared by its props.
struct PropsModelData {
    std::wstring name;
    float radius, height, depth;  // the model's bound vector 0 once known
    uint32_t flags;
};
const uint32_t PROPS_MODEL_BOUNDS = 0x1;
const uint32_t PROPS_MODEL_NO_FADE = 0x2;

struct PropsProp {
    unsigned color;
    unsigned variant;
    IPartition::Entry partition;
    int index;
    float position[3];
    float forward[3];
    float up[3];
    float scale;
    float radius;  // in the partition
    PropsModelData* modelData;
    HModel model;
    int animationStamp;
    int renderStamp;
    unsigned grIndex, grCount;  // its render models in grModels this frame
    int sequence[2];
    bool held;  // its model's clock stands
    uint32_t flags;
    float opacity;
    float fadeTimer;
    unsigned outlineCount, outlineStart;
    int idRecord;  // -1 for none
    std::wstring textureName;
};

struct PropsIdRecord {
    uint32_t id;
    uint32_t propIndex;
};

struct PropsColorEntry {
    uint32_t hash;
    PropsColor color;
};

struct PropsVariantEntry {
    uint32_t key;
    FPropsVariant callback;
};

struct Props {
    std::vector<PropsIdRecord> ids;
    std::unordered_map<uint32_t, unsigned> idIndex;  // id to its first record
    std::unordered_map<std::wstring, std::unique_ptr<PropsModelData>> modelData;  // by lower-case name
    std::vector<PropsColorEntry> colors;      // entry 0: none
    std::vector<PropsVariantEntry> variants;  // entry 0: none
    // The view of the last visibility update.
    float viewDistance;  // to the target
    float camera[3];
    float viewVector[3];
    float viewUnit[3];
    std::vector<float> vertices;  // the props' own outlines, x, y
    float viewRange;              // fixed at creation
    unsigned visMode;
    std::vector<PropsProp*> alwaysVisible;
    CPartition partition;
    std::vector<PropsProp*> visible[2];  // main, reflection
    TArray<HGrModel> grModels;
    int renderStamp;
    HGrTexture renderTarget;
    unsigned queryCells;
    std::vector<PropsProp*> propArray;
    std::unique_ptr<PropsProp[]> pool;
    unsigned poolCount;
    std::vector<PropsCollisionPoint> collision;
    std::vector<uint16_t> pathable;
    std::vector<float> portalPoints;
    bool loggedBadView;
};

bool PropsRectIsUsable(const float mapRect[4]);
// The chunk's checks, kept by its import and its bloat alike: a placement
// with a finite place and axes, a scale the model system takes and a radius;
// records of count pairs of u16 (4 bytes each) whose prop index, at propAt in
// the record, names one of the props.
bool PropsPlacementIsUsable(const PropsPlacement& placement);
bool PropsPairsNameProps(const uint8_t* records, unsigned count, unsigned propAt, unsigned propCount);
// Room for propCount props.
Props* PropsCreate(const float mapRect[4], unsigned propCount);
PropsModelData* PropsFindModelData(Props* props, const wchar_t* name);
// Takes the next prop of the pool for the placement.
PropsProp* PropsCreateProp(Props* props, unsigned index, const wchar_t* name, const PropsPlacement& placement);
PropsProp* PropsGetProp(const Props* props, unsigned index);

// The collision build of the bloat: the placements' outlines and their
// models' collision points placed. Writes each placement's radius. False when
// a name index is out of range.
struct PropsCollisionOut {
    std::vector<PropsCollisionPoint> points;
    std::vector<uint16_t> pathable;
    std::vector<float> portalPoints;
};
// A prop's radius from its model's bound: one no circle can have gives 0
// (the prop would fall out of the partition, or the chunk be refused).
inline float PropsScaledRadius(float scale, float bound) {
    const float radius = scale * bound;
    return radius >= 0 && radius <= FLT_MAX ? radius : 0;
}

bool PropsBuildCollision(std::vector<PropsPlacement>* placements, const std::vector<std::vector<float>>& outlines,
                         const PropsNames& names, MsProgress* progress, PropsCollisionOut* out);

bool PropsFadeEnabled();

// Fades the prop by whether its render models of this frame hide the target
// from the camera of the last visibility update.
void PropsUpdateOpacity(Props* props, float seconds, PropsProp* prop);
// Builds and places the prop's model; the first time a prop is drawn.
void PropsBuildModel(Props* props, PropsProp* prop);
// A built prop's variant, else its colour, on its model's texture.
void PropsApplyLook(const Props* props, const PropsProp* prop);
// The model's debug variant of a display mode for the prop's flags.
unsigned PropsDebugVariant(unsigned visMode, uint32_t flags);
// A built prop's debug look in the prop set's display mode.
void PropsApplyDebug(const Props* props, const PropsProp* prop);
