// Ground overlays: textures laid onto the map under a rectangle or a circle
// (target rings, area markers), following the terrain or a prop's walkable
// surface. An overlay lives until its last handle is closed; the map draws
// the live ones each frame. Game thread only; creating one needs a loaded
// map, and the map must not be destroyed while overlays exist.
#pragma once

#include <cstdint>

#include "base/rtl/handle.h"
#include "engine/gr/grtexture.h"
#include "engine/map/path/path.h"

HANDLE_DECLARE(HMapOverlay);

// Layer flags.
const uint32_t MAP_OVERLAY_LAYER_ALPHA_PULSE = 0x1;
const uint32_t MAP_OVERLAY_LAYER_COLORED = 0x2;  // tinted by the overlay's colour, alpha and alpha pulse
const uint32_t MAP_OVERLAY_LAYER_SCALE_PULSE = 0x4;
const uint32_t MAP_OVERLAY_LAYER_TEXOP = 0x8;  // added to the layer's texture operation
const uint32_t MAP_OVERLAY_LAYER_ROTATE = 0x10;

// A layer's parameters (time in the units of the map render's elapsed time).
enum EMapOverlayParam : unsigned {
    MAP_OVERLAY_ALPHA_DEPTH = 0,  // 0 < p <= 1
    MAP_OVERLAY_ALPHA_PHASE = 1,
    MAP_OVERLAY_ALPHA_FREQUENCY = 2,  // cycles per time unit, >= 0
    MAP_OVERLAY_SCALE_DEPTH = 3,      // 0 < p <= 1
    MAP_OVERLAY_SCALE_PHASE = 4,
    MAP_OVERLAY_SCALE_FREQUENCY = 5,  // >= 0
    MAP_OVERLAY_ROTATION_SPEED = 6,   // radians per time unit
    MAP_OVERLAY_PARAMS = 7,
};

struct MapOverlayParam {
    unsigned layerIndex;
    unsigned param;
    float value;
};

// rect: x0, y0, x1, y1 around the placement, widened to at least 1 x 1; it
// must not be empty. flags may be null (all layers 0). Each layer keeps its
// own handle of its texture.
HMapOverlay MapOverlayCreateRect(const float rect[4], unsigned count, const HGrTexture textures[],
                                 const uint32_t flags[]);
// A circle of at least radius 1.
HMapOverlay MapOverlayCreateRadius(float radius, unsigned count, const HGrTexture textures[], const uint32_t flags[]);

// A new handle of the layer's texture, which the caller closes.
HGrTexture MapOverlayGetLayerTexture(HMapOverlay overlay, unsigned index);
void MapOverlayHide(HMapOverlay overlay);
void MapOverlayShow(HMapOverlay overlay);
// 0xAARRGGBB; an alpha of 0 is not drawn.
void MapOverlaySetColor(HMapOverlay overlay, uint32_t color);
void MapOverlaySetAlpha(HMapOverlay overlay, uint8_t alpha);
// The parameters must keep every layer valid: alpha pulses share depth,
// phase and frequency.
void MapOverlaySetLayerParams(HMapOverlay overlay, unsigned count, const MapOverlayParam params[]);
// Where it lies: the position's plane is 0 for the ground or a prop's
// walkable plane; rotation is {sine, cosine}.
void MapOverlaySetPlacement(HMapOverlay overlay, const PathWaypoint& position, const float rotation[2]);
// The texture shrinks by scale (at most 1): the footprint shows 1 / scale of it.
void MapOverlaySetScale(HMapOverlay overlay, float scale);
void MapOverlaySetRect(HMapOverlay overlay, const float rect[4]);
void MapOverlaySetRadius(HMapOverlay overlay, float radius);
void MapOverlaySetLayerTexture(HMapOverlay overlay, unsigned index, HGrTexture texture);
