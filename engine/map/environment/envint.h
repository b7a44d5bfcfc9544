// The environment's records, its parts (cloud layers, lights, sky and
// fireworks) and what they share, for the environment's files and tests.
#pragma once

#include <cstddef>
#include <cstdint>

#include "base/rtl/array.h"
#include "base/rtl/hash.h"
#include "base/rtl/list.h"
#include "engine/gr/grgeo.h"
#include "engine/gr/grlight.h"
#include "engine/gr/grmatprog.h"
#include "engine/gr/grmodel.h"
#include "engine/gr/grtexture.h"
#include "engine/map/environment/env.h"
#include "engine/services/partition.h"

// Value groups: which a record defines itself.
const uint32_t ENV_GROUP_CLOUDS = 0x1;
const uint32_t ENV_GROUP_POST = 0x2;
const uint32_t ENV_GROUP_FOG = 0x4;
const uint32_t ENV_GROUP_LIGHT = 0x8;
const uint32_t ENV_GROUP_NAME = 0x20;
const uint32_t ENV_GROUP_SKY = 0x40;
const uint32_t ENV_GROUP_WATER = 0x80;
const uint32_t ENV_GROUP_WIND = 0x100;
const uint32_t ENV_GROUP_ALL = 0xFFFFFFFF;

const uint32_t ENV_TAG_NOT_BLENDED = 0x1;  // reached only through EnvFade
const unsigned ENV_CLOUD_LAYERS = 2;
const unsigned ENV_SKY_LAYERS = 2;
const unsigned ENV_SKY_TEXTURES = 3;  // ramp, second, third
const float ENV_FAR_DIST = 33941.0f;

// Without a graphics device (a map made before it, the map's tests) the
// environment leaves the device's state alone and takes every material.
bool EnvDeviceTakes(HGrMaterial material);

// Closes a handle of any kind, if there is one, and clears it.
template <class H>
void EnvClose(H* handle) {
    HandleCloseSafe(HandleToRec(*handle));
    *handle = nullptr;
}

// Vertices of the sky, the clouds and the fireworks: position, diffuse
// colour (0xAARRGGBB) and one texture-coordinate set.
const uint32_t ENV_VERTEX_FVF = 0x109;
struct EnvVertex {
    float x, y, z;
    uint32_t color;
    float u, v;
};
static_assert(sizeof(EnvVertex) == 24);

// Rings of ENV_RING_VERTICES vertices each (the last at the first's place),
// ring after ring: their geoset, with two triangles for each segment between
// one ring and the next.
const unsigned ENV_RING_VERTICES = 24;
HGrGeoset EnvRingGeoset(unsigned rings, const EnvVertex vertices[]);

// Names are pooled: equal names (letter case aside) are one pointer.
struct EnvCloudValues {
    float opacity;
    float fadeBand;  // a fraction of the height
    float height;    // altitude
    float tiling;    // 1..16
    float scrollSpeed;
    const wchar_t* texture;
};

struct EnvPostValues {
    float bloom;
    float saturation;
    float tintAmount;
    uint32_t tintColor;
};

struct EnvFogValues {
    uint32_t color;
    float fogStart;
    float fogEnd;
    float hazeStart;  // the device receives the negated haze values
    float hazeEnd;
};

struct EnvLightValues {
    uint32_t ambientColor;
    float ambientIntensity;
    uint32_t sunColor;
    float sunIntensity;
    float sunAngle;  // radians; set for the global record only
};

struct EnvSkyValues {
    float domeScale;
    float hazeOffset;
    float hazeHeight;
    const wchar_t* layer[ENV_SKY_TEXTURES];
    float scroll1;  // -1..1
    float scroll2;
    float sunSize;
    const wchar_t* sunTexture;
};

struct EnvWaterValues {
    uint32_t kind;   // 0..3
    uint32_t flags;  // bits 0-2
    float level;
    float amplitude;
    float noiseScale;
    float secondScale;
    float noiseSpeed;
    float patternScale;
    float patternSpeed;
    float fresnel;
    float specularIntensity;
    float specularSpread;
    uint32_t absorption;  // 0xAARRGGBB
    uint32_t color;       // 0xAARRGGBB
    const wchar_t* pattern;
    const wchar_t* perturbation;
};

struct EnvWindValues {
    float azimuth;  // radians
    float elevation;
    float gust;
    float speed;
};

// One set of environment values.
struct EnvValues {
    float centre[2];
    float innerSq;  // circle: full weight inside; polygon: the squared fade distance (0 none)
    float outerSq;  // circle: no weight outside; polygon: its bounding circle
    uint32_t groups;
    EnvCloudValues clouds;
    EnvPostValues post;
    EnvFogValues fog;
    EnvLightValues light;
    const wchar_t* name;  // kept, read by nothing here
    EnvSkyValues sky;
    EnvWaterValues water;
    EnvWindValues wind;
};

// The numbers of a set of values that blend and fade, as rows: every row
// fades (EnvFade over seconds); blended rows also blend by position.
enum EEnvFieldKind : uint8_t { ENV_FIELD_FLOAT, ENV_FIELD_COLOR3, ENV_FIELD_COLOR4 };
const uint8_t ENV_FIELD_BLENDED = 0x1;
struct EnvField {
    uint32_t group;
    uint16_t offset;  // in EnvValues
    EEnvFieldKind kind;
    uint8_t flags;
};
const EnvField* EnvFields(unsigned* count);
// The floats a field takes in an accumulator: 1, 3 or 4.
unsigned EnvFieldWidth(const EnvField& field);
// A field's value as floats (colour components blue, green, red[, alpha]) and back.
void EnvFieldGet(const EnvValues& values, const EnvField& field, float out[4]);
void EnvFieldSet(EnvValues* values, const EnvField& field, const float in[4]);

const unsigned ENV_NAMES = 8;
// The name slots of a set of values.
void EnvValueNames(EnvValues* values, const wchar_t** names[ENV_NAMES]);
// A pooled copy of the name with one more reference, or null for null or "".
const wchar_t* EnvNameIntern(const wchar_t name[]);
void EnvNameRelease(const wchar_t* name);
// References on the eight names of the values.
void EnvRecordAddRef(EnvValues* values);
void EnvRecordRelease(EnvValues* values);
// The defaults of the global record.
const EnvValues& EnvDefaultValues();

struct EnvTag;

struct EnvRecord {
    EnvValues values;
    int index;  // in envArray; -1 for the global record
    IPartition::Entry partition;
    EnvTag* tag;
    TArray<PartitionPoint> polygon{8};  // empty for a circle
};

// Tagged records, keyed by the tag.
struct EnvTag : THashKeyVal<uint32_t> {
    int index;  // -1 the global record
    uint32_t flags;
    THashLink link;
};

// A record's weight at a point; false where it does not apply.
bool EnvRecordWeight(const EnvRecord& record, float x, float y, float* weight);

// ---------------------------------------------------------------------------
// The selection lists of the cloud layers and the sky: the records that apply
// at the camera, by weight, and the ones the layers were last built for.

struct EnvSelectEntry {
    int index;  // -1 the global record
    float weight;
};

struct EnvSelection {
    TArray<EnvSelectEntry> entries{32};
    int builtFor[2] = {0, 0};
    unsigned builtCount = 0;
    bool valid = false;  // builtFor holds what the layers show

    void Reset() { entries.Trunc(0); }
    // Adds weight to the entry of the index, or appends it.
    void Add(int index, float weight);
    void Normalize(float total);
    // Heaviest first; more than `keep` are cut to it and rescaled to sum 1.
    void SortAndCut(unsigned keep);
    // Whether the ordered indices differ from the ones built for, or the
    // build is invalid; remembers them.
    bool NeedsRebuild();
    void Invalidate() { valid = false; }
};

// ---------------------------------------------------------------------------
// Cloud layers.

const unsigned ENV_CLOUD_ALPHA_TEXTURES = 5;
const float ENV_CLOUD_DISC_SPAN = 56144.0f;  // world units of one texture coordinate

struct EnvClouds {
    HGrTexture alphaTextures[ENV_CLOUD_ALPHA_TEXTURES];
    float alphaHeights[ENV_CLOUD_ALPHA_TEXTURES];
    float scroll[2];
    Environment* env;
    HGrGeoset dome;
    HGrModel layers[ENV_CLOUD_LAYERS];
    EnvSelection select;
    uint32_t usesAlpha[ENV_CLOUD_LAYERS];
};

void CloudDestroy(EnvClouds* clouds);
void CloudUpdate(EnvClouds* clouds, float elapsed, const float wind[3]);
void CloudRender(EnvClouds* clouds, const float eye[3], TArray<HGrModel>* list);
void CloudRebuildAlphaTextures(EnvClouds* clouds, Terrain* terrain);
// The geoset of the cloud disc: 7 rings of 24 vertices at z = 0.
HGrGeoset CloudBuildDome();

// ---------------------------------------------------------------------------
// Lights.

struct EnvLights {
    HGrLight zone1Light;
    HGrLightZone zone1;
    HGrLight sun;
    float sunDirection[3];
    HGrLight zone2Light;
    HGrLightZone zone2;
};

void EnvLightsCreate(EnvLights* lights, const float rect[4], const EnvLightValues& values);
void EnvLightsUpdate(EnvLights* lights, const float view[3], const EnvLightValues& previous,
                     const EnvLightValues& next);
void EnvLightsDestroy(EnvLights* lights);
void EnvSunDirection(float angle, float out[3]);

// ---------------------------------------------------------------------------
// Sky.

struct EnvSkyCacheEntry {
    const wchar_t* name;  // the pooled pointer, compared exactly
    HGrTexture texture;
    THashLink link;
};

enum EEnvSkyProgram {
    ENV_SKY_PS_LAYER1,
    ENV_SKY_PS_LAYER2,
    ENV_SKY_PS_SECOND1,
    ENV_SKY_PS_SECOND2,
    ENV_SKY_VS_SECOND,
    ENV_SKY_VS_LAYER,
    ENV_SKY_PROGRAMS
};

struct EnvSky {
    unsigned blendWeights[2];  // shader-constant ids
    EnvSelection select;
    unsigned cloudScroll[2];
    uint32_t thirdTextures;
    Environment* env;
    float domeRadius;
    float farDist;
    unsigned hazeScale;
    uint32_t initialised;
    HGrModel layerDome;
    HGrModel secondDome;
    HGrMaterialProgram programs[ENV_SKY_PROGRAMS];
    HGrTexture placeholder;
    HASHTABLE_DECLARE(EnvSkyCacheEntry, THashKeyIdent, link) cache;
    float scroll[2];
    HGrModel sun;
    uint32_t useShaders;
    unsigned device;  // the serial of the device the sky was built for, 0 for none
};

void SkyConstruct(EnvSky* sky);
void SkyDestroy(EnvSky* sky);
void SkyUpdate(EnvSky* sky, float elapsed, Environment* env, const EnvValues& result);
void SkyRender(EnvSky* sky, const EnvSkyValues& applied, TArray<HGrModel>* list);
// The texture of a file name, loaded on first use; the cache keeps the reference.
HGrTexture SkyCacheTexture(EnvSky* sky, const wchar_t* name);
// The geoset of the sky dome of radius r: 11 rings of 24 vertices.
HGrGeoset SkyBuildDome(float r);
// The sun sprite's four corners: centre at direction x radius, half-extents a and b.
void SkyBuildSunQuad(float radius, float a, float b, const float direction[3], float corners[4][3]);

// The built-in programs and material images of the sky.
struct EnvSkyCode {
    const uint32_t* tokens;
    unsigned bytes;
};
EnvSkyCode EnvSkyProgram(EEnvSkyProgram program);
extern const char* const ENV_SKY_PROGRAM_CONSTANTS[8];
enum EEnvSkyImage {
    ENV_SKY_IMAGE_LAYER1,
    ENV_SKY_IMAGE_LAYER2,
    ENV_SKY_IMAGE_SECOND1,
    ENV_SKY_IMAGE_SECOND2,
    ENV_SKY_IMAGES
};
const TArray<uint8_t>& EnvSkyImage(EEnvSkyImage image);

// ---------------------------------------------------------------------------
// Fireworks.

struct EnvFireworks;
EnvFireworks* FireworksCreate(const wchar_t* const textures[4], const wchar_t sound[], unsigned mode);
void FireworksDestroy(EnvFireworks* fireworks);
void FireworksUpdate(EnvFireworks* fireworks, float elapsed, const float target[3], const float view[3]);
void FireworksRender(EnvFireworks* fireworks, TArray<HGrModel>* list);

// ---------------------------------------------------------------------------
// A fade of one record's values to another's (EnvFade over seconds).

struct EnvFadeState {
    EnvRecord* target;
    EnvValues from;  // the numbers the fade starts from
    EnvValues to;    // the numbers it ends at
    float elapsed;
    float seconds;
    TLink link;
};

// ---------------------------------------------------------------------------
// The environment.

struct Environment {
    EnvClouds clouds;
    EnvFireworks* fireworks;
    EnvLights lights;
    EnvSky sky;
    EnvValues applied;
    uint32_t waterReflects;
    float appliedFogScale;
    unsigned fogDevice;  // the serial of the device last given the fog and haze, 0 for none
    float windDirection[3];
    EnvRecord global;
    TArray<EnvRecord*> envArray{64};
    EnvValues saved;  // the global values while fireworks run
    CPartition regions;
    HASHTABLE_DECLARE(EnvTag, THashKeyVal<uint32_t>, link) tags;
    LIST_DECLARE(EnvFadeState, link) fades;
    float rect[4];
};

// A zeroed environment with the default global values.
Environment* EnvConstruct();
// Frees everything the environment holds and the object.
void EnvFree(Environment* env);
void EnvSetup(Environment* env, const float rect[4], Terrain* terrain, MapWater* water);
const EnvRecord& EnvRecordAt(const Environment* env, int index);
EnvRecord* EnvFindTag(Environment* env, uint32_t tag, EnvTag** found);
float EnvGetFogScale();
// The fades' step of an update: the records they change take their values.
void EnvFadeStep(Environment* env, float elapsed);
// Ends the fade of a record, if one runs, at its end values or where it stands.
void EnvFadeEnd(Environment* env, const EnvRecord* record, bool complete);
// The blend of the records at the target into result, and the selection lists.
void EnvBlend(Environment* env, const float target[3], EnvValues* result);
const EnvWaterProcs* EnvGetWaterProcs();

// Colour components as floats (blue, green, red[, alpha]) into a word; each
// must be below 255.5.
uint32_t EnvColorFromFloats(const float color[3]);
uint32_t EnvColorFromFloats4(const float color[4]);

// The chunk's reader.
Environment* EnvImport(unsigned bytes, const void* data, const wchar_t* names);
