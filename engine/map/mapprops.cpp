// The map parts that stand on the props: the props themselves, the sight
// lines built from them, and the placed sounds.
#include <cwchar>

#include "engine/map/mapint.h"
#include "engine/map/path/pathbuild.h"
#include "engine/map/props/props.h"
#include "engine/map/services/msprogress.h"
#include "engine/map/sight/sight.h"
#include "engine/map/sound/soundapi.h"
#include "engine/map/zones/zones.h"

namespace {

// The two shares add up to 1, so bloating and the import after it fill the caller's progress
// between them.
const float PROPS_BLOAT_SHARE = 0.9f;
const float PROPS_IMPORT_SHARE = 0.1f;

// Corner order is x0, y0, x1, y1, the order in which the default, import and bloat calls here hand
// it on.
void Rect(const MapParams& params, float rect[4]) {
    rect[0] = params.x0;
    rect[1] = params.y0;
    rect[2] = params.x1;
    rect[3] = params.y1;
}

// The part's file names as the props index them.
struct Names {
    // Keeps pointers into filenames rather than copies, so that buffer must outlive this object.
    // The walk stops at the empty name: "a", "b", "" gives two entries, with "a" at index 0.
    explicit Names(const wchar_t* filenames) {
        for (const wchar_t* name = filenames; *name; name += wcslen(name) + 1)
            list.Add(name);
    }
    // The result points into list and dies with this object. A temporary Names is enough in the
    // calls here, since it lives until the full call expression ends.
    PropsNames Get() const { return {list.Ptr(), list.Count()}; }
    TArray<const wchar_t*> list{64};
};

// Shared by the game's load, which passes keepCollision as false, and the bloat, which passes true
// because later builds need the shapes.
Props* Import(const MapParams& params, unsigned dataLength, const void* data, const wchar_t* filenames,
              bool keepCollision) {
    float rect[4];
    Rect(params, rect);
    return PropsImport(dataLength, data, rect, Names(filenames).Get(), keepCollision);
}

}  // namespace

bool MapPropsCreate(Map* map, const float[2], MsProgress*) {
    ASSERT_TEXT(!map->props, "!map->props");
    float rect[4];
    Rect(map->params, rect);
    map->props = PropsCreateDefault(rect);
    return map->props != nullptr;
}

// Clearing the pointer lets a later create or load pass its assert that no props are there.
void MapPropsUnload(Map* map) {
    ASSERT_TEXT(map->props, "map->props");
    PropsDestroy(map->props);
    map->props = nullptr;
}

// Missing data counts as a failed load and leaves map->props null, just as a failed import does.
bool MapPropsLoad(Map* map, const wchar_t[], unsigned dataLength, const void* data, const wchar_t* filenames,
                  MsProgress*) {
    ASSERT_TEXT(!map->props, "!map->props");
    map->props = data ? Import(map->params, dataLength, data, filenames, false) : nullptr;
    return map->props != nullptr;
}

// The bloated props stay in the state, with their collision shapes, for the
// path and sight builds after them.
bool MapPropsBloat(MapBloatState* state, EMapStage stage, unsigned dataLength, const void* data,
                   const wchar_t* filenames, MsProgress* progress, TArray<uint8_t>* out) {
    // The work belongs to one stage, and the others report success so that they do not stop the
    // run.
    if (stage != MAP_STAGE_BLOAT)
        return true;
    if (!data)
        return false;
    MsProgressBegin(progress, PROPS_BLOAT_SHARE);
    const bool bloated = PropsBloat(dataLength, data, Names(filenames).Get(), progress, out);
    MsProgressEnd(progress);
    if (!bloated)
        return false;
    MsProgressBegin(progress, PROPS_IMPORT_SHARE);
    ASSERT(!state->props);
    // Reads back the bytes just bloated, not the source data, and takes the whole of out as one
    // props chunk. The state must hold no props yet, or the earlier ones would lose their only
    // pointer here.
    state->props = Import(state->params, out->Count(), out->Ptr(), filenames, true);
    MsProgressEnd(progress);
    return state->props != nullptr;
}

bool MapSightCreate(Map* map, const float[2], MsProgress*) {
    ASSERT_TEXT(!map->sight, "!map->sight");
    float rect[4];
    Rect(map->params, rect);
    // The same rectangle serves for both arguments, as it does in MapSightLoad.
    map->sight = SightCreateDefault(rect, rect);
    return map->sight != nullptr;
}

void MapSightUnload(Map* map) {
    ASSERT_TEXT(map->sight, "map->sight");
    SightDestroy(map->sight);
    map->sight = nullptr;
}

bool MapSightLoad(Map* map, const wchar_t[], unsigned dataLength, const void* data, const wchar_t*, MsProgress*) {
    ASSERT_TEXT(!map->sight, "!map->sight");
    float rect[4];
    Rect(map->params, rect);
    map->sight = data ? SightImport(rect, rect, dataLength, data) : nullptr;
    return map->sight != nullptr;
}

// The tree is built over the props and the ground cover bloated before.
bool MapSightBloat(MapBloatState* state, EMapStage stage, unsigned dataLength, const void* data, const wchar_t*,
                   MsProgress*, TArray<uint8_t>* out) {
    if (stage != MAP_STAGE_BLOAT)
        return true;
    // MapPropsBloat must have filled state->props first. Zones are optional and only add
    // placements further down, while missing props or data fail the part.
    if (!state->props || !data)
        return false;
    TArray<SightPlacementInput> placements;
    // The props' placements go in first and the zones' are gathered into the same array, so
    // SightBloat gets a single list.
    SightGatherProps(state->props, &placements);
    if (state->zones)
        ZnGatherSightPlacements(state->zones, &placements);
    float rect[4];
    Rect(state->params, rect);
    return SightBloat(rect, dataLength, data, placements.Ptr(), placements.Count(), out);
}

// The environment has to be in place before the sounds are created.
bool MapSoundPartCreate(Map* map, const float[2], MsProgress*) {
    ASSERT_TEXT(map->environment, "map->environment");
    ASSERT_TEXT(!map->sound, "!map->sound");
    map->sound = MapSoundCreateDefault();
    return true;
}

void MapSoundPartUnload(Map* map) {
    ASSERT_TEXT(map->sound, "map->sound");
    MapSoundDestroy(map->sound);
    map->sound = nullptr;
}

bool MapSoundPartLoad(Map* map, const wchar_t[], unsigned dataLength, const void* data, const wchar_t* filenames,
                      MsProgress*) {
    ASSERT_TEXT(!map->sound, "!map->sound");
    // The names go on as the raw list here, without the index that the props import builds.
    map->sound = data ? MapSoundImport(dataLength, data, filenames) : nullptr;
    return map->sound != nullptr;
}

// Null props leave both arrays as they are. Otherwise PropsGetCollisionShapes gets portalPoints
// directly, and the shapes are converted one by one and added behind what points already holds.
void MapPropsToPath(const Props* props, TArray<PathCollisionPoint>* points, TArray<float>* portalPoints) {
    if (!props)
        return;
    TArray<PropsCollisionPoint> shapes;
    PropsGetCollisionShapes(props, &shapes, portalPoints);
    points->ReserveExtra(shapes.Count());
    for (const PropsCollisionPoint& s : shapes)
        points->Add({s.x, s.y, s.z, (int32_t)s.plane, (int32_t)s.flags, s.portal, s.otherPlane});
}
