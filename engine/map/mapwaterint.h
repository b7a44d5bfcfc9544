// The water's record and the pieces its files share: what each technique
// keeps, the textures it computes, the materials it builds and the
// per-frame transforms.
#pragma once

#include "engine/gr/grmaterial.h"
#include "engine/gr/grtexture.h"
#include "engine/map/mapwater.h"

const unsigned MAP_WATER_CONSTANTS = 4;  // absorption, fresnel, pattern, specular colour

struct MapWater {
    uint32_t constantIds[MAP_WATER_CONSTANTS];  // looked up on first use
    bool constantsKnown = false;
    uint32_t enabled[MAP_WATER_TECHNIQUES] = {1, 1, 1, 1, 1};  // off for the object's life once refused
    uint32_t absorption = 0xC0C0C0C0;
    float radius = 28072.0f;
    HGrMaterial material[MAP_WATER_NOISE_LAYERS] = {};
    HGrModel model = nullptr;
    TArray<wchar_t> noiseNames{128};  // 32 names one after the other, or empty
    TArray<wchar_t> patternName{128};
    TArray<wchar_t> perturbationName{128};
    HGrMaterialProgram pixelPrograms[2] = {};
    HGrMaterialProgram vertexPrograms[2] = {};
    unsigned reflectQuality = 0;
    float surfaceHeight = 0;
    unsigned technique = MAP_WATER_TECHNIQUES;
    HGrTexture textureAbsorption = nullptr;
    HGrTexture textureFresnel = nullptr;
    HGrTexture textureNoise[MAP_WATER_NOISE_LAYERS] = {};
    HGrTexture texturePattern = nullptr;
    HGrTexture texturePerturbation = nullptr;
    HGrTexture reflectionTarget = nullptr;
    unsigned reflectionSize[2] = {};
    HGrTexture textureSpecular = nullptr;
    bool shown = true;
};

// What a technique keeps and runs.
enum : uint32_t {
    WATER_REFLECTION = 0x1,
    WATER_ABSORPTION = 0x2,
    WATER_NOISE = 0x4,
    WATER_PERTURBATION = 0x8,
    WATER_FRESNEL = 0x10,
    WATER_SPECULAR = 0x20,
    WATER_CONSTANTS = 0x40,
    WATER_LAYER1_SCREEN = 0x80,
    WATER_LAYER2_PLAIN = 0x100,
    WATER_LAYER2_SCROLLED = 0x200,
    WATER_LAYER3_SPECULAR = 0x400,
};
extern const uint32_t MAP_WATER_TECHNIQUE_FLAGS[MAP_WATER_TECHNIQUES];

// Device capability bits (metric 19) the techniques need.
const uint32_t WATER_CAP_PROGRAMS = 0x200;
const uint32_t WATER_CAP_PIXEL_SHADERS = 0x8000;
const uint32_t WATER_CAP_RENDER_TARGETS = 0x80000;
const uint32_t WATER_CAP_VERTEX_SHADERS = 0x800000;

// Textures (mapwatertex): each computed one at the size and with the
// levels of its kind; the reflection target follows the back buffer.
HGrTexture MapWaterMakeFresnel();
HGrTexture MapWaterMakePerturbation();
HGrTexture MapWaterMakeSpecular();
void MapWaterFillAbsorption(MapWater* water);
// True when a new target had to be made.
bool MapWaterUpdateReflectionTarget(MapWater* water);
void MapWaterReleaseTextures(MapWater* water);
// Closes the texture, when there is one, and clears the handle.
void MapWaterCloseTexture(HGrTexture* texture);

// Materials (mapwatermtl): the technique's, into water->material; false
// when the device refuses it (its materials are then closed).
bool MapWaterCreateMaterials(MapWater* water, unsigned technique);
void MapWaterCloseMaterials(MapWater* water);
void MapWaterCreatePrograms(MapWater* water);
// The material image of techniques 3 and 4 on devices without programs.
const TArray<uint8_t>& MapWaterMaterialImage();

// The per-frame transforms, colours and constants (mapwaterframe).
void MapWaterUpdateMaterial(MapWater* water, float elapsed, const float point[3], const float direction[3],
                            const uint8_t lightColour[3], const MapWaterParams& params);
// The sum of the three waves after the phases advanced by the elapsed time.
double MapWaterWaves(float elapsed);
