// Shores (map part "Shore", chunk "ROHS"): animated foam strips along the
// water's edge. The map's designers drew shore lines as chains of points;
// each chain becomes a strip of triangles that fades out away from the
// line, built for the chunks within five of the camera, placed at the water
// height and animated as two wave layers by texture offset and alpha.
// Chunk columns count from the map's western edge, chunk rows (here) from
// its southern edge; the map's visibility counts its rows from the north.
#pragma once

#include <cstdint>

#include "base/rtl/array.h"
#include "engine/gr/grmodel.h"

struct MapShore;

// rect is the map rectangle x0, y0, x1, y1.
MapShore* ShoreCreateDefault(const float rect[4]);
// The chunk (in its loaded form, whatever the map's stage) and the part's
// names, of which each chain's texture is one. Null for a damaged chunk, with
// a log line for a chain that names no texture of the list or has fewer than
// two points.
MapShore* ShoreLoad(const float rect[4], unsigned dataLength, const void* data, const wchar_t* names);
void ShoreDestroy(MapShore* part);

// Follows the camera (building the chunks that come near, freeing those that
// leave) and moves the waves; waterHeight is the surface's z.
void ShoreUpdate(MapShore* part, float elapsed, float waterHeight, const float eye[3]);
// The strips' colour: colours are blue, green and red bytes, intensities 0..1.
void ShoreSetLighting(MapShore* part, const float direction[3], const uint8_t diffuse[3], float diffuseIntensity,
                      const uint8_t ambient[3], float ambientIntensity);
// Appends the models of the built chunks the map's visibility lets be seen.
void ShoreRender(MapShore* part, TArray<HGrModel>* models);

unsigned ShoreGetChainCount(const MapShore* part);
