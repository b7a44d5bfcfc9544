// The map object and the loader's part table, shared by the map core's files.
#pragma once

#include <cstdint>

#include "base/rtl/array.h"
#include "engine/gr/grmodel.h"
#include "engine/map/mapdata.h"
#include "engine/map/mapoverlayint.h"
#include "engine/map/mapparams.h"

struct Environment;
struct MapCollision;
struct MapCubeMaps;
struct MapLights;
struct MapLocations;
struct MapOccluders;
struct MapShore;
struct MapSound;
struct MapVisData;
struct MapWater;
struct Path;
struct PathCollisionPoint;
struct PathEngine;
struct Props;
struct Sight;
struct Terrain;
struct Zones;

const uint32_t MAP_STATE_CAMERA_VALID = 0x1;
const uint32_t MAP_STATE_DEVICE_RESET = 0x2;
const uint32_t MAP_DRAW_OVERLAYS = 0x1;
const uint32_t MAP_DRAW_WATER = 0x2;

struct Map {
    EMapType type;
    MapParams params;
    MapLocations* locations;
    MapMission mission;
    Path* path;
    PathEngine* pathEngine;
    Props* props;
    Sight* sight;
    Terrain* terrain;
    MapCollision* collision;
    unsigned id;
    unsigned frame;
    float eye[3], target[3], up[3];
    unsigned cinematic;
    uint32_t state;
    MapCubeMaps* cubeMap;
    unsigned pathTileDebug;
    Environment* environment;
    MapLights* light;
    MapOverlayManager overlays;
    uint32_t drawFlags;
    TArray<HGrModel> renderModels{64};
    MapOccluders* occluders;
    MapShore* shore;
    MapSound* sound;
    MapVisData* visData;
    MapWater* water;
    Zones* zones;
};

// What the bloat hands from one part to the next.
struct MapBloatState {
    const wchar_t* filename;  // the guid is read under the file's own name
    MapParams params;
    Terrain* terrain;
    Props* props;
    Zones* zones;
    MapCollision* collision;
};

// A part's routines; any may be absent. filenames is the part's name list
// (names ending with an empty one), never null: a part without a
// Dependencies chunk gets an empty list.
struct MapChunkInfo {
    // False when the part cannot be made for this map (reported as missing).
    bool (*create)(Map* map, const float size[2], MsProgress* progress);
    void (*unload)(Map* map);
    bool (*load)(Map* map, const wchar_t filename[], unsigned dataLength, const void* data,
                 const wchar_t* filenames, MsProgress* progress);
    // Appends the part's chunk of stage 2 to out; true without appending
    // anything copies the source chunk unchanged.
    bool (*bloat)(MapBloatState* state, EMapStage stage, unsigned dataLength, const void* data,
                  const wchar_t* filenames, MsProgress* progress, TArray<uint8_t>* out);
    const char* name;
};

const unsigned MAP_PARTS = 23;
const MapChunkInfo& MapGetChunkInfo(unsigned part);
// Frees what the bloat state holds; complete tells the test hook below
// that every part bloated.
void MapBloatStateRelease(MapBloatState* state, bool complete);

// The routines of the parts on the props (mapprops.cpp).
bool MapPropsCreate(Map* map, const float size[2], MsProgress* progress);
void MapPropsUnload(Map* map);
bool MapPropsLoad(Map* map, const wchar_t filename[], unsigned dataLength, const void* data,
                  const wchar_t* filenames, MsProgress* progress);
bool MapPropsBloat(MapBloatState* state, EMapStage stage, unsigned dataLength, const void* data,
                   const wchar_t* filenames, MsProgress* progress, TArray<uint8_t>* out);
bool MapSightCreate(Map* map, const float size[2], MsProgress* progress);
void MapSightUnload(Map* map);
bool MapSightLoad(Map* map, const wchar_t filename[], unsigned dataLength, const void* data,
                  const wchar_t* filenames, MsProgress* progress);
bool MapSightBloat(MapBloatState* state, EMapStage stage, unsigned dataLength, const void* data,
                   const wchar_t* filenames, MsProgress* progress, TArray<uint8_t>* out);
bool MapSoundPartCreate(Map* map, const float size[2], MsProgress* progress);
void MapSoundPartUnload(Map* map);
bool MapSoundPartLoad(Map* map, const wchar_t filename[], unsigned dataLength, const void* data,
                      const wchar_t* filenames, MsProgress* progress);
// The props' walkable shapes and portal points in the path build's form (appended).
void MapPropsToPath(const Props* props, TArray<PathCollisionPoint>* points, TArray<float>* portalPoints);

// The map in the game thread's map slot, or null.
Map* MapGet();

// The environment's light on the terrain and the shores, once an update.
void MapLightParts(Map* map);
// The cube maps of the props and the terrain: a new reference of the texture
// of the map's probe nearest the point, as a model's texture slot takes it.
HGrTexture MapCubeMapHandle(const float point[3]);

// One step of the per-frame update or render, for the test's trace (maptest.h).
void MapTrace(const char step[]);
