// The prop set and its props: creation, the tables of model data, ids,
// colours and variants, and the queries by prop index.
#include <cfloat>
#include <cmath>
#include <cwctype>

#include "base/os/win32/core/ederror.h"
#include "base/rtl/endian.h"
#include "base/rtl/rtlmath.h"
#include "engine/map/props/propsint.h"

namespace {

// Builds a prop set, keeps its tables and answers queries by prop index. PropsCreate makes the
// pool, and PropsCreateProp then hands out its records in index order, tying each prop to shared
// model data and filing it in the partition or the always visible list. Colours and variants live
// once in tables, and a prop holds only its entry number, which PropsApplyLook is then asked to
// show. A prop's model stays null until it is built, so the calls that need one check for it
// first. PropsDestroy ends the set and everything it owns.
const float DETAIL_RANGE = 21504;
const float MAX_RANGE = 36864;

unsigned s_detail = 1;
bool s_fade = true;

// Only a quick filter ahead of SameColor: XOR ignores which field a value sits in, so two colours
// with contrast and hue swapped share a hash.
uint32_t ColorHash(const PropsColor& color) {
    return MathFloatBits(color.brightness) ^ MathFloatBits(color.contrast) ^ MathFloatBits(color.hue) ^
           MathFloatBits(color.saturation) ^ MathFloatBits(color.value);
}

bool SameColor(const PropsColor& a, const PropsColor& b) {
    return a.brightness == b.brightness && a.contrast == b.contrast && a.hue == b.hue &&
           a.saturation == b.saturation && a.value == b.value;
}

}  // namespace

bool PropsFadeEnabled() {
    return s_fade;
}

// Level 0 counts as 1. Only PropsCreate reads the level, so a change reaches sets made afterwards
// and leaves existing ones as they are.
void PropsSetDetail(unsigned level) {
    s_detail = level ? level : 1;
}

void PropsEnableFade(bool on) {
    s_fade = on;
}

// Both scale bounds are exclusive, so 0 and 10000 are refused. A radius of 0 passes, since
// PropsCreateProp then works one out.
bool PropsPlacementIsUsable(const PropsPlacement& placement) {
    const float MAX_SCALE = 10000;  // the model system's bound
    for (unsigned i = 0; i < 3; ++i) {
        if (!std::isfinite(placement.position[i]) || !std::isfinite(placement.up[i]) ||
            !std::isfinite(placement.forward[i]))
            return false;
    }
    // Written to refuse NaN as well.
    return placement.scale > 0 && placement.scale < MAX_SCALE && placement.radius >= 0 &&
           placement.radius <= FLT_MAX;
}

// Reads 4 * count bytes with no bound of its own, so the caller must first check count against the
// section, as StepIds and StepTextures do.
bool PropsPairsNameProps(const uint8_t* records, unsigned count, unsigned propAt, unsigned propCount) {
    for (unsigned i = 0; i < count; ++i) {
        if (LeGet16(records + 4 * i + propAt) >= propCount)
            return false;
    }
    return true;
}

// Each side must stay under 255 cells of 16 tiles, that is under 4080 tiles.
bool PropsRectIsUsable(const float mapRect[4]) {
    const float cell = PROPS_CELL_TILES * PARTITION_TILE_SIZE;
    return MathRectIsValid(mapRect) && mapRect[2] - mapRect[0] < 255 * cell && mapRect[3] - mapRect[1] < 255 * cell;
}

Props* PropsCreate(const float mapRect[4], unsigned propCount) {
    ASSERT(PropsRectIsUsable(mapRect));
    Props* props = new Props;
    // Placeholders take entry 0 in both tables, so a prop's zeroed colour or variant means none
    // and real entries start at 1.
    props->colors.push_back(PropsColorEntry{});
    props->variants.push_back(PropsVariantEntry{});
    props->viewDistance = 0;
    for (unsigned i = 0; i < 3; ++i)
        props->camera[i] = props->viewVector[i] = props->viewUnit[i] = 0;
    // Level 1 gives 21504; level 2 would give 43008 and is cut to 36864.
    props->viewRange = MathMin((float)s_detail * DETAIL_RANGE, MAX_RANGE);
    // Starting at the last mode makes the first PropsDrawDebug wrap to mode 0: (6 + 1) % 7.
    props->visMode = PROPS_VIS_MODES - 1;
    props->partition.m_entryPosition = (int)offsetof(PropsProp, partition);
    props->partition.Create(mapRect, PROPS_CELL_TILES);
    props->partition.m_queryCounter = 0;
    props->renderStamp = 0;
    props->renderTarget = nullptr;
    props->queryCells = 0;
    props->loggedBadView = false;
    // The array never grows, so the prop pointers held in propArray, alwaysVisible and the
    // partition stay good. Replace the pool only while no prop has been created.
    props->pool.reset(new PropsProp[propCount]);
    props->poolCount = propCount;
    props->propArray.reserve(propCount);
    return props;
}

Props* PropsCreateDefault(const float mapRect[4]) {
    return PropsCreate(mapRect, 0);
}

// Walks propArray and not the pool, so a set left half filled by a failed import gives back just
// the props it had created.
void PropsDestroy(Props* props) {
    ASSERT_TEXT(props, "props");
    for (PropsProp* prop : props->propArray) {
        HandleCloseSafe(HandleToRec(prop->model));
        props->partition.Remove(prop);
    }
    delete props;
}

// Upper and lower case do not matter: "Tree" and then "TREE" share one record, which keeps the
// spelling "Tree".
PropsModelData* PropsFindModelData(Props* props, const wchar_t* name) {
    std::wstring key(name);
    for (wchar_t& c : key)
        c = (wchar_t)std::towlower(c);
    // A new key yields an empty pointer, filled just below. The record has its own allocation, so
    // props may keep its address while the map rehashes.
    std::unique_ptr<PropsModelData>& data = props->modelData[key];
    if (!data)
        data.reset(new PropsModelData{name, 0, 0, 0, 0});
    return data.get();
}

// Props must be created in order 0, 1, 2 and so on, because the index is both the place in the
// pool and the place in propArray.
PropsProp* PropsCreateProp(Props* props, unsigned index, const wchar_t* name, const PropsPlacement& placement) {
    ASSERT(index == props->propArray.size());
    ASSERT(index < props->poolCount);
    PropsProp* prop = &props->pool[index];
    prop->color = prop->variant = 0;
    prop->index = (int)index;
    for (unsigned i = 0; i < 3; ++i) {
        prop->position[i] = placement.position[i];
        prop->forward[i] = placement.forward[i];
        prop->up[i] = placement.up[i];
    }
    prop->scale = placement.scale;
    prop->modelData = PropsFindModelData(props, name);
    prop->model = nullptr;
    prop->animationStamp = prop->renderStamp = 0;
    prop->grIndex = prop->grCount = 0;
    prop->sequence[0] = prop->sequence[1] = 0;
    prop->held = false;
    prop->flags = placement.flags;
    prop->opacity = 1;
    // The same wait that PropsFadeStep sets once a prop is fully shown, so a new prop does not
    // start to fade at once.
    prop->fadeTimer = 1.5f;
    prop->outlineCount = prop->outlineStart = 0;
    prop->idRecord = -1;
    prop->radius = placement.radius;
    // With no radius in the placement, a model radius of 50 at scale 2 gives 100; while the
    // model's radius is still 0 the default of 200 stands in.
    if (!prop->radius)
        prop->radius = prop->modelData->radius ? prop->modelData->radius * prop->scale : PROPS_DEFAULT_RADIUS;
    props->propArray.push_back(prop);
    // A prop goes to one place or the other, so a search of the partition alone does not find the
    // always visible ones.
    if (prop->flags & PROPS_FLAG_ALWAYS_VISIBLE)
        props->alwaysVisible.push_back(prop);
    else
        props->partition.InsertCircle(prop, prop->position, prop->radius);
    return prop;
}

PropsProp* PropsGetProp(const Props* props, unsigned index) {
    ASSERT_TEXT(props, "props");
    ASSERT_TEXT(index < props->propArray.size(), "propIndex < props->propArray.Count()");
    return props->propArray[index];
}

unsigned PropsGetCount(const Props* props) {
    ASSERT_TEXT(props, "props");
    return (unsigned)props->propArray.size();
}

// The text belongs to the shared model data and lasts as long as the prop set.
const wchar_t* PropsGetName(const Props* props, unsigned index) {
    const PropsProp* prop = PropsGetProp(props, index);
    return prop->modelData ? prop->modelData->name.c_str() : nullptr;
}

// Hands out a duplicate handle, which the caller must close; the set keeps its own. Null while the
// prop has no model.
HModel PropsGetModel(const Props* props, unsigned index) {
    const PropsProp* prop = PropsGetProp(props, index);
    return prop->model ? HandleFromRec<HModel>(HandleDuplicate(HandleToRec(prop->model))) : nullptr;
}

// Goes from id to record to prop index, and gives -1 for an unknown id.
int PropsFindById(const Props* props, uint32_t id) {
    ASSERT_TEXT(props, "props");
    const auto found = props->idIndex.find(id);
    return found == props->idIndex.end() ? -1 : (int)props->ids[found->second].propIndex;
}

bool PropsQueryAltitude(const Props* props, unsigned index, unsigned layer, const float point[3], float limit,
                        float* altitude) {
    const PropsProp* prop = PropsGetProp(props, index);
    *altitude = 0;
    // Layers are counted from 0 here and from 1 in the model query. Without a model the result is
    // false and the altitude stays 0.
    return prop->model && ModelQueryHeight(prop->model, Coord3f{point[0], point[1], point[2]}, layer + 1, limit,
                                           altitude);
}

void PropsGetCollisionShapes(const Props* props, TArray<PropsCollisionPoint>* points, TArray<float>* portalPoints) {
    ASSERT_TEXT(props, "props");
    // Appends, so whatever the caller's arrays already held stays in front.
    points->Append(props->collision.data(), (unsigned)props->collision.size());
    portalPoints->Append(props->portalPoints.data(), (unsigned)props->portalPoints.size());
}

// The pointer leads into the set's own vector; with a count of 0 it must not be read.
const uint16_t* PropsGetPathableList(const Props* props, unsigned* count) {
    ASSERT_TEXT(props, "props");
    *count = (unsigned)props->pathable.size();
    return props->pathable.data();
}

void PropsGetSightPlacements(const Props* props, TArray<PropsSightPlacement>* placements) {
    ASSERT_TEXT(props, "props");
    for (const PropsProp* prop : props->propArray) {
        PropsSightPlacement* out = placements->Add();
        out->modelFileName = prop->modelData->name.c_str();
        for (unsigned i = 0; i < 3; ++i) {
            out->position[i] = prop->position[i];
            out->forward[i] = prop->forward[i];
            out->up[i] = prop->up[i];
        }
        out->scale = prop->scale;
        out->id = prop->idRecord < 0 ? PROPS_NO_ID : props->ids[prop->idRecord].id;
        // Keeps the low eight bits as a signed value, so 0xFF comes out as -1.
        out->flags = (int8_t)prop->flags;
        out->propIndex = (unsigned)prop->index;
    }
}

void PropsSetColor(Props* props, unsigned index, const PropsColor& color) {
    PropsProp* prop = PropsGetProp(props, index);
    const uint32_t hash = ColorHash(color);
    // The search skips the placeholder, and an equal colour reuses its entry, so many props of one
    // colour cost one entry.
    unsigned entry = 1;
    while (entry < props->colors.size() &&
           !(props->colors[entry].hash == hash && SameColor(props->colors[entry].color, color)))
        ++entry;
    if (entry == props->colors.size())
        props->colors.push_back(PropsColorEntry{hash, color});
    if (prop->color == entry)
        return;
    prop->color = entry;
    PropsApplyLook(props, prop);
}

// Key 0 takes the variant off. A key already in the table keeps the callback it was first given.
void PropsSetVariant(Props* props, unsigned index, uint32_t key, FPropsVariant callback) {
    PropsProp* prop = PropsGetProp(props, index);
    unsigned entry = 0;
    if (key) {
        entry = 1;
        while (entry < props->variants.size() && props->variants[entry].key != key)
            ++entry;
        if (entry == props->variants.size())
            props->variants.push_back(PropsVariantEntry{key, callback});
    }
    if (prop->variant == entry)
        return;
    // The entry is stored before the call, since PropsApplyLook is handed only the set and the
    // prop.
    prop->variant = entry;
    PropsApplyLook(props, prop);
}

// State 0 holds the prop's clock; any other value lets it run.
void PropsSetAnimation(Props* props, unsigned index, int state) {
    PropsGetProp(props, index)->held = state == 0;
}

void PropsPlaySequence(Props* props, unsigned index, int first, int second) {
    PropsProp* prop = PropsGetProp(props, index);
    // The pair is recorded even when there is no model to play it on yet.
    prop->sequence[0] = first;
    prop->sequence[1] = second;
    if (prop->model)
        ModelSeqPlayById(prop->model, (uint32_t)first, (uint32_t)second);
}

void PropsRefreshTexture(Props* props, unsigned index, unsigned slot) {
    const PropsProp* prop = PropsGetProp(props, index);
    ASSERT(slot < MODEL_NUM_TEX_BLITIDS);
    if (prop->model)
        ModelRefreshTexture(prop->model, slot);
}

void PropsDrawDebug(Props* props) {
    ASSERT_TEXT(props, "props");
    // Must be read before the mode moves on: leaving mode 5 is when each built model's visibility
    // group has to go back to 0.
    const bool leavingGroups = props->visMode == PROPS_VIS_MODE_GROUPS;
    props->visMode = (props->visMode + 1) % PROPS_VIS_MODES;
    for (const PropsProp* prop : props->propArray) {
        if (!prop->model)
            continue;
        if (leavingGroups)
            ModelSetVisIdGroup(prop->model, 0);
        PropsApplyDebug(props, prop);
    }
}
