// The map object: the map slot, loading, the per-frame update and render,
// cinematic mode and the map-wide preferences.
#include <cmath>
#include <cstring>

#include "base/rtl/log.h"
#include "base/rtl/prop.h"
#include "engine/event/event.h"
#include "engine/gr/grdevice.h"
#include "engine/gr/grrender.h"
#include "engine/gr/grxform.h"
#include "engine/map/environment/env.h"
#include "engine/map/map.h"
#include "engine/map/mapint.h"
#include "engine/map/maptest.h"
#include "engine/map/mapvis.h"
#include "engine/map/mapwater.h"
#include "engine/map/occluders/occludersapi.h"
#include "engine/map/path/path.h"
#include "engine/map/props/props.h"
#include "engine/map/shore/shrapi.h"
#include "engine/map/sound/soundapi.h"
#include "engine/map/terrain/terrain.h"
#include "engine/map/terrain/trnlod.h"
#include "engine/map/terrain/trnprefs.h"
#include "engine/map/terrain/trntexture.h"
#include "engine/map/zones/zones.h"
#include "engine/model/model.h"
#include "engine/services/postproc/postprocmanager.h"
#include "engine/sound/sndmain.h"

namespace {

const float DEFAULT_MAP_SIZE = 6144.0f;
const float LISTENER_REACH = 360.0f;
const float HIGH_DETAIL_LOD_SCALE = 10.0f;
const float NORMAL_LOD_SCALE = 1.0f;
const unsigned HIGH_DETAIL_TERRAIN = 2;
const unsigned NORMAL_DETAIL_TERRAIN = 1;
const unsigned HIGH_DETAIL_ZONES = 2;
const unsigned NORMAL_DETAIL_ZONES = 1;
const unsigned CINEMATIC_TERRAIN_BUDGET = 1;
const float HIGH_DETAIL_FOG_SCALE = 1.55f;

// Kept outside the Map object, so the settings outlast a change of map and can be made while none
// is loaded.
struct Prefs {
    unsigned visDebug = 0;
    // 0 reflects the sky alone, 1 adds the terrain, and 2 also adds props, ground cover and the
    // caller's extra models, each if the environment's flags ask for it. 3 adds them whatever the
    // flags say.
    unsigned reflections = 2;
    bool highDetail = false;
};
Prefs s_prefs;
FMapTrace s_trace;

// For calls that make no sense without a map. Those that must cope with an empty slot, such as
// MapDestroy and MapCinematicEnd, use MapGet and test for null.
Map* Need() {
    Map* map = MapGet();
    ASSERT_TEXT(map, "map");
    return map;
}

// Exact on purpose of MapUpdate's test: the smallest movement counts as a camera change, with no
// tolerance.
bool SameVector(const float a[3], const float b[3]) {
    return a[0] == b[0] && a[1] == b[1] && a[2] == b[2];
}

// The environment's water flags: what the reflection shows.
const uint32_t MAP_REFLECT_EXTRAS = 0x1, MAP_REFLECT_PROPS = 0x2, MAP_REFLECT_TERRAIN = 0x4;

// The occluders near the stored (unmirrored) eye go to the graphics layer's culling.
void SetOccluders(Map* map) {
    TArray<Coord3f> points(21);
    unsigned count;
    MapOccludersCollect(map->occluders, map->eye, &points, &count);
    // The collected points are one flat array; the cast regroups them as MAP_OCCLUDER_VERTICES
    // points for each occluder.
    GrTransformSetOccluders(count, (const Coord3f(*)[MAP_OCCLUDER_VERTICES])points.Ptr());
}

// The ground cover culls its cells against the visibility grids of both views.
ZnVisibility ZonesVisibility() {
    // The loops pass ground cover indices straight to the visibility grids, so both sides must
    // agree on the number of views and levels.
    static_assert(ZN_VIS_VIEWS == MAP_VIS_TYPES && ZN_VIS_LEVELS == MAP_VIS_MIP_LEVELS);
    ZnVisibility visibility;
    for (unsigned view = 0; view < ZN_VIS_VIEWS; ++view)
        for (unsigned level = 0; level < ZN_VIS_LEVELS; ++level)
            visibility.words[view][level] = MapVisGetLevelIndices(view, level, &visibility.ends[view][level]);
    return visibility;
}

}  // namespace

void MapSetTrace(FMapTrace trace) {
    s_trace = trace;
}

void MapTrace(const char step[]) {
    if (s_trace)
        s_trace(step);
}

Map* MapGet() {
    return (Map*)PropGet(PROP_SLOT_MAP);
}

// Succeeds even when the file cannot be loaded, because a default map then takes its place. A
// caller cannot tell the two apart from the result.
bool MapLoad(const wchar_t filename[], FMsProgress callback, void* userValue) {
    ASSERT_TEXT(filename, "filename");
    MapVisReset();
    MsProgress progress;
    MsProgressInit(&progress, callback, userValue);
    Map* map = MapLoadFile(filename, MAP_TYPE_CLIENT, &progress);
    if (!map) {
        if (!EventContextIsPlayback())
            LogPrintf(LOG_ERROR, "Creating default map");
        // The failed load may have advanced the progress already; it is rewound so that building
        // the default map reports from the start.
        MsProgressRewind(&progress);
        const float size[2] = {DEFAULT_MAP_SIZE, DEFAULT_MAP_SIZE};
        map = MapDataCreateDefault(MAP_TYPE_CLIENT, size, &progress);
        ASSERT_TEXT(map, "map");
    }
    // The old map goes once its replacement exists. Until then MapGet still returns the old one,
    // and both are in memory.
    if (Map* old = MapGet())
        MapDataDestroy(old);
    PropSet(PROP_SLOT_MAP, map);
    MapDataApplyOverbright(map);
    MapInstallSoundSight();
    return true;
}

// Does nothing when the slot is empty, so a second call is harmless. The slot is cleared last,
// which means that MapGet still finds the map while its parts are being torn down.
void MapDestroy() {
    Map* map = MapGet();
    if (!map)
        return;
    MapVisDebugRelease();
    SndStopAll(500);
    MapDataDestroy(map);
    PropSet(PROP_SLOT_MAP, nullptr);
}

bool MapIsCreated() {
    return MapGet() != nullptr;
}

unsigned MapGetId() {
    return Need()->id;
}

void MapSetId(unsigned id) {
    Need()->id = id;
    // The path part may be absent; when present it keeps its own copy of the id in step.
    if (Map* map = MapGet(); map->path)
        PathSetMapId(map->path, id);
}

// Puts the listener at the eye, unless the camera is further than LISTENER_REACH from its target;
// then it sits that far from the target on the line to the eye. With the eye at x = 0 and the
// target at x = 1000, it lands at x = 640. A zero distance takes the eye branch, so nothing is
// divided by zero.
void MapListenerPosition(const float eye[3], const float target[3], bool cinematic, float listener[3]) {
    const float d[3] = {target[0] - eye[0], target[1] - eye[1], target[2] - eye[2]};
    const float distance = std::sqrt(d[0] * d[0] + d[1] * d[1] + d[2] * d[2]);
    for (unsigned i = 0; i < 3; ++i)
        listener[i] = cinematic || distance <= LISTENER_REACH ? eye[i] : target[i] - d[i] / distance * LISTENER_REACH;
}

// Brings the map's parts up to date for a camera and stores that camera in the map. MapRender and
// MapRenderReflection take no camera and read the stored one, so this has to run before them.
void MapUpdate(float elapsed, const float eye[3], const float target[3], const float up[3], float viewDirOut[3]) {
    Map* map = Need();
    ++map->frame;
    MapSoundUpdate(map->sound, target);
    MapTrace("sound");
    const float d[3] = {target[0] - eye[0], target[1] - eye[1], target[2] - eye[2]};
    const float distance = std::sqrt(d[0] * d[0] + d[1] * d[1] + d[2] * d[2]);
    // With eye and target at the same point the direction is the zero vector rather than a
    // division by zero.
    for (unsigned i = 0; i < 3; ++i)
        viewDirOut[i] = distance > 0 ? d[i] / distance : 0;
    EnvUpdate(map->environment, map->water, elapsed, target, viewDirOut);
    MapTrace("environment");
    ShoreUpdate(map->shore, elapsed, MapWaterGetHeight(map->water), eye);
    MapTrace("shore");
    bool visibilityChanged, reflectionVisible;
    MapVisUpdate(eye[0], eye[1], eye[2], -EnvGetWaterLevel(map->environment), &visibilityChanged,
                 &reflectionVisible);
    MapTrace("visibility");
    // Decided anew in each update. This bit later switches the shore, the water surface and the
    // whole reflection pass.
    map->drawFlags = reflectionVisible ? map->drawFlags | MAP_DRAW_WATER : map->drawFlags & ~MAP_DRAW_WATER;
    // MapRenderToTexture clears this flag around its camera jumps. The first update after that
    // treats the whole map as visible instead of relying on the visibility just computed.
    if (!(map->state & MAP_STATE_CAMERA_VALID)) {
        MapVisSetAllVisible();
        MapTrace("all visible");
    }
    // Done once for a map. The flag is set even when there is no default device, so the reset is
    // not tried again later.
    if (!(map->state & MAP_STATE_DEVICE_RESET)) {
        if (GrDeviceGetDefault() >= 0)
            GrDeviceReset(nullptr);
        map->state |= MAP_STATE_DEVICE_RESET;
        MapTrace("device reset");
    }
    MapLightParts(map);
    MapTrace("lighting");
    // The condition covers both tests: 0 is passed when the camera was already valid and the
    // visibility changed, otherwise 1. It reads the valid flag before the end of this function
    // sets it.
    TrnUpdate(map->terrain, eye, target, (map->state & MAP_STATE_CAMERA_VALID) && visibilityChanged ? 0 : 1);
    MapTrace("terrain");
    PropsUpdateVisibility(map->props, eye, target, EnvGetViewDistance(map->environment), nullptr, nullptr);
    MapTrace("props");
    // Taken after MapVisUpdate and the possible MapVisSetAllVisible, so the ground cover culls
    // against this update's grids.
    const ZnVisibility zonesVisibility = ZonesVisibility();
    ZnUpdate(map->zones, eye, target, &zonesVisibility);
    MapTrace("ground cover");
    float listener[3];
    MapListenerPosition(eye, target, map->cinematic != 0, listener);
    SndSetListener({listener[0], listener[1], listener[2]}, {viewDirOut[0], viewDirOut[1], viewDirOut[2]});
    SndUpdate();
    MapTrace("listener");
    // map->eye, target and up still hold the previous camera here. The overlays are told of a move
    // before the new one is copied over it.
    if (!SameVector(eye, map->eye) || !SameVector(target, map->target) || !SameVector(up, map->up)) {
        MapOverlayManagerCameraMoved(&map->overlays);
        MapTrace("overlays");
        memcpy(map->eye, eye, sizeof(map->eye));
        memcpy(map->target, target, sizeof(map->target));
        memcpy(map->up, up, sizeof(map->up));
    }
    // Set last, because the visibility and terrain steps above need to know whether the previous
    // camera was valid.
    map->state |= MAP_STATE_CAMERA_VALID;
    if (s_prefs.visDebug) {
        MapVisDebugBuild();
        MapTrace("visibility debug");
    }
}

// Appends the scene for the stored camera to models and returns whether water is drawn. The order
// matters: world models get their camera first, then the view is swapped for the sky pass and
// restored. extraModels may be null.
bool MapRender(float elapsed, TArray<HGrModel>* models, TArray<HGrModel>* extraModels, bool* clearOut,
               uint32_t* clearColorOut) {
    ASSERT_TEXT(models, "models");
    ASSERT_TEXT(!clearOut || clearColorOut, "!clear || clearColor");
    Map* map = Need();
    PropsUpdate(map->props, false, elapsed, (int)map->frame, models, extraModels);
    MapTrace("props");
    ZnGetRenderModels(map->zones, 0, elapsed, EnvGetWindSway(map->environment), (int)map->frame, models);
    MapTrace("ground cover");
    if (map->drawFlags & MAP_DRAW_OVERLAYS) {
        MapOverlayManagerRender(map, elapsed, models);
        MapTrace("overlays");
    }
    TrnGetRenderModels(map->terrain, 0, models);
    MapTrace("terrain");
    if (map->drawFlags & MAP_DRAW_WATER) {
        ShoreRender(map->shore, models);
        MapTrace("shore");
    }
    if (s_prefs.visDebug) {
        MapVisDebugRenderBoxes(models);
        MapTrace("visibility boxes");
    }
    if (map->path)
        PathCollectDebugModel(map->path, models);
    MapOccludersDebugRender(map->occluders, models);
    SetOccluders(map);
    MapTrace("occluders");
    // Has to come before the view is replaced below, or the world's models would be given the
    // sky's camera.
    GrModelSetCameraArray(models->Count(), models->Ptr());
    if (extraModels && extraModels->Count())
        GrModelSetCameraArray(extraModels->Count(), extraModels->Ptr());
    // The sky pass: the camera moved to the origin in x and y, so that the
    // sky and the water disc follow it; both are lit by the sun's zone.
    GrTransformPush(GR_TRANSFORM_VIEW);
    GrTransformIdentity(GR_TRANSFORM_VIEW);
    // Subtracting the eye from the target in x and y keeps the viewing direction. Eye (300, -200,
    // -100) and target (-1000, -200, -700) become (0, 0, -100) and (-1300, 0, -700): the
    // difference is (-1300, 0, -600) both times. The height stays as it is.
    GrTransformLookAt(GR_TRANSFORM_VIEW, {0, 0, map->eye[2]},
                      {map->target[0] - map->eye[0], map->target[1] - map->eye[1], map->target[2]},
                      {map->up[0], map->up[1], map->up[2]});
    // An index, not a pointer, since the appends that follow may move the array.
    const unsigned skyFirst = models->Count();
    EnvRender(map->environment, map->eye, models);
    MapTrace("sky");
    if (map->drawFlags & MAP_DRAW_WATER) {
        MapWaterRender(map->water, models);
        MapTrace("water");
    }
    const unsigned skyCount = models->Count() - skyFirst;
    GrModelSetCameraArray(skyCount, models->Ptr() + skyFirst);
    // The light zone is chosen by a selection in the environment, so zone 2 is selected just for
    // the sky and water models and zone 0 put back afterwards.
    EnvSelectLightZone(map->environment, 2);
    GrModelSetCurrentLightZone(skyCount, models->Ptr() + skyFirst);
    EnvSelectLightZone(map->environment, 0);
    GrTransformPop(GR_TRANSFORM_VIEW, 1);
    if (s_prefs.visDebug) {
        // Added after skyCount was taken, so the debug image gets neither the sky's camera nor its
        // light zone.
        MapVisDebugRenderImage(models);
        MapTrace("visibility image");
    }
    const bool water = (map->drawFlags & MAP_DRAW_WATER) != 0;
    if (clearOut) {
        *clearOut = water;
        // Without water the colour is left untouched, and callers that need one must set it
        // beforehand, as MapRenderToTexture does.
        if (water)
            *clearColorOut = 0xFF000000u | EnvGetFogColor(map->environment);
    }
    return water;
}

// The water's reflection pass: the scene mirrored in the water plane, as much
// of it as the environment's water flags and the reflections preference ask,
// drawn into the water's reflection target.
void MapRenderReflection(float elapsed, unsigned extraCount, const HGrModel extraModels[]) {
    Map* map = Need();
    if (!(map->drawFlags & MAP_DRAW_WATER) || !EnvGetWaterReflects(map->environment))
        return;
    const uint32_t flags = EnvGetWaterFlags(map->environment);
    const unsigned level = s_prefs.reflections;
    GrTransformPush(GR_TRANSFORM_VIEW);
    const float h = MapWaterGetHeight(map->water);
    // Mirroring in the plane z = h maps z to 2h - z. With h = -20 an eye at z = -300 goes to 260,
    // which is 280 from the plane on either side.
    const Coord3f eye = {map->eye[0], map->eye[1], 2 * h - map->eye[2]};
    const Coord3f target = {map->target[0], map->target[1], 2 * h - map->target[2]};
    const Coord3f up = {0, 0, -1};
    GrTransformIdentity(GR_TRANSFORM_VIEW);
    GrTransformLookAt(GR_TRANSFORM_VIEW, eye, target, up);
    Coord3f ray = target - eye;
    const float length = std::sqrt(Dot(ray, ray));
    // A zero-length ray cannot be normalised, so a fixed direction stands in.
    ray = length > 0 ? ray * (1 / length) : Coord3f{0, 0, 1};
    ModelSetViewPoint(eye, ray);
    TArray<HGrModel>& models = map->renderModels;
    // renderModels is a scratch list shared with MapRenderToTexture. Both expect it empty on entry
    // and empty it again before they finish.
    ASSERT_TEXT(!models.Count(), "!map->renderModels.Count()");
    if (level >= 2) {
        if (extraCount && ((flags & MAP_REFLECT_EXTRAS) || level == 3))
            models.Append(extraModels, extraCount);
        if ((flags & MAP_REFLECT_PROPS) || level == 3) {
            PropsUpdate(map->props, true, elapsed, (int)map->frame, &models, nullptr);
            MapTrace("props");
            ZnGetRenderModels(map->zones, 1, elapsed, EnvGetWindSway(map->environment), (int)map->frame, &models);
            MapTrace("ground cover");
        }
    }
    if (level >= 1 && ((flags & MAP_REFLECT_TERRAIN) || level == 3)) {
        TrnGetRenderModels(map->terrain, 1, &models);
        MapTrace("terrain");
    }
    SetOccluders(map);
    // The scene's models take the mirrored camera now; the view set next is for the sky and is
    // applied just to the models from skyFirst on.
    GrModelSetCameraArray(models.Count(), models.Ptr());
    GrTransformIdentity(GR_TRANSFORM_VIEW);
    GrTransformLookAt(GR_TRANSFORM_VIEW, {0, 0, 2 * h - map->eye[2]},
                      {map->target[0] - map->eye[0], map->target[1] - map->eye[1], 2 * h - map->target[2]}, up);
    const unsigned skyFirst = models.Count();
    EnvRender(map->environment, map->eye, &models);
    MapTrace("sky");
    GrModelSetCameraArray(models.Count() - skyFirst, models.Ptr() + skyFirst);
    // Gets the complete list, scene and sky together, and has to run before the list is emptied.
    MapWaterRenderReflection(map->water, models.Count(), models.Ptr());
    models.Trunc(0);
    GrTransformPop(GR_TRANSFORM_VIEW, 1);
    MapTrace("reflection");
}

// Draws the map from another camera, into the texture or, when that is null, through
// post-processing. It does so by moving the map's own camera with MapUpdate and moving it back at
// the end. Both updates pass no elapsed time, but map->frame still advances by two.
void MapRenderToTexture(const float eye[3], const float target[3], const float up[3], HGrTexture texture) {
    Map* map = Need();
    float saved[3][3];
    memcpy(saved[0], map->eye, sizeof(saved[0]));
    memcpy(saved[1], map->target, sizeof(saved[1]));
    memcpy(saved[2], map->up, sizeof(saved[2]));
    // The new camera has nothing to do with the last one, so the coming MapUpdate must start from
    // everything visible. The same is done before the return to the saved camera.
    map->state &= ~MAP_STATE_CAMERA_VALID;
    ASSERT_TEXT(!map->renderModels.Count(), "!map->renderModels.Count()");
    float viewDir[3];
    MapUpdate(0, eye, target, up, viewDir);
    ModelPushReflectionPass(true);
    ModelPushOffscreen(true);
    MapRenderReflection(0, 0, nullptr);
    // The reflection pass may have left the view point at the mirrored eye; the main picture needs
    // the real one.
    ModelSetViewPoint({eye[0], eye[1], eye[2]}, {viewDir[0], viewDir[1], viewDir[2]});
    // Saved after MapUpdate, which may have changed the water bit, so that restoring it brings
    // back just the overlays bit.
    const uint32_t drawFlags = map->drawFlags;
    map->drawFlags &= ~MAP_DRAW_OVERLAYS;
    bool clear = false;
    uint32_t colour = 0xFF000000u | EnvGetFogColor(map->environment);
    MapRender(0, &map->renderModels, nullptr, &clear, &colour);
    map->drawFlags = drawFlags;
    ModelPushReflectionPass(false);
    ModelPushOffscreen(false);
    if (texture) {
        GrDeviceSetRenderTarget(nullptr, texture, true);
        GrDeviceClear(nullptr, GR_CLEAR_TARGET | GR_CLEAR_DEPTH, &colour);
        GrDeviceRender(nullptr, map->renderModels.Count(), map->renderModels.Ptr(), 0);
        GrDeviceFlush(nullptr);
        GrDeviceSetRenderTarget(nullptr, nullptr, true);
    } else {
        PostProcRender(map->renderModels, nullptr, clear, &colour);
    }
    map->state &= ~MAP_STATE_CAMERA_VALID;
    map->renderModels.Trunc(0);
    MapUpdate(0, saved[0], saved[1], saved[2], viewDir);
}

// Setting map->cinematic also makes MapUpdate keep the listener at the eye, whatever the distance
// to the target.
void MapCinematicBegin() {
    Map* map = Need();
    map->cinematic = 1;
    TrnSetBudget(map->terrain, CINEMATIC_TERRAIN_BUDGET);
    PropsEnableFade(false);
    MapSoundEnable(map->sound, false, true);
    ZnSetOcclusionFade(map->zones, false);
}

// Accepts an empty slot, so a sequence may end after its map was destroyed. It sets fixed values
// instead of earlier ones: a budget from MapSetTerrainBudget is replaced by 0, and terrain updates
// are switched on even if they were off before.
void MapCinematicEnd() {
    Map* map = MapGet();
    if (!map)
        return;
    map->cinematic = 0;
    TrnSetBudget(map->terrain, 0);
    TrnEnableUpdates(map->terrain, 1);
    PropsEnableFade(true);
    MapSoundEnable(map->sound, true, true);
    ZnSetOcclusionFade(map->zones, true);
}

unsigned MapPrefGet(unsigned pref) {
    switch (pref) {
        case MAP_PREF_VIS_DEBUG:
            return s_prefs.visDebug;
        case MAP_PREF_REFLECTIONS:
            return s_prefs.reflections;
        case MAP_PREF_TEX_QUALITY:
            return TrnPrefsGet(TRN_PREF_TEX_QUALITY);
        default:
            ASSERT_TEXT(false, "No valid case for switch variable 'pref'");
            return 0;
    }
}

// Works without a map. Unknown preferences are ignored here, whereas MapPrefGet asserts on them.
void MapPrefSet(unsigned pref, unsigned value) {
    Map* map = MapGet();
    switch (pref) {
        case MAP_PREF_VIS_DEBUG:
            s_prefs.visDebug = value;
            break;
        case MAP_PREF_REFLECTIONS:
            s_prefs.reflections = value;
            TrnPrefsSet(TRN_PREF_REFLECTIONS, value);
            break;
        case MAP_PREF_TEX_QUALITY:
            TrnPrefsSet(TRN_PREF_TEX_QUALITY, value);
            break;
        case MAP_PREF_HIGH_DETAIL: {
            const bool on = value != 0;
            // Setting the same value again must do nothing: the Model calls below are pushes, with
            // false undoing true, and a repeat would unbalance them.
            if (on == s_prefs.highDetail)
                break;
            s_prefs.highDetail = on;
            EnvSetFogScale(on ? HIGH_DETAIL_FOG_SCALE : 1.0f);
            PropsSetDetail(on ? HIGH_DETAIL_TERRAIN : NORMAL_DETAIL_TERRAIN);
            TrnSetDetail(on ? HIGH_DETAIL_TERRAIN : NORMAL_DETAIL_TERRAIN);
            ZnSetDetail(on ? HIGH_DETAIL_ZONES : NORMAL_DETAIL_ZONES);
            TrnChunkLodSetScale(map ? map->terrain : nullptr, on ? HIGH_DETAIL_LOD_SCALE : NORMAL_LOD_SCALE);
            ModelPushHighDetail(on);
            ModelPushReflectionPass(on);
            break;
        }
        default:
            break;
    }
}

void MapSetTerrainBudget(unsigned budget) {
    TrnSetBudget(Need()->terrain, budget);
}

void MapEnableTerrainUpdates(bool on) {
    TrnEnableUpdates(Need()->terrain, on);
}

void MapFlushTerrainTextures() {
    TrnFlushTextures(Need()->terrain);
}

// Unlike the terrain calls above, this one may be made with no map loaded and then does nothing.
void MapApplyTerrainPrefs() {
    if (Map* map = MapGet())
        TrnPrefsApply(map->terrain);
}
