// The map's water (map part "Water"): one large disc at the water height,
// shaded by one of five techniques chosen from the environment's water
// settings and from what the device can do, with texture layers that scroll
// and animate, a reflection render target for the mirrored scene and waves
// of the surface height. The environment drives it every frame
// (MapWaterFrame, through the calls the map installs); the map's render
// draws its disc and its reflection pass.
// Heights are z values, which grow downward: the surface lies at minus the
// environment's water level, plus the waves.
#pragma once

#include <cstdint>

#include "base/rtl/array.h"
#include "engine/gr/grmodel.h"
#include "engine/map/environment/env.h"  // MapWaterParams

struct MapWater;

// Techniques, each keeping what it draws with.
enum EMapWaterTechnique : unsigned {
    MAP_WATER_PATTERN = 0,     // the pattern texture alone
    MAP_WATER_NOISE = 1,       // reflection, absorption, pattern and 32 noise layers
    MAP_WATER_PERTURBED = 2,   // reflection under a perturbation texture
    MAP_WATER_FRESNEL = 3,     // and a fresnel term
    MAP_WATER_SPECULAR = 4,    // and a specular highlight
    MAP_WATER_TECHNIQUES = 5,  // also: none chosen yet
};

const unsigned MAP_WATER_NOISE_LAYERS = 32;

// The Water part: the chunk (version 1, then the reflect quality byte) and
// the part's names, which must hold the 32 noise texture names. Null,
// with a log line, for a part without them.
MapWater* MapWaterCreate(unsigned dataLength, const void* data, const wchar_t* names);
// A water of grey noise and the low reflect quality.
MapWater* MapWaterCreateDefault();
void MapWaterDestroy(MapWater* water);

// The per-frame step: waves, set-up on change, transforms and constants.
// point is the camera's target, direction the sun light's, lightColour the
// highlight's (blue, green, red bytes). reflect: the technique keeps a
// reflection target and the water is neither clear nor opaque.
void MapWaterFrame(MapWater* water, float elapsed, const float point[3], const float direction[3],
                   const uint8_t lightColour[3], const MapWaterParams& params, bool* reflect);
// Appends the disc while the water shows.
void MapWaterRender(const MapWater* water, TArray<HGrModel>* models);
// Draws the mirrored scene into the reflection target, clipped to above the surface.
void MapWaterRenderReflection(MapWater* water, unsigned count, const HGrModel models[]);
float MapWaterGetHeight(const MapWater* water);
// An empty name for none; each change builds the water again.
void MapWaterSetPatternFile(MapWater* water, const wchar_t name[]);
void MapWaterSetPerturbationFile(MapWater* water, const wchar_t name[]);
void MapWaterSetReflectQuality(MapWater* water, unsigned quality);

// The technique in use (MAP_WATER_TECHNIQUES while the water is not set up),
// the reflection target and its size.
unsigned MapWaterGetTechnique(const MapWater* water);
HGrTexture MapWaterGetReflectionTarget(const MapWater* water, unsigned size[2]);
