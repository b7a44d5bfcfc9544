// The environment: the look of the open air. A map carries global values and
// regions (circles and polygons on the ground) with their own values for some
// of eight groups: cloud layers, post-processing, fog and haze, light, an
// extra name, sky, water and wind. Each frame the regions around the camera's
// target blend with the global values by weight, and the result drives the
// device's fog and haze, the post-processing, the models' wind, the water,
// the sun and zone lights, the sky domes and the cloud layers. Game thread only.
//
// Colours are 0x00RRGGBB words (three bytes blue, green, red) unless stated.
#pragma once

#include <cstdint>

#include "base/rtl/array.h"
#include "engine/gr/grmodel.h"

struct Environment;
struct MapWater;
struct Terrain;

// ---------------------------------------------------------------------------
// The water the environment drives. It lives in the map core, above this
// module: the map installs its calls while its statics initialise, and
// without them the environment drives no water.

// What the environment gives the water each frame.
struct MapWaterParams {
    float level;  // height of the water above zero
    float radius;
    float amplitude;  // of the waves
    float noiseScale;
    float secondScale;  // of the second set of layers
    float noiseSpeed;
    float patternScale;
    float patternSpeed;
    float fresnel;
    float specularIntensity;
    float specularSpread;
    float direction[2];   // the wind's, unit length in x and y: where the layers scroll
    uint32_t absorption;  // 0xAARRGGBB
    uint32_t color;       // 0xAARRGGBB
};

struct EnvWaterProcs {
    // An empty name when there is none.
    void (*setPatternFile)(MapWater* water, const wchar_t name[]);
    void (*setPerturbationFile)(MapWater* water, const wchar_t name[]);
    // point: the camera's target; sunDirection: the sun light's; highlight:
    // the colour of the sun's highlight (blue, green, red). *reflect: whether
    // the water keeps a reflection to draw.
    void (*frame)(MapWater* water, float elapsed, const float point[3], const float sunDirection[3],
                  const uint8_t highlight[3], const MapWaterParams& params, bool* reflect);
};
// Null uninstalls. The procs are kept by pointer.
void EnvSetWaterProcs(const EnvWaterProcs* procs);

// ---------------------------------------------------------------------------
// Creation. rect is the map rectangle (x0, y0, x1, y1); terrain and water may be null.

Environment* EnvCreateDefault(const float rect[4]);
// From the map's environment chunk and the part's file names (names ending
// with an empty one); null, with a log line, when the chunk is refused.
Environment* EnvLoad(const float rect[4], unsigned bytes, const void* data, const wchar_t* names, Terrain* terrain,
                     MapWater* water);
// Also sets the device fog and haze to nothing and resets the post-processing.
void EnvDestroy(Environment* env);

// ---------------------------------------------------------------------------
// Each frame.

// target: the camera's target point; view: the unit direction from the camera to it.
void EnvUpdate(Environment* env, MapWater* water, float elapsed, const float target[3], const float view[3]);
// Appends the cloud layers, the sky models and the fireworks for the sky
// pass, which draws them around x = y = 0. eye: the camera the map stored.
void EnvRender(Environment* env, const float eye[3], TArray<HGrModel>* list);

// ---------------------------------------------------------------------------
// Game code.

// The values of the record tagged `to` take the place of those of the record
// tagged `from` (the global record when no such tag names a region), faded in
// over seconds (at once for 0 or less). An unknown `to` tag is logged and ignored.
void EnvFade(Environment* env, uint32_t fromTag, uint32_t toTag, float seconds);

// The night show over the map: the global values turn to night values until
// it stops. Names are file names (null or empty for none); mode 0 or 1 picks
// the burst colours. A second start while one runs does nothing.
void EnvFireworksStart(Environment* env, const wchar_t texture0[], const wchar_t texture1[], const wchar_t texture2[],
                       const wchar_t texture3[], const wchar_t skyTexture[], const wchar_t sound[], unsigned mode);
void EnvFireworksStop(Environment* env);

// The light zone new models join: 0 the default, 1 the camera-lit zone, 2 the sun's copy.
void EnvSelectLightZone(Environment* env, unsigned zone);

// ---------------------------------------------------------------------------
// The values of the last update.

float EnvGetWaterLevel(const Environment* env);
uint32_t EnvGetWaterKind(const Environment* env);   // 0..3
uint32_t EnvGetWaterFlags(const Environment* env);  // bits 0-2
uint32_t EnvGetWaterReflects(const Environment* env);
uint32_t EnvGetFogColor(const Environment* env);
// The sway rate of props and ground cover: the wind speed / 800.
float EnvGetWindSway(const Environment* env);
// How far the props are drawn: the fog end by the fog distance scale.
float EnvGetViewDistance(const Environment* env);

// Ambient colour, ambient intensity, sun colour, sun intensity, sun angle
// (radians), the floats as their bits.
const unsigned ENV_LIGHT_VALUES = 5;
void EnvGetLight(const Environment* env, uint32_t out[ENV_LIGHT_VALUES]);
void EnvGetGlobalLight(const Environment* env, uint32_t out[ENV_LIGHT_VALUES]);
// The direction the sun light shines along.
void EnvGetSunDirection(const Environment* env, float out[3]);

// The fog distance scale of every environment (at least 0.1); 1 at start.
void EnvSetFogScale(float scale);
