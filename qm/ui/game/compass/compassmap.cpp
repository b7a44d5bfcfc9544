// The minimap under the face: a 128 x 128 DXT1 texture kept as a toroidal
// cache of the world map around the point followed. Only the bands of the
// texel window the compass newly needs are copied, from the mission's own
// image or the world map's chunk images (or filled with the pattern where
// there is no map), so most frames copy nothing.
#include <cmath>
#include <cstring>

#include "base/os/win32/core/ederror.h"
#include "base/rtl/handle.h"
#include "base/rtl/log.h"
#include "engine/frame/frmdraw.h"
#include "engine/gr/grbuild.h"
#include "engine/gr/grimage.h"
#include "engine/gr/grmaterial.h"
#include "engine/gr/grtexture.h"
#include "engine/gr/grxform.h"
#include "engine/map/map.h"
#include "qm/const/constmission.h"
#include "qm/const/constworld.h"
#include "qm/mission/cli/missioncli.h"
#include "qm/ui/controls/uictldlg.h"
#include "qm/ui/game/compass/compassint.h"

namespace {

// A file id handed to UiArtPath by CompassMapCreate. If it cannot be loaded, a single made-up
// block takes its place.
const unsigned PATTERN_FILE = 9153;
const unsigned DISC_RINGS = 16, DISC_LAYER = 4;
const uint32_t DISC_COLOUR = 0xFF000000;  // until the first texture
// Window edges snap to multiples of this many texels. The window therefore moves in steps of 32,
// and since 32 is a multiple of 4 its edges always fall on whole DXT1 blocks.
const int32_t ALIGN = 32;
// 512 / 4 = 128 blocks in one row of a chunk image.
const unsigned CHUNK_BLOCKS = COMPASS_CHUNK_TEXELS / 4;
// World-map texels past this are no place the map's texels can be added to.
const uint32_t ORIGIN_LIMIT = 1u << 24;

// Remainder that is never negative for n > 0, which C++'s % does not promise: -5 % 128 is -5,
// while Mod(-5, 128) is 123. Texels left of or above the map's corner need this to find their
// place in the cache.
int32_t Mod(int32_t a, int32_t n) {
    return (a % n + n) % n;
}

// Address of the 8-byte DXT1 block that holds window texel (x, y), wrapped in both directions. The
// texture is 32 blocks wide, so (-4, 132) wraps to (124, 4), which is block 31 of row 1, at byte 8
// * (32 + 31) = 504.
uint8_t* Dest(CompassMap* map, int32_t x, int32_t y) {
    const unsigned side = COMPASS_MAP_TEXELS / 4;
    return map->texels + 8 * ((unsigned)Mod(y, COMPASS_MAP_TEXELS) / 4 * side + (unsigned)Mod(x, COMPASS_MAP_TEXELS) / 4);
}

// Every block of the rectangle from the image repeated.
void FillTiled(CompassMap* map, const int32_t r[4], const CompassDxt1& p) {
    // The rectangle must be 4-aligned and the image's sides multiples of 4, or whole blocks could
    // not be copied one for one.
    for (int32_t y = r[1]; y < r[3]; y += 4)
        for (int32_t x = r[0]; x < r[2]; x += 4) {
            // The repeat is counted from texel 0 of the map, not from the rectangle's corner, so
            // bands filled in different frames join without a seam.
            const unsigned px = (unsigned)Mod(x, (int32_t)p.width) / 4, py = (unsigned)Mod(y, (int32_t)p.height) / 4;
            memcpy(Dest(map, x, y), p.blocks.Ptr() + 8 * (py * (p.width / 4) + px), 8);
        }
}

void FillPattern(CompassMap* map, const int32_t r[4]) {
    FillTiled(map, r, map->pattern);
}

// The mission's own image, loaded on first use; null when it cannot be.
const CompassDxt1* MissionImage(CompassMap* map) {
    // One attempt only. The flag is set before loading, so a failure is remembered too and the
    // file is not asked for again on later fills.
    if (!map->missionImageTried) {
        map->missionImageTried = true;
        if (!map->loadImage || !map->loadImage(map->missionImageFile, &map->missionImage))
            map->missionImage.blocks.Clear();
        else if (map->missionImage.width < 4 || map->missionImage.width % 4 || map->missionImage.height < 4 ||
                 map->missionImage.height % 4) {
            LogPrintf(LOG_ERROR, "Compass: the mission's map image %#x is %u x %u, not of whole blocks; the pattern instead",
                      map->missionImageFile, map->missionImage.width, map->missionImage.height);
            // Empty blocks are the mark of failure that the return below tests. The width and
            // height may still hold the rejected values.
            map->missionImage.blocks.Clear();
        }
    }
    return map->missionImage.blocks.Count() ? &map->missionImage : nullptr;
}

// The cached chunk image, loaded into the slot least recently loaded on a miss.
const CompassDxt1* Chunk(CompassMap* map, int32_t cx, int32_t cy) {
    // A hit leaves the stamp alone, so slots are replaced by age of loading, not of use. The
    // comparison is strict, so among slots with equal stamps the first in the array goes.
    CompassMapChunk* oldest = &map->chunks[0];
    for (CompassMapChunk& c : map->chunks) {
        // A slot whose load failed keeps its key with empty blocks. Asking again returns null at
        // once instead of trying the file for every block of the band.
        if (c.x == cx && c.y == cy)
            return c.image.blocks.Count() ? &c.image : nullptr;
        if (c.stamp < oldest->stamp)
            oldest = &c;
    }
    *oldest = {cx, cy, {}, map->stamp};
    // The slot already carries its new key here, so whatever happens next is cached as the answer
    // for (cx, cy).
    if (map->loadChunk && map->loadChunk(map->world, cx, cy, &oldest->image)) {
        // The size must be exact because FillFromChunks indexes blocks with fixed 512-texel
        // arithmetic and checks no bounds of its own.
        if (oldest->image.width == COMPASS_CHUNK_TEXELS && oldest->image.height == COMPASS_CHUNK_TEXELS)
            return &oldest->image;
        LogPrintf(LOG_ERROR, "Compass: world map chunk (%d, %d) is %u x %u, not 512 x 512; the pattern instead", cx, cy,
                  oldest->image.width, oldest->image.height);
    }
    oldest->image.blocks.Clear();
    return nullptr;
}

// The clipped part of a band: block by block from the chunks it touches.
void FillFromChunks(CompassMap* map, const int32_t r[4]) {
    // A mission image takes precedence over the world map and needs no origin, since it is laid
    // from texel 0 of the map. If it cannot be used, the pattern is tiled in its place and the
    // chunks are not tried.
    if (map->missionImageFile) {
        const CompassDxt1* image = MissionImage(map);
        FillTiled(map, r, image ? *image : map->pattern);
        return;
    }
    if (!map->hasOrigin) {
        FillPattern(map, r);
        return;
    }
    for (int32_t y = r[1]; y < r[3]; y += 4)
        for (int32_t x = r[0]; x < r[2]; x += 4) {
            // From map texels to world-map texels. The shift by 9 divides by 512 to name the chunk
            // and Mod gives the place within it: wx = 1300 is chunk 2, texel 276, block 69.
            const int32_t wx = x + map->origin[0], wy = y + map->origin[1];
            const CompassDxt1* chunk = Chunk(map, wx >> 9, wy >> 9);
            if (!chunk) {
                // Only this block falls back to the pattern, so a missing chunk leaves its
                // neighbours in the same band intact.
                const int32_t one[4] = {x, y, x + 4, y + 4};
                FillPattern(map, one);
                continue;
            }
            const unsigned sx = (unsigned)Mod(wx, COMPASS_CHUNK_TEXELS) / 4, sy = (unsigned)Mod(wy, COMPASS_CHUNK_TEXELS) / 4;
            memcpy(Dest(map, x, y), chunk->blocks.Ptr() + 8 * (sy * CHUNK_BLOCKS + sx), 8);
        }
}

// Fills one band of the window, given as {x0, y0, x1, y1} with the far edges excluded. The part
// inside the map goes to FillFromChunks and the rest gets the pattern, each block being written
// once.
void Fill(CompassMap* map, const int32_t r[4]) {
    // Texels are compressed in 4 x 4 blocks, so a band that cut through one could not be copied.
    ASSERT_TEXT((r[0] & 3) == 0 && (r[2] & 3) == 0 && (r[1] & 3) == 0 && (r[3] & 3) == 0, "(rect.x0 & 3) == 0");
    // CompassMapUpdate passes all four bands without testing them. Empty or inverted ones end here
    // and are not recorded in bands.
    if (r[0] >= r[2] || r[1] >= r[3])
        return;
    *map->bands.Add() = {r[0], r[1], r[2], r[3]};
    const int32_t* v = map->mapValid;
    const int32_t c[4] = {std::max(r[0], v[0]), std::max(r[1], v[1]), std::min(r[2], v[2]), std::min(r[3], v[3])};
    if (c[0] >= c[2] || c[1] >= c[3]) {
        FillPattern(map, r);
        return;
    }
    // Round the clipped part (the map's edge need not be 4-aligned) to blocks.
    const int32_t in[4] = {c[0] & ~3, c[1] & ~3, (c[2] + 3) & ~3, (c[3] + 3) & ~3};
    // Full-width strips before and after the map part, then the pieces to its left and right
    // between them. For r = {0, 0, 64, 64} and a map 50 texels wide and 100 high, the inside is
    // rounded to {0, 0, 52, 64} and only the last strip, {52, 0, 64, 64}, is not empty.
    const int32_t outside[4][4] = {{r[0], r[1], r[2], in[1]}, {r[0], in[3], r[2], r[3]},
                                   {r[0], in[1], in[0], in[3]}, {in[2], in[1], r[2], in[3]}};
    for (const auto& o : outside)
        if (o[0] < o[2] && o[1] < o[3])
            FillPattern(map, o);
    FillFromChunks(map, in);
}

int32_t Down(float v) {
    return (int32_t)std::floor(std::floor(v) / ALIGN) * ALIGN;
}
int32_t Up(float v) {
    return (int32_t)std::ceil(std::ceil(v) / ALIGN) * ALIGN;
}

// File 0 stands for no image, and nothing is loaded until the frame system is up. Both cases
// return false with out untouched.
bool LoadArtDxt1(uint32_t file, CompassDxt1* out) {
    return file && FrameIsInitialized() && CompassLoadDxt1(UiArtPath(file).path, out);
}

bool LoadWorldChunk(unsigned world, int32_t cx, int32_t cy, CompassDxt1* out) {
    return LoadArtDxt1(ConstWorldMapGetChunkFile(world, cx, cy), out);
}

// The current mission's world, its own image, and where its map lies in the
// world map in this kind of map.
void TakeMission(CompassMap* map) {
    // The loaders are set before any early return, so they are in place even when no mission is
    // known.
    map->loadChunk = LoadWorldChunk;
    map->loadImage = LoadArtDxt1;
    const unsigned mission = MissionCliGetMission();
    // Guards the table lookup below. The map is then left without an origin, which makes
    // FillFromChunks use the pattern.
    if (mission >= MISSIONS)
        return;
    const uint32_t* words = ConstMissionGetClientData(mission).words;
    map->world = words[CONST_MISSION_WORD_KIND];
    map->missionImageFile = words[CONST_MISSION_WORD_MAP_IMAGE];
    const uint32_t* rect = words + (MissionCliGetMap() == MISSION_MAP_OUTPOST ? CONST_MISSION_WORD_OUTPOST_RECT
                                                                               : CONST_MISSION_WORD_EXPLORABLE_RECT);
    // Equal left and right edges mean that this mission has no place in the world map.
    if (rect[0] == rect[2])
        return;
    // The limit also keeps the casts to int32_t below in range and leaves room for adding window
    // texels to the origin.
    if (rect[0] >= ORIGIN_LIMIT || rect[1] >= ORIGIN_LIMIT) {
        LogPrintf(LOG_ERROR, "Compass: mission %u's place in the world map (%u, %u) is past it; the pattern instead",
                  mission, rect[0], rect[1]);
        return;
    }
    map->hasOrigin = true;
    map->origin[0] = (int32_t)rect[0], map->origin[1] = (int32_t)rect[1];
}

}  // namespace

// Loads an image's first level as DXT1 blocks, converting it when it is stored in another format.
// On false, out has not been changed.
bool CompassLoadDxt1(const wchar_t fileName[], CompassDxt1* out) {
    void** bits = nullptr;
    unsigned* palette = nullptr;
    EGrFormat format;
    Coord2u dims;
    unsigned levels;
    if (!GrImageLoadFromFile(fileName, &bits, &palette, &format, &dims, &levels) || !bits)
        return false;
    // dxt names either the loaded bits or the converted copy. The conversion frees the loaded bits
    // itself, so the one GrImageFree at the end suits both cases.
    void** dxt = bits;
    if (format != GR_FORMAT_DXT1) {
        LogPrintf(LOG_INFO, "Converting world minimap texture to DXT1.\n");
        dxt = GrImageAlloc(GR_FORMAT_DXT1, dims, 1, nullptr);
        GrImageConvert(dxt, nullptr, GR_FORMAT_DXT1, bits, palette, format, dims, 1, 0);
        GrImageFree(bits);
    }
    out->width = dims.x, out->height = dims.y;
    // 8 bytes for each 4 x 4 block, so 128 x 128 takes 32 * 32 * 8 = 8192. A side that is no
    // multiple of 4 is rounded down.
    const unsigned bytes = (dims.x / 4) * (dims.y / 4) * 8;
    out->blocks.SetCount(bytes);
    memcpy(out->blocks.Ptr(), dxt[0], bytes);
    GrImageFree(dxt);
    return true;
}

CompassMap* CompassMapCreate(const CompassRect& rect) {
    CompassMap* map = new CompassMap{};
    map->rect = rect;
    for (CompassMapChunk& c : map->chunks)
        c = {-1, -1, {}, 0};
    TakeMission(map);
    CompassDxt1 pattern;
    // w & (w - 1) is zero only for powers of two: 64 passes, while 48 & 47 leaves 32 and fails.
    // With the minimum of 4 this also guarantees the whole blocks that FillTiled needs.
    if (FrameIsInitialized() && CompassLoadDxt1(UiArtPath(PATTERN_FILE).path, &pattern) && pattern.width >= 4 &&
        !(pattern.width & (pattern.width - 1)) && pattern.height >= 4 && !(pattern.height & (pattern.height - 1))) {
        map->pattern = pattern;
    } else {
        // The smallest image that can be tiled, so FillPattern always has a block to copy.
        map->pattern.width = map->pattern.height = 4;
        map->pattern.blocks.SetCount(8);
        memset(map->pattern.blocks.Ptr(), 0xFF, 8);
    }
    // Without the frame system disc stays null. The cache still works then, and the functions that
    // draw test for it.
    if (FrameIsInitialized()) {
        HGrTexture solid = GrTextureCreateSolid(DISC_COLOUR);
        const int op = GR_TEXOP_LOAD;
        HGrMaterial black = GrMaterialCreate(1, &solid, &op, nullptr, nullptr, nullptr, 0x3E0, 0);
        HandleClose(HandleToRec(solid));
        map->disc = GrBuildDiscModel({0, 0, 0}, COMPASS_RADIUS, DISC_RINGS, GR_BUILD_TEX_SIGNED, black);
        GrMaterialClose(black);
        if (map->disc)
            GrModelSetRenderPass(map->disc, COMPASS_RENDER_PASS);
    }
    return map;
}

void CompassMapDestroy(CompassMap* map) {
    if (map->disc)
        GrModelClose(map->disc);
    delete map;
}

// Moves the cached window to surround c and returns true when texels were rewritten, which tells
// the caller to make a new texture.
bool CompassMapUpdate(CompassMap* map, CompassVec c) {
    // The map's rectangle is read once, at the first update. mapValid then holds its size in
    // texels, the limit against which Fill clips.
    if (!map->started) {
        map->started = true;
        if (MapIsCreated())
            MapGetRect(map->mapRect);
        map->mapValid[2] = (int32_t)std::lround((map->mapRect[2] - map->mapRect[0]) / COMPASS_TILE);
        map->mapValid[3] = (int32_t)std::lround((map->mapRect[3] - map->mapRect[1]) / COMPASS_TILE);
    }
    // World y grows upward while texel rows grow downward, so y is measured from the map's top
    // edge.
    const float x = c.x - map->mapRect[0], y = map->mapRect[3] - c.y;
    const int32_t want[4] = {Down((x - COMPASS_RANGE) / COMPASS_TILE), Down((y - COMPASS_RANGE) / COMPASS_TILE),
                             Up((x + COMPASS_RANGE) / COMPASS_TILE), Up((y + COMPASS_RANGE) / COMPASS_TILE)};
    // A window larger than the texture would wrap onto itself, and two of its texels would share
    // one block.
    ASSERT(want[2] - want[0] <= (int32_t)COMPASS_MAP_TEXELS && want[3] - want[1] <= (int32_t)COMPASS_MAP_TEXELS);
    int32_t* f = map->filled;
    map->bands.Clear();
    // Still covered by what is cached: filled keeps its larger or shifted extent and no texel
    // changes.
    if (want[0] >= f[0] && want[1] >= f[1] && want[2] <= f[2] && want[3] <= f[3])
        return false;
    // Advanced before any fill, so chunks loaded now count as newer than those of earlier updates
    // and than the unused slots at 0.
    ++map->stamp;
    // The bands of the new window the old one does not cover, each kept
    // inside the new window (a jump farther than the texture fills it whole).
    const int32_t rowsBelow = std::min(f[1], want[3]), rowsAbove = std::max(f[3], want[1]);
    // The first two bands span the full width and the side bands only the rows shared with the old
    // window, so corners are not filled twice. Going from {0, 0, 96, 96} to {32, 0, 128, 96}
    // leaves three bands empty and makes right {96, 0, 128, 96}.
    const int32_t below[4] = {want[0], want[1], want[2], rowsBelow};
    const int32_t above[4] = {want[0], rowsAbove, want[2], want[3]};
    const int32_t midLow = std::max(want[1], f[1]), midHigh = std::min(want[3], f[3]);
    const int32_t left[4] = {want[0], midLow, std::min(f[0], want[2]), midHigh};
    const int32_t right[4] = {std::max(f[2], want[0]), midLow, want[2], midHigh};
    Fill(map, below);
    Fill(map, above);
    Fill(map, left);
    Fill(map, right);
    // Texels outside the new window are given up, even if their blocks have not been overwritten
    // yet.
    memcpy(f, want, sizeof want);
    return true;
}

void CompassMapRender(CompassMap* map, CompassVec centre, CompassVec d) {
    // The update comes first in the test so that the cache follows the centre even without a disc.
    if (CompassMapUpdate(map, centre) && map->disc) {
        const void* const bits[1] = {map->texels};
        HGrTexture texture = GrTextureCreate(bits, GR_FORMAT_DXT1, {COMPASS_MAP_TEXELS, COMPASS_MAP_TEXELS}, 1, 0x10);
        const int op = GR_TEXOP_LOAD;
        const uint32_t layerFlags = 0xE00;
        HGrMaterial material = GrMaterialCreate(1, &texture, &op, &layerFlags, nullptr, nullptr, 0x3E0, 0);
        if (texture)
            HandleClose(HandleToRec(texture));
        GrModelSetMaterial(map->disc, material);
        GrMaterialClose(material);
    }
    if (!map->disc)
        return;
    // World size of the whole texture. Dividing by it gives coordinates whose fraction is the
    // wrapped place that Dest uses: texel 160 gives 1.25, the same spot as texel 32.
    const float T = COMPASS_MAP_TEXELS * COMPASS_TILE;
    const float u = (centre.x - map->mapRect[0]) / T, v = (map->mapRect[3] - centre.y) / T;
    GrTransformIdentity(GR_TRANSFORM_TEXTURE);
    // For d = (0, 1) the rows become (1, 0, 0, u) and (0, -1, 0, v). The second axis is flipped
    // because texel rows run down the map, and any other d turns the picture about (u, v).
    const float r0[4] = {d.y, d.x, 0, u}, r1[4] = {d.x, -d.y, 0, v}, r2[4] = {0, 0, 1, 0};
    GrTransformMultiply(GR_TRANSFORM_TEXTURE, r0, r1, r2);
    GrTransformScaleUniform(GR_TRANSFORM_TEXTURE, COMPASS_RANGE / T);
    GrModelSetTextureTransform(map->disc, 0);
    const CompassRect& r = map->rect;
    const float w = r.x1 - r.x0, h = r.y1 - r.y0;
    CompassPlace(map->disc, r.x0 + w / 2, r.y0 + h / 2, w);
}

void CompassMapAddModels(CompassMap* map, FrameId frame) {
    if (map->disc)
        FrameAddModels(frame, 1, &map->disc, DISC_LAYER);
}
