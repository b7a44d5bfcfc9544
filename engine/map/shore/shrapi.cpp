// The shores' life and their per-frame calls.
#include <cmath>

#include "base/rtl/rtlmath.h"
#include "engine/map/shore/shrint.h"

MapShore* IShoreCreate(const float rect[4]) {
    MapShore* part = new MapShore;
    for (unsigned i = 0; i < 4; ++i)
        part->rect[i] = rect[i];
    const float width = rect[2] - rect[0], height = rect[3] - rect[1];
    // Outside the map, so that the first update builds.
    part->camera[0] = rect[0] - width;
    part->camera[1] = rect[3] + height;
    part->camera[2] = 0;
    // Rounded, not cut off, so that a quotient just under a whole number does not lose a column or
    // row of chunks.
    part->grid.range = {0, 0, MathRoundToInt(width / SHORE_CHUNK_UNITS), MathRoundToInt(height / SHORE_CHUNK_UNITS)};
    return part;
}

MapShore* ShoreCreateDefault(const float rect[4]) {
    return IShoreCreate(rect);
}

void ShoreDestroy(MapShore* part) {
    if (!part)
        return;
    // The cells' models are handles that must be closed one by one; the chains are heap objects
    // the part owns.
    for (ShoreCell& cell : part->grid.cells)
        ShoreCellFree(&cell);
    for (ShoreChain* chain : part->chains)
        delete chain;
    delete part;
}

void ShoreUpdate(MapShore* part, float elapsed, float waterHeight, const float eye[3]) {
    ASSERT_TEXT(part, "shore");
    // The camera comes first, so that the waves are set on the chunks as this frame's position
    // leaves them.
    ShoreMapSetCamera(part, eye);
    ShoreMapAnimate(part, elapsed, waterHeight);
}

void ShoreSetLighting(MapShore* part, const float direction[3], const uint8_t diffuse[3], float diffuseIntensity,
                      const uint8_t ambient[3], float ambientIntensity) {
    ASSERT_TEXT(part, "shore");
    for (unsigned i = 0; i < 3; ++i) {
        part->lightDirection[i] = direction[i];
        // Only the direction's z enters, as for a flat surface. With z 0.5, a diffuse byte of 255
        // and an ambient byte of 51, both at intensity 1, the sum is 0.5 + 0.2 = 0.7 and the
        // stored byte 178.
        const float d = diffuseIntensity * diffuse[i] / 255, a = ambientIntensity * ambient[i] / 255;
        const float value = std::floor((direction[2] * d + a) * 255);
        // A light from below gives no negative colour; NaN none at all.
        part->colour[i] = value > 0 ? (uint8_t)std::min(value, 255.0f) : 0;
    }
}

void ShoreRender(MapShore* part, TArray<HGrModel>* models) {
    ASSERT_TEXT(part, "shore");
    // Collecting refreshes the part's renderList, which is then appended, so models the caller
    // already gathered stay in front.
    ShoreMapCollectVisible(part);
    models->AppendArray(part->renderList);
}

unsigned ShoreGetChainCount(const MapShore* part) {
    return part->chains.Count();
}
