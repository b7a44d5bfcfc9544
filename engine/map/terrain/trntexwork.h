// The texturing's working state: the tile texture entries, the blend order
// map of one chunk, the per-chunk random stream of tile variations and the
// buffers of the texture task being run (one at a time per terrain).
#pragma once

#include <cstdint>

#include "base/rtl/array.h"
#include "base/rtl/random.h"
#include "engine/gr/grmaterial.h"
#include "engine/map/terrain/terrain.h"
#include "engine/map/terrain/trnatlas.h"
#include "engine/map/terrain/trnheight.h"
#include "engine/map/terrain/trnshadow.h"

namespace ITerrain {

struct Task;

const unsigned HTILE_TEXEL_CX = 256;  // a tile texture's high-resolution side
const unsigned HTILE_LEVELS = 9;
const unsigned LTILE_TEXEL_CX = 128;  // its low-resolution side, in 16 cells of 32 x 32
const unsigned LTILE_LEVELS = 4;
const unsigned LTILE_CELLS = 16;
const unsigned MAP_TILE_MAX_COUNT = 63;

// One tile texture of a terrain.
struct TileTexture {
    TileTexture();
    virtual ~TileTexture();
    TileTexture(const TileTexture&) = delete;
    TileTexture& operator=(const TileTexture&) = delete;

    TArray<wchar_t> name;  // terminated
    void** loRes;          // DXT3, 128 x 128, 4 levels, cell-major
    void** hiRes;          // DXT3, 256 x 256, 9 levels; null once copied into the atlas
    float atlasOrigin[2];
    uint16_t averageColour;  // RGB565
};

struct TexWork {
    TexWork();
    ~TexWork();
    TexWork(const TexWork&) = delete;
    TexWork& operator=(const TexWork&) = delete;

    TArray<TileTexture*> entries;  // in texture-list order; one entry may stand at several places
    TileAtlas atlas;
    TArray<uint16_t> texColors;    // average colour per texture of the list
    int32_t blendKey[2];           // the chunk whose blend order map is held, -1 for none
    uint8_t blendOrder[TRN_CHUNK_SIZE * TRN_CHUNK_SIZE];
    CRandomStream random;
    uint8_t shadowBuffer[TRN_SHADOW_BYTES];
    TArray<uint8_t> lightBuffer;  // 64 KB
    void** lightMap;              // DXT5 light image of the running task
    void** loResBuffer;           // DXT1 baked image of the running task
    int displayMode;              // TERRAIN_DISPLAY_*
    HandleRec* overlay;           // HGrTexture added in the overlay mode
};

// The entry for a texture index of the grid. The indices are checked against
// the tile types at import; the texture list may still be shorter, in which
// case the first entry stands in.
inline const TileTexture* TexEntryAt(TileTexture* const* entries, unsigned count, unsigned index) {
    return entries[index < count ? index : 0];
}

// Makes the entries of a texture list (count names one after another, each
// terminated): one per distinct name (case-insensitive), or one solid white
// entry for an empty list; the average colours follow the list.
void TexSetEntries(TexWork* work, unsigned count, const wchar_t* names);
// The textures and blend keys at the corners of tile (x, y) of the terrain:
// grid points (x, y), (x + 1, y), (x, y + 1), (x + 1, y + 1).
void TexCornerKeys(const Terrain* terrain, unsigned x, unsigned y, unsigned textures[4], uint8_t keys[4]);
// The variation map's value for tile (x, y): 0 random, 1..3 fixed.
unsigned TexVariation(const Terrain* terrain, unsigned x, unsigned y);
struct Chunk;

// The kinds of material whose program path is validated once per terrain.
enum ETexProgramKind { PROGRAM_ATLAS, PROGRAM_ATLAS_STAGED, PROGRAM_BAKED, TEX_PROGRAM_KINDS };
// A kind's state: not tried yet; validated. 0 rules the path out.
const int PROGRAM_UNTRIED = 1;
const int PROGRAM_VALIDATED = 2;

// A chunk's material in the current display mode from its colour texture
// (the atlas or its baked texture) and its light texture; in the normal mode
// with the environment's reflection where the terrain has one and the
// chunk's ground reaches below its height.
HGrMaterial TexChunkMaterial(Terrain* terrain, const Chunk* chunk, bool atlas, HGrTexture colour, HGrTexture light);
// Stores the texture quality applied and the layer filtering that follows it.
void TexSetQuality(Terrain* terrain, unsigned quality);
// Frees the running task's images (the task was dropped).
void TexFreeWork(TexWork* work);
// Builds the blend order map of a chunk unless it holds that chunk's.
void TexBuildBlendOrder(Terrain* terrain, TrnCoord chunk);
// The head texture task's next phase within the budget: false when the
// budget did not cover it.
bool RunTextureTask(Terrain* terrain, uint64_t* units);

}  // namespace ITerrain
