// The terrain's texturing as the rest of the game sees it: the display mode,
// the average colours of the tile textures and the chunks' light textures.
#pragma once

#include <cstdint>

#include "engine/gr/grtexture.h"
#include "engine/map/terrain/terrain.h"

// Display modes: the tile textures, or the tile textures with the debug
// overlay texture added (TrnSetDebugTexture sets it first).
const int TERRAIN_DISPLAY_NORMAL = 0;
const int TERRAIN_DISPLAY_OVERLAY = 1;

// Retextures the resident chunks in the mode (the queued work is finished first and after).
void TrnEnableDebugTexture(Terrain* terrain, int mode);
// Textures every resident chunk again, in one flush: their textures and
// materials are made anew.
void TrnFlushTextures(Terrain* terrain);
// Keeps a handle of its own to the overlay (null drops it) and retextures.
void TrnSetDebugTexture(Terrain* terrain, HGrTexture texture);

// The environment's cube map nearest a point, a new handle the caller
// closes, or null: the reflection of the terrain materials. Installed by the
// map core when it starts; without a source no chunk reflects.
using FTrnCubeMap = HGrTexture (*)(const float point[3]);
void TrnSetCubeMapSource(FTrnCubeMap source);

// One RGB565 average colour per texture of the terrain's list.
const uint16_t* TrnGetTextureColors(const Terrain* terrain, unsigned* count);

// A new handle to the light texture of the chunk holding tile coord (the
// caller closes it) and the chunk's texture level; null and level 0 when the
// chunk is not resident or not textured yet.
HGrTexture TrnGetChunkLightTexture(Terrain* terrain, TrnCoord tile, int* level);

// The lit and unlit colours of the terrain materials, set as global shader
// constants; colours are bytes B, G, R, A, the direction the sun's.
void TrnSetLighting(Terrain* terrain, const uint8_t diffuse[4], float diffuseScale, const uint8_t ambient[4],
                    float ambientScale, const float direction[3]);
