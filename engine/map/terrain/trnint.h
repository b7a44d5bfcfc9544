// The terrain record and its data maps, shared by the terrain's own files.
#pragma once

#include <cstdint>

#include "base/rtl/array.h"
#include "engine/map/services/msprogress.h"
#include "engine/map/terrain/terrain.h"
#include "engine/map/terrain/trnchunk.h"
#include "engine/map/terrain/trnheight.h"
#include "engine/map/terrain/trnlightmap.h"
#include "engine/map/terrain/trnshaders.h"
#include "engine/map/terrain/trnshadow.h"
#include "engine/map/terrain/trntask.h"
#include "engine/map/terrain/trntexwork.h"
#include "engine/map/terrain/trnupdate.h"

const int TERRAIN_TYPE_CLIENT = 0;
const unsigned TRN_MAGIC = 0x87821134;
const unsigned TRN_VERSION = 17;
const float TRN_CHUNK_DIST = TRN_XY_DIST * TRN_CHUNK_SIZE;  // 3072 world units
const uint64_t TRN_MAX_TILES = 16777216;                   // dims.x x dims.y at most
const float TRN_MAX_ELEVATION = 1.5707963705062866f;
const unsigned TRN_TEX_QUALITY_UNSET = ~0u;

// Section tags of the terrain data (tag 3 serves the variation map and the
// optional shine parameters that close the data).
enum ETrnSection {
    TRN_SECTION_HEADER = 0,
    TRN_SECTION_HEIGHTS = 1,
    TRN_SECTION_TILES = 2,
    TRN_SECTION_VARIATION = 3,
    TRN_SECTION_SHINE = 3,
    TRN_SECTION_TILE_TYPES = 4,
    TRN_SECTION_TILE_TYPE_TABLE = 5,
    TRN_SECTION_SHADOWS = 7,
    TRN_SECTION_INTENSITY = 9,
    TRN_SECTION_END = 255,
};

const unsigned TRN_HEADER_BYTES = 26;  // the bloated header
const unsigned TRN_SHINE_BYTES = 17;

#define TRN_ASSERT_CLIENT(terrainPtr) \
    ASSERT_TEXT((terrainPtr) && (terrainPtr)->type == TERRAIN_TYPE_CLIENT, "terrainPtr->type == TERRAIN_TYPE_CLIENT")

namespace ITerrain {

struct ShadowRecord {
    unsigned length;  // compressed bytes
    unsigned offset;  // in m_shadowData
    uint8_t mask[TRN_SHADOW_MASK_BYTES];
};

// The data maps. The grids hold a block column and row beyond the stored
// vertices, so that every chunk's 33rd vertex column and row is there.
struct MapMgr {
    TrnCoord dims;
    TBlockGrid<float> heights;
    TArray<float> chunkRanges;  // (min, max) per chunk, index x + y * chunkDims.x
    TBlockGrid<uint8_t> tiles;  // texture index per vertex
    TArray<uint8_t> tileTypes;  // blend priority per texture index
    TArray<int32_t> tileTypeTable;
    TBlockGrid<uint8_t> intensity;
    TArray<ShadowRecord> shadows;  // per chunk
    TArray<uint8_t> m_shadowData;
    TArray<uint8_t> variation;  // 2 bits per tile, row-major
    unsigned debugEdges;

    void Init(TrnCoord terrainDims);
    unsigned GetTileCount() const { return tileTypes.Count(); }
};

// The texturing: the lighting and shine parameters, the texture file names,
// the validation of the material programs and the work state. Graphics
// resources are made only in the interactive context.
struct TexMgr {
    TexMgr() = default;
    ~TexMgr();
    TexMgr(const TexMgr&) = delete;
    TexMgr& operator=(const TexMgr&) = delete;

    bool interactive;
    int variant;  // 1: the alternate compiled materials
    float ambient;
    float diffuse;
    uint32_t shadeColor;  // RGB565 in both halves
    float lightElevation;
    float lightDir[3];
    float normalScale;
    float shinyHeight;
    float shinyScale;
    float shinyStrength;
    TArray<wchar_t> shinyName;     // terminated; empty without one
    HandleRec* shinyTexture;       // HGrTexture of the name, or the default one once a reflection needs it
    TArray<wchar_t> textureFiles;  // terminated names one after another
    unsigned textureFileCount;
    unsigned quality;  // texture quality taken from the preferences; TRN_TEX_QUALITY_UNSET before
    int programState[TEX_PROGRAM_KINDS];
    HandleRec* programs[TRN_PROGRAMS];  // HGrMaterialProgram, made on first use
    TexWork work;

    void Init();
};

}  // namespace ITerrain

struct Terrain {
    int type;
    TrnCoord dims;
    TrnCoord chunkDims;
    unsigned createFlags;
    TrnRect mapRect;
    ITerrain::MapMgr mapMgr;
    ITerrain::ChunkMgr chunkMgr;
    ITerrain::TexMgr textures;
    float buildRadius;  // world units; the update keeps chunks within it
    ITerrain::UpdateState update;
    ITerrain::TaskQueue taskQueue;
};

// One step of the import or the bloat, with its share of the progress range.
template <class Context>
struct TrnStep {
    float cost;
    bool (*run)(Context* context);
};

// Runs the steps in order, each inside its share of the progress; false at
// the first that fails, whose share is dropped unreported.
template <class Context, unsigned N>
bool TrnRunSteps(const TrnStep<Context> (&steps)[N], Context* context, MsProgress* progress) {
    for (const TrnStep<Context>& step : steps) {
        MsProgressBegin(progress, step.cost);
        if (!step.run(context)) {
            MsProgressCancel(progress);
            return false;
        }
        MsProgressEnd(progress);
    }
    return true;
}

// A terrain of the given size with empty data maps; the caller fills them.
Terrain* TrnAlloc(TrnCoord dims, unsigned createFlags, const TrnRect& mapRect);
// Copies the last stored vertex column and row into the grid's extra ones.
void TrnFillGridEdges(TBlockGrid<float>* grid, TrnCoord dims);
void TrnFillGridEdges(TBlockGrid<uint8_t>* grid, TrnCoord dims);

// Scratch buffers of the altitude and line queries: four slots, each empty or
// holding one buffer of TRN_SCRATCH_BYTES from the scratch-space pool.
const unsigned TRN_SCRATCH_SLOTS = 4;
const unsigned TRN_SCRATCH_BYTES = 16376;
void* TrnScratchPush(unsigned index);
void* TrnScratchGet(unsigned index);
void TrnScratchPop(unsigned index);

// The texturing's shine parameters and texture files, from the import.
void TrnSetShiny(Terrain* terrain, const wchar_t* name, float strength, float scale, float normalScale,
                 float height);
void TrnSetTextureFiles(Terrain* terrain, unsigned count, const wchar_t* names);
// Selects the alternate compiled materials (1) or the usual ones (0).
void TrnSetTextureVariant(Terrain* terrain, int variant);
