// The map: the world the player stands in. One map at a time lives in the
// game thread's map slot; the game loads it when the server sends the player
// into a map, updates and renders it each frame from the camera, and asks it
// for heights, rays, paths and surfaces.
//
// World axes: x and y on the ground, z grows downward (up is (0, 0, -1)).
#pragma once

#include <cstdint>

#include "base/rtl/array.h"
#include "engine/gr/grmodel.h"
#include "engine/gr/grtexcube.h"
#include "engine/map/mapvis.h"
#include "engine/map/path/path.h"
#include "engine/map/terrain/trnquery.h"
#include "engine/map/services/mspos.h"
#include "engine/map/services/msprogress.h"

struct MapMissionStart;

// ---------------------------------------------------------------------------
// The map object.

// Loads the named map (an archive pseudo path or a disk path; "(null)" is the
// default map) into the slot, replacing the map there; a map that cannot be
// loaded becomes the 6144 x 6144 default map. callback receives the progress.
bool MapLoad(const wchar_t filename[], FMsProgress callback, void* userValue);
void MapDestroy();
bool MapIsCreated();
unsigned MapGetId();
void MapSetId(unsigned id);

// Once a frame, in this order: the update with the camera (viewDirOut gets
// the unit direction from eye to target), then the render, which appends the
// map's models for the normal pass and answers whether the water shows.
void MapUpdate(float elapsed, const float eye[3], const float target[3], const float up[3], float viewDirOut[3]);
bool MapRender(float elapsed, TArray<HGrModel>* models, TArray<HGrModel>* extraModels, bool* clearOut,
               uint32_t* clearColorOut);
// The water's reflection pass: the caller's extra models may show in it.
void MapRenderReflection(float elapsed, unsigned extraCount, const HGrModel extraModels[]);
// The map once from another camera into the texture, or through the
// post-processing when there is none (the loading screen's backdrop); the
// map's camera is left as it was.
void MapRenderToTexture(const float eye[3], const float target[3], const float up[3], HGrTexture texture);
void MapCinematicBegin();
void MapCinematicEnd();

// Preferences, for the whole run: 0 the visibility debug display, 1 the
// reflections level (0-3), 2 the terrain texture quality, 3 high detail.
enum EMapPref {
    MAP_PREF_VIS_DEBUG = 0,
    MAP_PREF_REFLECTIONS = 1,
    MAP_PREF_TEX_QUALITY = 2,
    MAP_PREF_HIGH_DETAIL = 3,
};
unsigned MapPrefGet(unsigned pref);
void MapPrefSet(unsigned pref, unsigned value);
void MapSetTerrainBudget(unsigned budget);
void MapEnableTerrainUpdates(bool on);
void MapFlushTerrainTextures();
void MapApplyTerrainPrefs();

// Where the sound listener stands for a camera: at the eye, but in normal
// play no farther than 360 units from the target.
void MapListenerPosition(const float eye[3], const float target[3], bool cinematic, float listener[3]);

// ---------------------------------------------------------------------------
// Queries. Each needs a loaded map.

// The ground height (a z value) under a circle; false when none was found.
// A point outside the map is moved inside it, with a log line.
bool MapQueryAltitude(const MapPoint& point, float radius, float* altitudeOut, float normalOut[3]);
float MapQueryAltitudeSimple(const MapPoint& point, float radius);
float MapQueryTerrainAltitude(const MapPoint& point, float radius);
void MapQueryGroundNormal(const MapPoint& point, float radius, float normalOut[3]);
// The surface code under a point: a prop's (28, 40, 12) or the terrain tile
// type's bits 0x3c (4 when they are 0); 0 off the terrain.
unsigned MapQuerySurfaceType(const MapPoint& point);

// The first prop or terrain hit within 25000 units.
bool MapQueryRay(const float origin[3], const float direction[3], float pointOut[3], unsigned* planeOut);
bool MapQueryPropRay(const float origin[3], const float direction[3], float* distanceInOut, unsigned* indexOut);
bool MapQueryTerrainRay(const float origin[3], const float direction[3], float* distanceInOut);
// Whether the line is blocked by the sight solids of the flags' kinds (a
// radius above 0 thickens the line) and, with MAP_SIGHT_TERRAIN, the
// terrain; *fractionInOut gets where along the line (0..1) the nearest block lies.
const unsigned MAP_SIGHT_TERRAIN = 0x10;
bool MapQueryLineOfSight(const float from[3], const float to[3], unsigned flags, float* fractionInOut,
                         float radius);
// A sight id's placement takes the value (solids that wait for option 1 or 2).
void MapSightSetOption(uint32_t sightId, unsigned value);
// The sound system's occlusion asks the map through this; MapLoad installs it.
void MapInstallSoundSight();

void MapPathFind(const MapPoint& from, const MapPoint& to, float limit, unsigned maxCount, unsigned* countOut,
                 PathWaypoint* waypointsOut);
void MapPathWalkDirection(const MapPoint& from, const float move[2], unsigned flags, unsigned maxCount,
                          unsigned* countOut, PathWaypoint* waypointsOut);
float MapPathLength(const MapPoint& a, const MapPoint& b, float limit, bool direct);
float MapPathFindObstacle(const float start[2], const float movement[2], float moverRadius, const PathRect& bounds,
                          float obstacleCenter[2], float* obstacleRadius);
bool MapPathIsReachable(const MapPoint& point);
bool MapPathIsOnMap(const MapPoint& point);
bool MapPathIsEmpty();

// The gadget client's props by id; ids that name no prop are ignored.
struct PropsColor;
using FPropsVariant = void (*)(HGrTexture texture, uint32_t key, bool secondSlot);
void MapPropSetAnimation(unsigned id, int state);
void MapPropPlaySequence(unsigned id, int first, int second);
void MapPropSetColor(unsigned id, const PropsColor& color);
void MapPropSetVariant(unsigned id, uint32_t key, FPropsVariant callback);
// A passable layer's path plane lets walkers through; a layer without one is ignored.
void MapPropSetPathBlocking(unsigned id, int layer, bool passable);
const wchar_t* MapPropGetName(unsigned index);
void MapPropsDrawDebug();
// The path's debug walls and obstacles drawn in the colour (0xAARRGGBB); 0 off.
void MapPathDrawDebug(uint32_t colour);

// x0, y0, x1, y1.
void MapGetRect(float rectOut[4]);
const unsigned MAP_ELEMENTS = 2;  // 0 a terrain chunk, 1 a terrain tile
void MapGetElementSize(float sizeOut[2], unsigned element);

// The water's surface height, a z value.
float MapGetWaterHeight();
// The cube texture of the map's probe nearest a point (the map keeps it);
// the map's general cube map of a kind, a new handle or null (also without a map).
HGrTextureCube MapGetNearestCubeMap(const float point[3]);
HGrTextureCube MapGetCubeMapTexture(unsigned kind);
// The occluders' display switch: a log line in the client.
void MapOccludersDrawDebug();

// The terrain's vertex rectangle: (0, 0) to (tiles across + 1, tiles down + 1).
void MapGetTerrainInfo(TrnCoordRect* rectOut);
// Flag words per tile type, and RGB565 colours per tile texture.
const int32_t* MapGetTerrainTileTypeFlags(unsigned* countOut);
const uint16_t* MapGetTerrainTileTypes(unsigned* countOut);
// Cursors over the per-vertex heights or texture bytes of a vertex rectangle.
void MapTerrainTileHeightIter(TBlockGridIter<float>* iteratorOut, const TrnCoordRect& rect);
void MapTerrainTileTypeIter(TBlockGridIter<uint8_t>* iteratorOut, const TrnCoordRect& rect);
// TrnGetVertexRect on the map's terrain; outCentre and outSize may be null.
int MapGetTerrainVertexRect(const TrnRect& worldRect, unsigned alignment, TrnCoordRect* vertexRect,
                            TrnCoord* outCentre, TrnCoord* outSize);
// A new handle to the light texture of the chunk holding the tile, or null.
HGrTexture MapGetTerrainLight(TrnCoord tile);
// The ground's profile under the line (TrnQueryLine): 0 when the points are
// only its ends at height 0 (off the terrain, or no resident chunk crossed).
int MapQueryTerrainLine(const float from[2], const float to[2], TArray<TrnLinePoint>* verticesOut);
// Toggles a debug texture over the terrain: red where the path data reaches a tile.
void MapShowPathTileMap();

// ---------------------------------------------------------------------------
// The environment of the map in the slot.

// The values of the record tagged toTag replace those of the record tagged
// fromTag (the global values when none), faded in over seconds.
void MapEnvFade(uint32_t fromTag, uint32_t toTag, float seconds);
// The night show: four particle textures, a sky texture and a sound by file
// name, and the mode (0 or 1) of the burst colours.
void MapFireworksStart(const wchar_t texture0[], const wchar_t texture1[], const wchar_t texture2[],
                       const wchar_t texture3[], const wchar_t skyTexture[], const wchar_t sound[], unsigned mode);
void MapFireworksStop();
// Ambient colour, ambient intensity, sun colour, sun intensity and sun angle
// (floats as their bits): kind 0 the current values, 1 the global record's.
const unsigned MAP_SHADOW_INFO_VALUES = 5;
void MapGetShadowInfo(unsigned kind, uint32_t out[MAP_SHADOW_INFO_VALUES]);
// The light zone new models join: 0 the default, 1 and 2 the environment's zones.
void MapSelectLightZone(unsigned zone);
// The current water kind, 0..3.
unsigned MapGetWaterType();

unsigned MapGetMissionStartCount(unsigned type);
const MapMissionStart* MapGetMissionStart(unsigned type, unsigned index);
void MapGetMissionCamera(float eyeOut[3], float targetOut[3]);
