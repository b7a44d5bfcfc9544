// The routines of each map part, in the table the loader runs.
#include "base/rtl/endian.h"
#include "base/rtl/log.h"
#include "engine/map/collision/collapi.h"
#include "engine/map/cubemap/cubemapapi.h"
#include "engine/map/environment/env.h"
#include "engine/map/locations/locapi.h"
#include "engine/map/mapint.h"
#include "engine/map/maplight.h"
#include "engine/map/maptest.h"
#include "engine/map/mapvisdata.h"
#include "engine/map/mapwater.h"
#include "engine/map/occluders/occludersapi.h"
#include "engine/map/path/path.h"
#include "engine/map/path/pathbuild.h"
#include "engine/map/pathengine/pe.h"
#include "engine/map/props/props.h"
#include "engine/map/services/msprogress.h"
#include "engine/map/shore/shrapi.h"
#include "engine/map/terrain/terrain.h"
#include "engine/map/zones/zones.h"

namespace {

// Adapts the map's subsystems to a common set of calls and lists them in a table indexed by part
// number. Create makes a default part, load reads one from its chunk, unload destroys it, and
// bloat makes the chunk to be written; false refuses the part. The parts lean on one another
// through Map, or through MapBloatState while bloating: the parameters give the others their
// rectangle and flags, and the path bloat reads the terrain, props, zones and collision left
// there. MapBloatStateRelease destroys those at the end.
const uint32_t HEADER_SIGNATURE = 0x39871124;
// Ground cover below this level is too small to stand in anyone's way.
const unsigned PATH_OBSTACLE_MIN_LEVEL = 2;
const uint32_t HEADER_VERSION = 3;
// Four bytes of signature, then four of version, both little-endian.
const unsigned HEADER_BYTES = 8;

// The same four numbers as PathMapRect and MapRect give, in the type the terrain calls take.
TrnRect TerrainRect(const MapParams& params) {
    return {params.x0, params.y0, params.x1, params.y1};
}

PathRect PathMapRect(const MapParams& params) {
    return {params.x0, params.y0, params.x1, params.y1};
}

// Views the four guid words as 16 bytes in memory order. The pointer leads into params, so it is
// good only as long as they are.
const uint8_t* Guid(const MapParams& params) {
    return (const uint8_t*)params.guid;
}

// Checks only, and changes nothing in the map. The length is tested before either word is read; a
// wrong signature fails silently, while a wrong version is logged with both numbers.
bool HeaderLoad(Map*, const wchar_t[], unsigned dataLength, const void* data, const wchar_t*, MsProgress*) {
    const uint8_t* p = (const uint8_t*)data;
    if (dataLength < HEADER_BYTES || LeGet32(p) != HEADER_SIGNATURE)
        return false;
    if (LeGet32(p + 4) != HEADER_VERSION) {
        LogPrintf(LOG_ERROR, "Map incorrect header version (found %u, expected %u)", LeGet32(p + 4), HEADER_VERSION);
        return false;
    }
    return true;
}

// Map Parameters. A map without a size has nothing to give its other parts:
// one without its parameters chunk is refused rather than made 0 x 0.
bool ParamsCreate(Map* map, const float size[2], MsProgress*) {
    // Written as a negated test so that a NaN, which compares false with everything, is refused
    // along with zero and negative sizes.
    if (!(size[0] > 0 && size[1] > 0))
        return false;
    // A size of 6144 by 3072 is 2 by 1 chunks and gives x from -3072 to 3072 and y from 0 to 3072.
    // A size that is not whole chunks trips the assertions in there.
    MapParamsCreateDefault(&map->params, size);
    return true;
}

bool ParamsLoad(Map* map, const wchar_t filename[], unsigned dataLength, const void* data, const wchar_t*,
                MsProgress*) {
    // The file name is the key to the guid, so the same bytes loaded under another name give a
    // different guid. The map's parameters are left as they were when the chunk is refused.
    return data && MapParamsLoad(&map->params, filename, dataLength, data);
}

// The later parts need the parameters, read under the file's own name so that
// the guid they get is the one the loaded map will have.
bool ParamsBloat(MapBloatState* state, EMapStage stage, unsigned dataLength, const void* data, const wchar_t*,
                 MsProgress*, TArray<uint8_t>* out) {
    // The bloat routines here do their work in this one stage and report success in the others,
    // since false would refuse the part.
    if (stage != MAP_STAGE_BLOAT)
        return true;
    if (!data || !MapParamsLoad(&state->params, state->filename, dataLength, data))
        return false;
    // The bytes go out as they came in, with the guid still scrambled and without the level and
    // flag changes MapParamsLoad makes to its own copy.
    out->Append((const uint8_t*)data, dataLength);
    return true;
}

bool MissionCreate(Map* map, const float[2], MsProgress*) {
    MapMissionCreateDefault(&map->mission);
    return true;
}

bool MissionLoad(Map* map, const wchar_t[], unsigned dataLength, const void* data, const wchar_t*, MsProgress*) {
    return data && MapMissionLoad(&map->mission, dataLength, data);
}

bool TerrainCreate(Map* map, const float[2], MsProgress*) {
    ASSERT_TEXT(!map->terrain, "!map->terrain");
    // The rectangle and flags come from map->params, so the parameters must be made before the
    // terrain.
    map->terrain = TrnCreateDefault(TerrainRect(map->params), map->params.flags);
    // Terrain and zones are joined here only if the zones already exist; the zone routines below
    // do not make the link themselves.
    if (map->terrain && map->zones)
        ZnSetTerrain(map->zones, map->terrain);
    return map->terrain != nullptr;
}

void TerrainUnload(Map* map) {
    ASSERT_TEXT(map->terrain, "map->terrain");
    TrnDestroy(map->terrain);
    // Create and load assert that the member is null, so the unload routines clear it to let the
    // map take a new part.
    map->terrain = nullptr;
}

bool TerrainLoad(Map* map, const wchar_t[], unsigned dataLength, const void* data, const wchar_t* filenames,
                 MsProgress* progress) {
    ASSERT_TEXT(!map->terrain, "!map->terrain");
    if (!data)
        return false;
    // The same link to the zones follows as for a default terrain, and again only when the import
    // gave one.
    map->terrain = TrnImport(TerrainRect(map->params), map->params.flags, dataLength, data, filenames, progress);
    if (map->terrain && map->zones)
        ZnSetTerrain(map->zones, map->terrain);
    return map->terrain != nullptr;
}

bool TerrainBloat(MapBloatState* state, EMapStage stage, unsigned dataLength, const void* data,
                  const wchar_t* filenames, MsProgress* progress, TArray<uint8_t>* out) {
    if (stage != MAP_STAGE_BLOAT)
        return true;
    if (!data)
        return false;
    // Bloat and import each take half of the progress. Each end comes before the result is tested,
    // so a failure still leaves begin and end paired.
    MsProgressBegin(progress, 0.5f);
    const bool bloated = TrnBloat(TerrainRect(state->params), dataLength, data, progress, out);
    MsProgressEnd(progress);
    if (!bloated)
        return false;
    MsProgressBegin(progress, 0.5f);
    // Imports the bytes just written rather than the source chunk, so the path is built on the
    // terrain the finished file will hold. All of out is read as one terrain chunk, so it must
    // hold nothing else. The terrain stays in the state for the later parts and is destroyed by
    // MapBloatStateRelease.
    state->terrain =
        TrnImport(TerrainRect(state->params), state->params.flags, out->Count(), out->Ptr(), filenames, progress);
    MsProgressEnd(progress);
    if (state->terrain && state->zones)
        ZnSetTerrain(state->zones, state->terrain);
    return state->terrain != nullptr;
}

bool PathCreate(Map* map, const float[2], MsProgress*) {
    ASSERT_TEXT(!map->path, "!map->path");
    // The origin lies in or on the edge of every default rectangle: a map one chunk wide runs from
    // 0 to 3072.
    const float start[2] = {0, 0};
    map->path = PathCreateDefault(Guid(map->params), 1, start);
    PathSetMapRect(map->path, PathMapRect(map->params));
    return true;
}

void PathUnload(Map* map) {
    ASSERT_TEXT(map->path, "map->path");
    PathDestroy(map->path);
    map->path = nullptr;
}

bool PathLoad(Map* map, const wchar_t[], unsigned dataLength, const void* data, const wchar_t*,
              MsProgress* progress) {
    ASSERT_TEXT(!map->path, "!map->path");
    if (!data)
        return false;
    // The guid goes into the import, but the rectangle is set afterwards on the finished path, and
    // so only when there is one.
    map->path = PathImport(Guid(map->params), dataLength, data, progress);
    if (map->path)
        PathSetMapRect(map->path, PathMapRect(map->params));
    return map->path != nullptr;
}

// The ground's walls come from the terrain bloated just before, the props'
// surfaces from the props, the obstacles from the ground cover's larger levels.
bool PathBloatPart(MapBloatState* state, EMapStage stage, unsigned dataLength, const void* data, const wchar_t*,
                   MsProgress* progress, TArray<uint8_t>* out) {
    if (stage != MAP_STAGE_BLOAT)
        return true;
    // Terrain, props and the source chunk are required, so those parts must be bloated first.
    // Zones are optional and only add obstacles.
    if (!state->terrain || !state->props || !data)
        return false;
    const TrnCoord dims = TrnGetDims(state->terrain);
    TArray<float> heights;
    TrnCoord heightDims;
    TrnGetHeightArray(state->terrain, &heightDims, &heights);
    // The collision barriers' blocking segments; a segment opened at the
    // very last vertex has no end, and the path takes whole pairs only.
    TArray<PathCollisionPoint> collision;
    // Two floats make a point and two points a segment. With 14 floats there are 7 points;
    // clearing the low bit leaves 6, so the array is cut to 12 floats. Without the cut, the prop
    // points appended next would pair up with the loose one and every later pair would be shifted.
    TArray<float> segmentPoints;
    CollGatherSegments(state->collision, &collision, &segmentPoints);
    // The input only points at the arrays around it, so these must stay alive and unchanged until
    // PathBloat returns.
    PathBloatInput input{};
    input.rect = PathMapRect(state->params);
    input.mapWord = state->params.flags;
    input.heightCols = dims.x;
    input.heightRows = dims.y;
    input.heights = heights.Ptr();
    // The props' walkable shapes and portal points follow the barriers' whole segments.
    segmentPoints.Trunc((segmentPoints.Count() / 2 & ~1u) * 2);
    MapPropsToPath(state->props, &collision, &segmentPoints);
    // Counts and pointers are taken only now, because MapPropsToPath appends to both arrays and
    // growing one can move its storage.
    input.collisionCount = collision.Count();
    input.collision = collision.Ptr();
    input.portalPointCount = segmentPoints.Count() / 2;
    input.portalPoints = segmentPoints.Ptr();
    input.pathableProps = PropsGetPathableList(state->props, &input.pathablePropCount);
    TArray<float> obstacles;
    if (state->zones) {
        TArray<ZonePlacement> placements;
        ZnGetPlacements(state->zones, PATH_OBSTACLE_MIN_LEVEL, true, &placements);
        // Three floats for each placement, x, y and radius, so 5 placements fill 15 floats and
        // obstacleCount below comes back to 5.
        obstacles.ReserveExtra(3 * placements.Count());
        for (const ZonePlacement& p : placements) {
            obstacles.Add(p.position[0]);
            obstacles.Add(p.position[1]);
            obstacles.Add(p.radius);
        }
    }
    input.obstacleCount = obstacles.Count() / 3;
    input.obstacles = obstacles.Ptr();
    return PathBloat(input, dataLength, data, progress, out);
}

bool PathEngineCreate(Map* map, const float[2], MsProgress*) {
    ASSERT_TEXT(!map->pathEngine, "!map->pathEngine");
    map->pathEngine = PeCreate();
    return true;
}

void PathEngineUnload(Map* map) {
    ASSERT_TEXT(map->pathEngine, "map->pathEngine");
    PeDestroy(map->pathEngine);
    map->pathEngine = nullptr;
}

bool PathEngineLoad(Map* map, const wchar_t[], unsigned dataLength, const void* data, const wchar_t*,
                    MsProgress*) {
    ASSERT_TEXT(!map->pathEngine, "!map->pathEngine");
    // A map without this chunk is not refused here: the length is forced to 0 along with the null
    // pointer, and PeLoad decides what that gives.
    map->pathEngine = PeLoad(data ? dataLength : 0, data);
    return map->pathEngine != nullptr;
}

bool LocationsCreate(Map* map, const float[2], MsProgress*) {
    ASSERT_TEXT(!map->locations, "!map->locations");
    map->locations = LocCreateDefault();
    return true;
}

void LocationsUnload(Map* map) {
    LocDestroy(map->locations);
    map->locations = nullptr;
}

bool LocationsLoad(Map* map, const wchar_t[], unsigned dataLength, const void* data, const wchar_t*,
                   MsProgress*) {
    ASSERT_TEXT(!map->locations, "!map->locations");
    // A null result refuses the part.
    map->locations = LocImport(dataLength, data);
    return map->locations != nullptr;
}

bool LocationsBloat(MapBloatState*, EMapStage stage, unsigned dataLength, const void* data, const wchar_t*,
                    MsProgress*, TArray<uint8_t>* out) {
    // The other stages succeed through the first half of the test, without calling LocBloat or
    // touching out.
    return stage != MAP_STAGE_BLOAT || LocBloat(dataLength, data, out);
}

// The order is low x, low y, high x, high y, the form in which the environment, zone and shore
// calls take the rectangle.
void MapRect(const MapParams& params, float rect[4]) {
    rect[0] = params.x0;
    rect[1] = params.y0;
    rect[2] = params.x1;
    rect[3] = params.y1;
}

bool EnvironmentCreate(Map* map, const float[2], MsProgress*) {
    // The terrain must already be there, although the default environment is built from the
    // rectangle alone.
    ASSERT_TEXT(map->terrain, "map->terrain");
    ASSERT_TEXT(!map->environment, "!map->environment");
    float rect[4];
    MapRect(map->params, rect);
    map->environment = EnvCreateDefault(rect);
    return true;
}

void EnvironmentUnload(Map* map) {
    ASSERT_TEXT(map->environment, "map->environment");
    EnvDestroy(map->environment);
    map->environment = nullptr;
}

// The water, loaded before, gets the environment's pattern and perturbation files.
bool EnvironmentLoad(Map* map, const wchar_t[], unsigned dataLength, const void* data, const wchar_t* filenames,
                     MsProgress*) {
    ASSERT_TEXT(!map->environment, "!map->environment");
    float rect[4];
    MapRect(map->params, rect);
    // Terrain and water are passed as they stand in the map, so both have to be loaded before this
    // part.
    map->environment = EnvLoad(rect, dataLength, data, filenames, map->terrain, map->water);
    return map->environment != nullptr;
}

bool CollisionCreate(Map* map, const float[2], MsProgress*) {
    ASSERT_TEXT(!map->collision, "!map->collision");
    map->collision = CollCreateDefault();
    return true;
}

void CollisionUnload(Map* map) {
    ASSERT_TEXT(map->collision, "map->collision");
    CollDestroy(map->collision);
    map->collision = nullptr;
}

// A loaded map has no use for its barriers.
bool CollisionLoad(Map* map, const wchar_t[], unsigned dataLength, const void* data, const wchar_t*, MsProgress*) {
    ASSERT_TEXT(!map->collision, "!map->collision");
    map->collision = CollImport(dataLength, data, false);
    return true;
}

// The chunk is copied unchanged; the barriers it holds go to the path bloat,
// which builds without them when they cannot be read.
bool CollisionBloat(MapBloatState* state, EMapStage stage, unsigned dataLength, const void* data, const wchar_t*,
                    MsProgress*, TArray<uint8_t>*) {
    // Importing only when none is held keeps a repeated call from overwriting, and so leaking, the
    // collision that MapBloatStateRelease destroys.
    if (stage == MAP_STAGE_BLOAT && !state->collision)
        state->collision = CollImport(dataLength, data, true);
    return true;
}

bool LightCreate(Map* map, const float[2], MsProgress*) {
    ASSERT_TEXT(!map->light, "!map->light");
    map->light = MapLightsCreate();
    return true;
}

void LightUnload(Map* map) {
    ASSERT_TEXT(map->light, "map->light");
    MapLightsDestroy(map->light);
    map->light = nullptr;
}

bool LightLoad(Map* map, const wchar_t[], unsigned dataLength, const void* data, const wchar_t*, MsProgress*) {
    ASSERT_TEXT(!map->light, "!map->light");
    map->light = MapLightsCreate();
    // The import fills an object that already exists, so a failure has to destroy it here. The
    // member is then null again, as after any other refused load.
    if (!MapLightsImport(map->light, dataLength, data)) {
        LightUnload(map);
        return false;
    }
    return true;
}

bool ZonesCreate(Map* map, const float[2], MsProgress*) {
    ASSERT_TEXT(!map->zones, "!map->zones");
    float rect[4];
    MapRect(map->params, rect);
    // Both the rectangle and the flags come from the parameters, which must therefore be set
    // first.
    map->zones = ZnCreateDefault(rect, map->params.flags);
    return true;
}

void ZonesUnload(Map* map) {
    ASSERT_TEXT(map->zones, "map->zones");
    ZnDestroy(map->zones);
    map->zones = nullptr;
}

bool ZonesLoad(Map* map, const wchar_t[], unsigned dataLength, const void* data, const wchar_t* filenames,
               MsProgress*) {
    ASSERT_TEXT(!map->zones, "!map->zones");
    float rect[4];
    MapRect(map->params, rect);
    // A missing chunk ends as a null member and refuses the part, without ZnLoad being called.
    map->zones = data ? ZnLoad(rect, map->params.flags, dataLength, data, filenames) : nullptr;
    return map->zones != nullptr;
}

// The zones the path and sight builds read come from the bytes just written;
// a file-name list that does not hold the definitions' models fails the part.
bool ZonesBloat(MapBloatState* state, EMapStage stage, unsigned dataLength, const void* data,
                const wchar_t* filenames, MsProgress*, TArray<uint8_t>* out) {
    if (stage != MAP_STAGE_BLOAT)
        return true;
    float rect[4];
    MapRect(state->params, rect);
    // The source is bloated into out first; ZnLoad below then reads all of out as the zone chunk,
    // so it must hold nothing else.
    if (!data || !ZnBloat(rect, state->params.flags, dataLength, data, out))
        return false;
    state->zones = ZnLoad(rect, state->params.flags, out->Count(), out->Ptr(), filenames);
    return state->zones != nullptr;
}

// Nothing is made: a map created from a size has no visibility data, and the member stays as it
// was.
bool VisDataCreate(Map*, const float[2], MsProgress*) {
    return true;
}

void VisDataUnload(Map* map) {
    // The member is null in a created map and may be null after a load, which succeeds either way,
    // so there is no assertion and the destroy call can be given null.
    MapVisDataDestroy(map->visData);
    map->visData = nullptr;
}

// A damaged chunk leaves the map without visibility heights.
bool VisDataLoad(Map* map, const wchar_t[], unsigned dataLength, const void* data, const wchar_t*, MsProgress*) {
    ASSERT_TEXT(!map->visData, "!map->visData");
    // The parameters have to be loaded by now, since the import takes them along with the chunk.
    // The result is not tested, so the rest of the map still loads.
    map->visData = MapVisDataImport(map->params, dataLength, data);
    return true;
}

// A part one member of the map holds, made, read and destroyed by its own
// calls: the default where the file has no chunk for it, else the chunk's
// (null refuses the part).
template <class T, T* Map::*MEMBER, T* (*DEFAULT)(), T* (*LOAD)(unsigned, const void*, const wchar_t*),
          void (*DESTROY)(T*)>
struct TMemberPart {
    // MEMBER is a pointer to a member of Map, so map->*MEMBER is map->water for WaterPart and
    // map->cubeMap for CubeMapPart. Being fixed at compile time, each use gets plain static
    // functions that fit the table's columns.
    static bool Create(Map* map, const float[2], MsProgress*) {
        ASSERT(!(map->*MEMBER));
        map->*MEMBER = DEFAULT();
        return true;
    }
    static void Unload(Map* map) {
        ASSERT(map->*MEMBER);
        DESTROY(map->*MEMBER);
        map->*MEMBER = nullptr;
    }
    static bool Load(Map* map, const wchar_t[], unsigned dataLength, const void* data, const wchar_t* filenames,
                     MsProgress*) {
        ASSERT(!(map->*MEMBER));
        // Length and data are handed on untested, so LOAD itself meets a missing chunk and answers
        // with null to refuse it.
        map->*MEMBER = LOAD(dataLength, data, filenames);
        return map->*MEMBER != nullptr;
    }
};

using WaterPart = TMemberPart<MapWater, &Map::water, MapWaterCreateDefault, MapWaterCreate, MapWaterDestroy>;
using CubeMapPart =
    TMemberPart<MapCubeMaps, &Map::cubeMap, MapCubeMapsCreateDefault, MapCubeMapsLoad, MapCubeMapsDestroy>;
using OccludersPart =
    TMemberPart<MapOccluders, &Map::occluders, MapOccludersCreateDefault, MapOccludersLoad, MapOccludersDestroy>;

bool ShoreCreate(Map* map, const float[2], MsProgress*) {
    ASSERT_TEXT(!map->shore, "!map->shore");
    float rect[4];
    MapRect(map->params, rect);
    map->shore = ShoreCreateDefault(rect);
    return true;
}

void ShoreUnload(Map* map) {
    ASSERT_TEXT(map->shore, "map->shore");
    ShoreDestroy(map->shore);
    map->shore = nullptr;
}

bool ShoreLoadPart(Map* map, const wchar_t[], unsigned dataLength, const void* data, const wchar_t* filenames,
                   MsProgress*) {
    ASSERT_TEXT(!map->shore, "!map->shore");
    float rect[4];
    MapRect(map->params, rect);
    // Without data the length is forced to 0, so ShoreLoad never sees a length with no bytes
    // behind it.
    map->shore = ShoreLoad(rect, data ? dataLength : 0, data, filenames);
    return map->shore != nullptr;
}

// The row's position is the part number, so a row can't be moved or removed without renumbering
// the rest: Terrain is 2, Map Parameters 12. The columns are create, unload, load, bloat and name,
// and null means the part has no routine for that step. Row order is not the order to run them in,
// since Terrain needs the parameters ten rows further down.
const MapChunkInfo s_chunkInfo[MAP_PARTS] = {
    {nullptr, nullptr, HeaderLoad, nullptr, "Header"},
    {nullptr, nullptr, nullptr, nullptr, "Editor (old)"},
    {TerrainCreate, TerrainUnload, TerrainLoad, TerrainBloat, "Terrain"},
    {ZonesCreate, ZonesUnload, ZonesLoad, ZonesBloat, "Zones"},
    {MapPropsCreate, MapPropsUnload, MapPropsLoad, MapPropsBloat, "Props"},
    {nullptr, nullptr, nullptr, nullptr, "Obsolete (1)"},
    {WaterPart::Create, WaterPart::Unload, WaterPart::Load, nullptr, "Water"},
    {MissionCreate, nullptr, MissionLoad, nullptr, "Mission"},
    {PathCreate, PathUnload, PathLoad, PathBloatPart, "Path"},
    {EnvironmentCreate, EnvironmentUnload, EnvironmentLoad, nullptr, "Environment"},
    {LocationsCreate, LocationsUnload, LocationsLoad, LocationsBloat, "Locations"},
    {nullptr, nullptr, nullptr, nullptr, "Obsolete (2)"},
    {ParamsCreate, nullptr, ParamsLoad, ParamsBloat, "Map Parameters"},
    {nullptr, nullptr, nullptr, nullptr, "Editor"},
    {CollisionCreate, CollisionUnload, CollisionLoad, CollisionBloat, "Collision"},
    {LightCreate, LightUnload, LightLoad, nullptr, "Light"},
    {ShoreCreate, ShoreUnload, ShoreLoadPart, nullptr, "Shore"},
    {MapSightCreate, MapSightUnload, MapSightLoad, MapSightBloat, "Sight"},
    {MapSoundPartCreate, MapSoundPartUnload, MapSoundPartLoad, nullptr, "Sound"},
    {CubeMapPart::Create, CubeMapPart::Unload, CubeMapPart::Load, nullptr, "CubeMap"},
    {VisDataCreate, VisDataUnload, VisDataLoad, nullptr, "VisData"},
    {OccludersPart::Create, OccludersPart::Unload, OccludersPart::Load, nullptr, "Occluders"},
    {PathEngineCreate, PathEngineUnload, PathEngineLoad, nullptr, "PathEngine"},
};

// Null until a hook is set, and shared by all bloats.
FMapBloatStateHook s_bloatStateHook;

}  // namespace

// The reference leads into the constant table and stays good for the whole run. Rows may hold null
// routines, so a caller has to test one before calling it.
const MapChunkInfo& MapGetChunkInfo(unsigned part) {
    ASSERT_TEXT(part < MAP_PARTS, "ptr->id < arrsize(s_chunkInfo)");
    return s_chunkInfo[part];
}

// There is room for one hook: a new one replaces the last, and null turns it off.
void MapSetBloatStateHook(FMapBloatStateHook hook) {
    s_bloatStateHook = hook;
}

// The hook runs first, while the terrain, zones, props and collision are still alive, and only for
// a bloat reported complete. It must not keep their pointers, which are destroyed right after.
void MapBloatStateRelease(MapBloatState* state, bool complete) {
    if (complete && s_bloatStateHook)
        s_bloatStateHook(*state);
    // A bloat that stopped early may have filled only some of these, so each is tested. Resetting
    // the state at the end nulls them, and a second release then destroys nothing.
    if (state->terrain)
        TrnDestroy(state->terrain);
    if (state->zones)
        ZnDestroy(state->zones);
    if (state->props)
        PropsDestroy(state->props);
    if (state->collision)
        CollDestroy(state->collision);
    *state = MapBloatState{};
}
