// The environment object: creation from defaults or the chunk, set-up, the
// per-frame update that hands the blended values on, the sky pass's models,
// the light zones and the accessors of the applied values.
#include <cmath>
#include <cstddef>
#include <cstring>

#include "base/os/win32/core/ederror.h"
#include "base/rtl/rtlmath.h"
#include "engine/gr/grdevice.h"
#include "engine/gr/grmatprog.h"
#include "engine/map/environment/envint.h"
#include "engine/model/model.h"
#include "engine/services/postproc/postprocmanager.h"

namespace {

const unsigned REGION_CELL_TILES = 16;
const float MIN_FOG_SCALE = 0.1f;
const float SWAY_PER_SPEED = 1.0f / 800;

float s_fogScale = 1.0f;
// One clock for all environments: it is not reset when a map is left, so the gusts of the next one
// go on from the same phase.
float s_windClock = 0.0f;
const EnvWaterProcs* s_waterProcs;

void SetDeviceFog(const EnvFogValues& fog, float scale) {
    if (!GrDeviceExists())
        return;
    const uint32_t color = fog.color | 0xFF000000u;
    // Only the far end is scaled: fog from 100 to 1000 at a scale of 0.5 runs from 100 to 500. The
    // haze takes no scale at all.
    GrDeviceSetFog(nullptr, &color, fog.fogStart, fog.fogEnd * scale);
}

void SetDeviceHaze(const EnvFogValues& fog) {
    if (!GrDeviceExists())
        return;
    GrDeviceSetHaze(nullptr, -fog.hazeStart, -fog.hazeEnd);
}

bool SameFog(const EnvFogValues& a, const EnvFogValues& b) {
    return a.color == b.color && a.fogStart == b.fogStart && a.fogEnd == b.fogEnd;
}

bool SameWind(const EnvWindValues& a, const EnvWindValues& b) {
    return a.azimuth == b.azimuth && a.elevation == b.elevation && a.gust == b.gust && a.speed == b.speed;
}

void NormalizeFast(float v[3]) {
    MathVec3NormalizeFast(v, v);
}

// The base direction of the wind, and the wind itself with its gusts.
void UpdateWind(Environment* env, float elapsed, const EnvWindValues& wind) {
    const float t = s_windClock += elapsed;
    float g[3] = {std::sin(2.223f * t), std::sin(3.223f * t + 0.1243123f), 0};
    NormalizeFast(g);
    const float cosElevation = std::cos(wind.elevation);
    // The direction kept in the environment is the one without gusts. The clouds and the water
    // layers follow it steadily, while the models get the gusting wind computed below.
    float* d = env->windDirection;
    d[0] = std::cos(wind.azimuth) * cosElevation;
    d[1] = std::sin(wind.azimuth) * cosElevation;
    d[2] = std::sin(wind.elevation);
    float v[3];
    // Gust moves the direction from the base (0) towards the swinging vector g (1): at 0.25 a
    // component of 1 against a g of 0 becomes 0.75. The mix is shorter than a unit vector, so it
    // is normalized again before speed gives it its length.
    for (unsigned i = 0; i < 3; ++i)
        v[i] = d[i] + wind.gust * (g[i] - d[i]);
    NormalizeFast(v);
    ModelSetWind({v[0] * wind.speed, v[1] * wind.speed, v[2] * wind.speed});
}

void UpdateWater(Environment* env, MapWater* water, float elapsed, const float target[3], const EnvValues& result) {
    const EnvWaterProcs* procs = s_waterProcs;
    if (!procs || !water)
        return;
    const EnvWaterValues& w = result.water;
    // The applied values are still those of the last frame here, because EnvUpdate replaces them
    // only at its end. The file calls are thus made on a change of name and not each frame.
    if (w.pattern != env->applied.water.pattern)
        procs->setPatternFile(water, w.pattern ? w.pattern : L"");
    if (w.perturbation != env->applied.water.perturbation)
        procs->setPerturbationFile(water, w.perturbation ? w.perturbation : L"");
    // Elevation is dropped and the rest brought back to unit length, so a steeply falling wind
    // gives the layers the same length of direction as a level one.
    float direction[2] = {env->windDirection[0], env->windDirection[1]};
    MathVec2NormalizeFast(direction, direction);
    const MapWaterParams params = {w.level,          ENV_FAR_DIST,
                                   w.amplitude,      w.noiseScale,
                                   w.secondScale,    w.noiseSpeed,
                                   w.patternScale,   w.patternSpeed,
                                   w.fresnel,        w.specularIntensity,
                                   w.specularSpread, {direction[0], direction[1]},
                                   w.absorption,     w.color};
    const uint32_t sun = result.light.sunColor;
    const float intensity = result.light.sunIntensity;
    // The bytes come out blue first, as the frame call wants them: a sun colour of 0x00FF8040 at
    // intensity 0.5 gives 32, 64 and 127.5 before the conversion.
    const float highlight[3] = {(float)(sun & 0xFF) * intensity, (float)(sun >> 8 & 0xFF) * intensity,
                                (float)(sun >> 16 & 0xFF) * intensity};
    const uint32_t color = EnvColorFromFloats(highlight);
    const uint8_t bytes[3] = {(uint8_t)color, (uint8_t)(color >> 8), (uint8_t)(color >> 16)};
    // Starts as false so that water which leaves the flag alone counts as having no reflection.
    bool reflects = false;
    procs->frame(water, elapsed, target, env->lights.sunDirection, bytes, params, &reflects);
    env->waterReflects = reflects;
}

void LightWords(const EnvLightValues& light, uint32_t out[ENV_LIGHT_VALUES]) {
    out[0] = light.ambientColor;
    out[1] = MathFloatBits(light.ambientIntensity);
    out[2] = light.sunColor;
    out[3] = MathFloatBits(light.sunIntensity);
    out[4] = MathFloatBits(light.sunAngle);
}

}  // namespace

bool EnvDeviceTakes(HGrMaterial material) {
    // Without a device there is nothing to validate against, and the material is accepted.
    return !GrDeviceExists() || GrDeviceValidateMaterial(nullptr, material);
}

void EnvSetWaterProcs(const EnvWaterProcs* procs) {
    s_waterProcs = procs;
}

const EnvWaterProcs* EnvGetWaterProcs() {
    return s_waterProcs;
}

Environment* EnvConstruct() {
    Environment* env = new Environment();
    SkyConstruct(&env->sky);
    env->global.values = EnvDefaultValues();
    // Index -1 stands for the global record wherever records are named by number, as in
    // EnvRecordAt and the selections of EnvBlend. Regions get their place in envArray from
    // EnvSetup.
    env->global.index = -1;
    return env;
}

void EnvFree(Environment* env) {
    // The loop takes the head again each time, so it relies on the delete to take the fade off the
    // list. Tags are unlinked by hand below.
    while (EnvFadeState* fade = env->fades.Head())
        delete fade;
    while (EnvTag* tag = env->tags.Head()) {
        env->tags.Unlink(tag);
        delete tag;
    }
    // The partition's links lie inside the records themselves, so it has to let go of them before
    // the records are deleted.
    env->regions.Clear();
    EnvRecordRelease(&env->global.values);
    for (EnvRecord* record : env->envArray) {
        EnvRecordRelease(&record->values);
        delete record;
    }
    env->envArray.Clear();
    env->regions.Destroy();
    SkyDestroy(&env->sky);
    EnvLightsDestroy(&env->lights);
    CloudDestroy(&env->clouds);
    delete env;
}

const EnvRecord& EnvRecordAt(const Environment* env, int index) {
    return index < 0 ? env->global : *env->envArray[(unsigned)index];
}

void EnvSetup(Environment* env, const float rect[4], Terrain* terrain, MapWater* water) {
    memcpy(env->rect, rect, sizeof(env->rect));
    env->windDirection[0] = 1;
    env->windDirection[1] = env->windDirection[2] = 0;
    // The global values count as applied from the start. The fog, haze and water files set at the
    // end of this function match them, so the first EnvUpdate has only differences to send.
    env->applied = env->global.values;
    env->appliedFogScale = s_fogScale;
    env->waterReflects = 0;
    EnvLightsCreate(&env->lights, rect, env->global.values.light);
    env->clouds.env = env;
    env->sky.env = env;
    env->sky.farDist = ENV_FAR_DIST;
    if (terrain)
        CloudRebuildAlphaTextures(&env->clouds, terrain);
    // The partition finds its links at this byte offset within a record, so the offset has to be
    // set before the first insert.
    env->regions.m_entryPosition = (int)offsetof(EnvRecord, partition);
    env->regions.m_queryCounter = 0;
    env->regions.Create(rect, REGION_CELL_TILES);
    for (unsigned i = 0; i < env->envArray.Count(); ++i) {
        EnvRecord* record = env->envArray[i];
        // The record stores the radius squared: an outerSq of 90000 goes in as 300. Polygon
        // regions are entered by a circle too, so a query finds them through centre and outerSq
        // and not through their points.
        env->regions.InsertCircle(record, record->values.centre, std::sqrt(record->values.outerSq));
        // The index must stay equal to the record's place in envArray, since EnvRecordAt turns it
        // back into the record.
        record->index = (int)i;
    }
    const EnvValues& global = env->global.values;
    if (s_waterProcs && water) {
        if (global.water.pattern)
            s_waterProcs->setPatternFile(water, global.water.pattern);
        if (global.water.perturbation)
            s_waterProcs->setPerturbationFile(water, global.water.perturbation);
    }
    SetDeviceFog(global.fog, env->appliedFogScale);
    SetDeviceHaze(global.fog);
    env->fogDevice = GrDeviceGetMark().serial;
}

Environment* EnvCreateDefault(const float rect[4]) {
    Environment* env = EnvConstruct();
    env->global.tag = nullptr;
    EnvSetup(env, rect, nullptr, nullptr);
    return env;
}

Environment* EnvLoad(const float rect[4], unsigned bytes, const void* data, const wchar_t* names, Terrain* terrain,
                     MapWater* water) {
    Environment* env = EnvImport(bytes, data, names);
    if (env)
        EnvSetup(env, rect, terrain, water);
    return env;
}

void EnvDestroy(Environment* env) {
    ASSERT(env);
    // EnvFree does not touch the fireworks, so they are stopped while the environment they changed
    // still exists.
    EnvFireworksStop(env);
    EnvFree(env);
    if (GrDeviceExists()) {
        const uint32_t black = 0;
        GrDeviceSetFog(nullptr, &black, 0, 0);
        GrDeviceSetHaze(nullptr, 0, 0);
    }
    PostProcReset();
}

void EnvUpdate(Environment* env, MapWater* water, float elapsed, const float target[3], const float view[3]) {
    ASSERT(env);
    // The show and the fades both act on the values of the records, so they run before the blend
    // reads them. After it, their changes would be seen a frame late.
    if (env->fireworks)
        FireworksUpdate(env->fireworks, elapsed, target, view);
    EnvFadeStep(env, elapsed);
    EnvValues result;
    EnvBlend(env, target, &result);
    // A reference to last frame's values, not a copy: the fog, wind, light and water steps below
    // compare with it or start from it, so env->applied must not be written before they are done.
    const EnvValues& applied = env->applied;

    PostProcSetBloom(result.post.bloom, 0);
    PostProcSetTint(result.post.tintAmount, &result.post.tintColor, result.post.saturation);
    PostProcUpdate(elapsed);

    // A device made since the last frame (made again, or another made the
    // default) starts without fog: it is given the values whatever changed.
    const float scale = s_fogScale;
    const unsigned device = GrDeviceGetMark().serial;
    const bool newDevice = device != env->fogDevice;
    if (newDevice || scale != env->appliedFogScale || !SameFog(result.fog, applied.fog))
        SetDeviceFog(result.fog, scale);
    if (newDevice || result.fog.hazeStart != applied.fog.hazeStart || result.fog.hazeEnd != applied.fog.hazeEnd)
        SetDeviceHaze(result.fog);
    env->fogDevice = device;

    if (result.wind.gust > 0 || !SameWind(result.wind, applied.wind))
        UpdateWind(env, elapsed, result.wind);

    // The order matters from here: the clouds take the wind direction set just above, and the
    // water, last, reads both that direction and the sun direction held by the lights.
    CloudUpdate(&env->clouds, elapsed, env->windDirection);
    EnvLightsUpdate(&env->lights, view, applied.light, result.light);
    SkyUpdate(&env->sky, elapsed, env, result);
    UpdateWater(env, water, elapsed, target, result);

    // Only now does this frame become the applied one, which the accessors and EnvRender read
    // until the next update.
    env->applied = result;
    env->appliedFogScale = scale;
}

void EnvRender(Environment* env, const float eye[3], TArray<HGrModel>* list) {
    ASSERT(env);
    CloudRender(&env->clouds, eye, list);
    SkyRender(&env->sky, env->applied.sky, list);
    if (env->fireworks)
        FireworksRender(env->fireworks, list);
}

void EnvSelectLightZone(Environment* env, unsigned zone) {
    switch (zone) {
    case 0:
        GrLightZoneResetCurrent();
        break;
    case 1:
        GrLightZoneSetCurrent(env->lights.zone1);
        break;
    case 2:
        GrLightZoneSetCurrent(env->lights.zone2);
        break;
    default:
        ASSERT_TEXT(false, "No valid case for switch variable 'zone'");
    }
}

float EnvGetWaterLevel(const Environment* env) {
    return env->applied.water.level;
}

uint32_t EnvGetWaterKind(const Environment* env) {
    return env->applied.water.kind;
}

uint32_t EnvGetWaterFlags(const Environment* env) {
    return env->applied.water.flags;
}

uint32_t EnvGetWaterReflects(const Environment* env) {
    return env->waterReflects;
}

uint32_t EnvGetFogColor(const Environment* env) {
    return env->applied.fog.color;
}

float EnvGetWindSway(const Environment* env) {
    // A wind speed of 400 gives a sway of 0.5.
    return env->applied.wind.speed * SWAY_PER_SPEED;
}

float EnvGetViewDistance(const Environment* env) {
    const float scale = s_fogScale;
    // Above 1 the scale gets an extra half: a fog end of 10000 gives 5000 at scale 0.5, 10000 at 1
    // and 25000 at 2. The scale is the one set last, even if no update has applied it to the
    // device yet.
    return env->applied.fog.fogEnd * (scale <= 1 ? scale : scale + 0.5f);
}

void EnvGetLight(const Environment* env, uint32_t out[ENV_LIGHT_VALUES]) {
    LightWords(env->applied.light, out);
}

void EnvGetGlobalLight(const Environment* env, uint32_t out[ENV_LIGHT_VALUES]) {
    LightWords(env->global.values.light, out);
}

void EnvGetSunDirection(const Environment* env, float out[3]) {
    memcpy(out, env->lights.sunDirection, sizeof(env->lights.sunDirection));
}

void EnvSetFogScale(float scale) {
    // Zero and negative scales become 0.1. The device sees the new scale at the next EnvUpdate,
    // which compares it with appliedFogScale.
    s_fogScale = MathMax(scale, MIN_FOG_SCALE);
}

float EnvGetFogScale() {
    return s_fogScale;
}
