// The map's thin wrappers: props by id, the terrain's accessors, the sight
// option, the path tile display and the sound system's sight lines.
#include <algorithm>
#include <cmath>

#include "base/rtl/rtlmath.h"
#include "engine/gr/grtexture.h"
#include "engine/map/map.h"
#include "engine/map/mapint.h"
#include "engine/map/props/props.h"
#include "engine/map/sight/sight.h"
#include "engine/map/terrain/trntexture.h"
#include "engine/sound/sndsight.h"

namespace {

// The value is 15 << 11, the same that Resample gives a pixel wholly over tiles of 1, so both ways
// of filling the texture agree.
const uint16_t TILE_REACHED = 0x7800;  // full red of 565 at level 15
const unsigned TILE_LEVELS = 15;
const unsigned RED_SHIFT = 11;
const unsigned MIN_TEXTURE_SIDE = 4;

// The wrappers that reach into the map's parts get it here, so they may only be called while a map
// exists.
Map* Need() {
    Map* map = MapGet();
    ASSERT_TEXT(map, "map");
    return map;
}

// The prop of a gadget's id, or -1.
int PropOf(Map* map, unsigned id) {
    // The callers test for a result of 0 or more, so an id without a prop makes their call do
    // nothing.
    return PropsFindById(map->props, id);
}

unsigned NextPow2(unsigned v) {
    // The smallest power of two not below v: 5 gives 8, 8 stays 8, and 0 gives 1.
    unsigned p = 1;
    while (p < v)
        p <<= 1;
    return p;
}

// Each pixel the average of the tile bytes it covers, weighted by overlap.
void Resample(const uint8_t* src, const unsigned srcDims[2], const unsigned dstDims[2], uint16_t* dst) {
    // With at least as many pixels as tiles on each axis, a pixel is never wider or higher than
    // one tile.
    ASSERT(dstDims[0] >= srcDims[0] && dstDims[1] >= srcDims[1]);
    ASSERT(MathIsPow2(dstDims[0]) && MathIsPow2(dstDims[1]));
    const double sx = (double)srcDims[0] / dstDims[0], sy = (double)srcDims[1] / dstDims[1];
    for (unsigned y = 0; y < dstDims[1]; ++y) {
        const double y0 = y * sy, y1 = (y + 1) * sy;
        for (unsigned x = 0; x < dstDims[0]; ++x) {
            const double x0 = x * sx, x1 = (x + 1) * sx;
            double sum = 0;
            // The test against srcDims guards the last row, where rounding could put y1 just past
            // the tiles.
            for (unsigned ty = (unsigned)y0; ty < srcDims[1] && ty < y1; ++ty) {
                const double wy = std::min<double>(ty + 1, y1) - std::max<double>(ty, y0);
                for (unsigned tx = (unsigned)x0; tx < srcDims[0] && tx < x1; ++tx) {
                    const double wx = std::min<double>(tx + 1, x1) - std::max<double>(tx, x0);
                    sum += wx * wy * src[ty * srcDims[0] + tx];
                }
            }
            // Dividing by the pixel's area in tiles turns the sum into an average. With 3 tiles
            // across 4 pixels, pixel 1 spans 0.75 to 1.5; if only tile 0 is set, it gets 0.25 /
            // 0.75 of 15, which is level 5. The cap of 31 keeps larger tile bytes within the five
            // red bits.
            const double level = std::min(31.0, std::floor(sum / (sx * sy) * TILE_LEVELS + 0.5));
            dst[y * dstDims[0] + x] = (uint16_t)((unsigned)level << RED_SHIFT);
        }
    }
}

// The sound system's occlusion test through the map's sight lines.
class CMapSoundSight : public ISndSight {
public:
    bool IsMapCreated() override { return MapIsCreated(); }
    bool QueryLineOfSight(const SndVec3& from, const SndVec3& to, unsigned flags, float* hit) override {
        const float a[3] = {from.x, from.y, from.z}, b[3] = {to.x, to.y, to.z};
        // Starts at the full length of the line, so hit has a defined value even if the query does
        // not set it.
        float fraction = 1;
        const bool blocked = MapQueryLineOfSight(a, b, flags, &fraction, 0);
        *hit = fraction;
        return blocked;
    }
};
// Lives as long as the program, since MapInstallSoundSight hands out its address.
CMapSoundSight s_soundSight;

// Gives the altitude query the form that PathDrawDebug takes as a callback.
float GroundHeight(float x, float y) {
    return MapQueryAltitudeSimple({x, y, 0}, 0);
}

}  // namespace

void MapInstallSoundSight() {
    SndSetSight(&s_soundSight);
}

// The four setters from here on share one pattern: find the prop by id, then pass its index to the
// props, or do nothing when there is none.
void MapPropSetAnimation(unsigned id, int state) {
    Map* map = Need();
    if (const int prop = PropOf(map, id); prop >= 0)
        PropsSetAnimation(map->props, (unsigned)prop, state);
}

void MapPropPlaySequence(unsigned id, int first, int second) {
    Map* map = Need();
    if (const int prop = PropOf(map, id); prop >= 0)
        PropsPlaySequence(map->props, (unsigned)prop, first, second);
}

void MapPropSetColor(unsigned id, const PropsColor& color) {
    Map* map = Need();
    if (const int prop = PropOf(map, id); prop >= 0)
        PropsSetColor(map->props, (unsigned)prop, color);
}

void MapPropSetVariant(unsigned id, uint32_t key, FPropsVariant callback) {
    Map* map = Need();
    if (const int prop = PropOf(map, id); prop >= 0)
        PropsSetVariant(map->props, (unsigned)prop, key, callback);
}

void MapPropSetPathBlocking(unsigned id, int layer, bool passable) {
    Map* map = Need();
    const int prop = PropOf(map, id);
    if (prop < 0)
        return;
    // Plane 0 stands for none, so a prop without a plane on this layer leaves the path as it is.
    const unsigned plane = PathFindPlaneOfProp(map->path, prop, layer);
    if (!plane)
        return;
    if (passable)
        PathClearPlaneBlocked(map->path, plane);
    else
        PathSetPlaneBlocked(map->path, plane);
}

// Takes the prop's index, not the id that the setters above look up.
const wchar_t* MapPropGetName(unsigned index) {
    return PropsGetName(Need()->props, index);
}

void MapPropsDrawDebug() {
    PropsDrawDebug(Need()->props);
}

void MapPathDrawDebug(uint32_t colour) {
    Map* map = Need();
    // A map may have no path data, and then nothing is drawn.
    if (map->path)
        PathDrawDebug(map->path, colour, GroundHeight);
}

void MapSightSetOption(uint32_t sightId, unsigned value) {
    SightSetOption(Need()->sight, sightId, value);
}

void MapGetTerrainInfo(TrnCoordRect* rectOut) {
    TrnGetFullVertexRect(rectOut, Need()->terrain);
}

const int32_t* MapGetTerrainTileTypeFlags(unsigned* countOut) {
    return TrnGetTileTypeTable(Need()->terrain, countOut);
}

const uint16_t* MapGetTerrainTileTypes(unsigned* countOut) {
    // These 16-bit values are the terrain's texture colours; the flags of the tile types come from
    // MapGetTerrainTileTypeFlags.
    return TrnGetTextureColors(Need()->terrain, countOut);
}

void MapTerrainTileHeightIter(TBlockGridIter<float>* iteratorOut, const TrnCoordRect& rect) {
    TrnHeightCursorInit(iteratorOut, Need()->terrain, rect);
}

void MapTerrainTileTypeIter(TBlockGridIter<uint8_t>* iteratorOut, const TrnCoordRect& rect) {
    TrnTileCursorInit(iteratorOut, Need()->terrain, rect);
}

int MapGetTerrainVertexRect(const TrnRect& worldRect, unsigned alignment, TrnCoordRect* vertexRect,
                            TrnCoord* outCentre, TrnCoord* outSize) {
    ASSERT_TEXT(vertexRect, "vertexRect");
    return TrnGetVertexRect(Need()->terrain, worldRect, alignment, vertexRect, outCentre, outSize);
}

HGrTexture MapGetTerrainLight(TrnCoord tile) {
    // The call needs somewhere to put the level, which is not passed on to the caller.
    int level;
    return TrnGetChunkLightTexture(Need()->terrain, tile, &level);
}

// A switch: one call shows the tiles and the next restores the normal display. The tiles are
// computed only when switching on, so a later change to the path shows after switching off and on
// again.
void MapShowPathTileMap() {
    Map* map = Need();
    if (map->pathTileDebug) {
        map->pathTileDebug = 0;
        TrnEnableDebugTexture(map->terrain, TERRAIN_DISPLAY_NORMAL);
        return;
    }
    unsigned tileDims[2];
    TArray<uint8_t> tiles;
    PathFloodTiles(map->path, tileDims, &tiles);
    // The graphics layer's textures are at least 4 texels a side.
    unsigned dims[2] = {std::max(NextPow2(tileDims[0]), MIN_TEXTURE_SIDE),
                        std::max(NextPow2(tileDims[1]), MIN_TEXTURE_SIDE)};
    // Only the width is raised, so the texture is never taller than wide: 100x300 tiles round up
    // to 128x512 and end as 512x512.
    dims[0] = std::max(dims[0], dims[1]);
    TArray<uint16_t> bits;
    bits.SetCount(dims[0] * dims[1]);
    ASSERT_TEXT(bits.Ptr(), "bits");
    // Tiles that already fit map one to one and need no averaging. Otherwise the sizes were only
    // rounded up, to powers of two, as Resample demands.
    if (dims[0] == tileDims[0] && dims[1] == tileDims[1]) {
        for (unsigned i = 0; i < bits.Count(); ++i)
            bits[i] = tiles[i] ? TILE_REACHED : 0;
    } else {
        Resample(tiles.Ptr(), tileDims, dims, bits.Ptr());
    }
    const void* levels[] = {bits.Ptr()};
    // Without the transfer flag the pixels still belong to bits, which frees them on return.
    const HGrTexture texture = GrTextureCreate(levels, GR_FORMAT_RGB565, {dims[0], dims[1]}, 1, 0);
    TrnSetDebugTexture(map->terrain, texture);
    // The map record keeps no handle to the texture, so this one is closed once the terrain has
    // been given it.
    HandleCloseSafe(HandleToRec(texture));
    map->pathTileDebug = 1;
    TrnEnableDebugTexture(map->terrain, TERRAIN_DISPLAY_OVERLAY);
}
