/*
 * Decides which textures cover a tile: TrnBlendOrder sorts the corners by key, and TrnTileLayersOf
 * walks that order to pick the base and gather overlays.
 */
#include "engine/map/terrain/trnblend.h"

#include <utility>

uint8_t TrnBlendOrder(const uint8_t k[TRN_TILE_CORNERS]) {
    unsigned lo = k[1] < k[0] ? 1 : 0;
    unsigned hi = 1 - lo;
    unsigned mid = 2;
    if (k[2] < k[lo])
        std::swap(mid, lo);
    unsigned x = 3;
    if (k[3] < k[lo])
        std::swap(x, lo);
    // hi keeps the larger key of the two; equal keys stay.
    if (k[hi] < k[mid])
        std::swap(mid, hi);
    unsigned second = mid, other = x;
    if (k[x] < k[mid])
        std::swap(second, other);
    unsigned third = hi, fourth = other;
    if (k[other] < k[hi])
        std::swap(third, fourth);
    // Keys {2, 1, 2, 1} give the corners 1, 3, 0, 2, packed as 0x8D.
    return (uint8_t)(lo | second << 2 | third << 4 | fourth << 6);
}

void TrnTileLayersOf(const unsigned textures[TRN_TILE_CORNERS], const uint8_t keys[TRN_TILE_CORNERS], uint8_t order,
                     unsigned mapVariation, CRandomStream* random, TrnTileLayers* layers) {
    unsigned corner[TRN_TILE_CORNERS];
    for (unsigned i = 0; i < TRN_TILE_CORNERS; ++i)
        corner[i] = order >> (2 * i) & 3;
    // Drawn even when the map value wins, or later tiles of the chunk would get other variations.
    const unsigned randomVariation = random->Next() & 3;
    layers->base = textures[corner[0]];
    layers->variation = mapVariation ? mapVariation : randomVariation;
    layers->overlayCount = 0;
    const unsigned baseKey = keys[corner[0]];
    for (unsigned i = 1; i < TRN_TILE_CORNERS; ++i) {
        const unsigned c = corner[i];
        if (keys[c] == baseKey)
            continue;
        TrnTileOverlay* last = layers->overlayCount ? &layers->overlays[layers->overlayCount - 1] : nullptr;
        // Sorting puts equal keys side by side, so checking the previous corner is enough to merge
        // them. With keys {2, 1, 2, 1}, corner 3 joins the base, corner 0 opens an overlay and
        // corner 2 extends its mask to 5.
        if (last && keys[corner[i - 1]] == keys[c] && (last->mask & 1u << corner[i - 1])) {
            last->mask |= 1u << c;
        } else {
            layers->overlays[layers->overlayCount++] = {textures[c], 1u << c};
        }
    }
}

CRandomStream TrnTileRandom(TrnCoord chunk) {
    return CRandomStream(chunk.x << 16 ^ chunk.y);
}
